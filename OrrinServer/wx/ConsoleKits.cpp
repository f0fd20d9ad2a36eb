/*
 * Makes controls at run time from template items and implements a few self-contained dialogs and
 * one page. Each run-time window is wrapped in a KitControl that destroys it, and the
 * DynamicControlSet is given a factory that makes the whole list. DialogExtension sends OK, Cancel
 * and the close box through finish, which ends a modal dialog and destroys a modeless one.
 * ImpassDialog keeps a directory tree and shows three linked levels of it, each list refilled from
 * the selection in the list before it.
 */
#include "OrrinServer/wx/ConsoleKits.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/scrolbar.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/log/Diag.h"
#include "platform/ui/OperatorUi.h"
#include "platform/ui/wx/WxControls.h"

namespace {

// Owns the wx window it wraps. It must be dropped while the parent still stands, because a wx
// parent deletes its children and w_ would then point at a dead window.
class WxKitControl : public KitControl {
public:
    explicit WxKitControl(wxWindow* w) : w_(w) {}
    ~WxKitControl() override { w_->Destroy(); }
    std::string text() const override { return pullControlText(w_); }
    void setText(const std::string& t) override { pushControlText(w_, t); }
    // Shown and enabled move together, so showing a control also enables it, even if it had been
    // disabled on its own.
    void setShown(bool shown) override {
        w_->Enable(shown);
        w_->Show(shown);
    }

private:
    wxWindow* w_;
};

// Gives the window for one item, or null for a class the switch does not list. Places are pixels
// moved by the offset: an item at (10, 20) with dx 5 and dy 7 stands at (15, 27).
wxWindow* makeControl(wxWindow* parent, const DynamicTemplateItem& it, int dx, int dy) {
    const wxPoint at(it.x + dx, it.y + dy);
    const wxSize size(it.cx, it.cy);
    const int id = wxIdOf(it.id);
    wxArrayString strings;
    // Only the list box and the combo box take these entries; the other classes ignore them.
    for (const std::string& s : it.strings) strings.Add(toWx(s));
    switch (it.classType) {
        case 0x80:
            return new wxButton(parent, id, toWx(it.title), at, size);
        case 0x81:
            return new wxTextCtrl(parent, id, toWx(it.title), at, size, wxBORDER_SUNKEN);
        case 0x82:
            return new wxStaticText(parent, id, toWx(it.title), at, size);
        case 0x83:
            // A list box has no caption, so the item's title goes unused, as it does for the
            // scroll bar and the list view below.
            return new wxListBox(parent, id, at, size, strings, wxBORDER_SUNKEN);
        case 0x84:
            return new wxScrollBar(parent, id, at, size);
        case 0x85:
            return new wxComboBox(parent, id, toWx(it.title), at, size, strings);
        case 0x53:
            return new wxListCtrl(parent, id, at, size, wxLC_REPORT);
        default:
            return nullptr;
    }
}

}  // namespace

// Makes no window yet: the closure owns the items and builds the controls when the set calls it.
// The parent is kept as a plain pointer, so it must still exist at that time.
std::unique_ptr<DynamicControlSet> makeDynamicSet(wxWindow* parent, std::vector<DynamicTemplateItem> items,
                                                  int xOffset, int yOffset) {
    return std::make_unique<DynamicControlSet>([parent, items = std::move(items), xOffset, yOffset] {
        std::vector<std::unique_ptr<KitControl>> out;
        for (const DynamicTemplateItem& it : items) {
            // An item of an unlisted class is left out, so the result can be shorter than the
            // template and an index in it need not match the item's.
            if (wxWindow* w = makeControl(parent, it, xOffset, yOffset)) {
                w->SetFont(parent->GetFont());
                out.push_back(std::make_unique<WxKitControl>(w));
            }
        }
        return out;
    });
}

std::unique_ptr<DynamicControlSet> makeDynamicSetAt(wxWindow* parent, std::vector<DynamicTemplateItem> items,
                                                    int placeholderId) {
    // Starts at (0, 0), so without a placeholder the items keep their own places. With one at (50,
    // 80), an item at (4, 6) lands on (54, 86). The position is read once, here, so moving the
    // placeholder later changes nothing.
    wxPoint at;
    if (wxWindow* p = parent->FindWindow(wxIdOf(placeholderId))) at = p->GetPosition();
    return makeDynamicSet(parent, std::move(items), at.x, at.y);
}

DialogExtension::DialogExtension(wxWindow* parent, const wxString& title, DialogExtension** slot)
    : wxDialog(parent, wxID_ANY, title), slot_(this, slot) {
    // These handlers do not skip their events, so wxDialog's own OK and Cancel handling does not
    // run after them.
    Bind(wxEVT_BUTTON, &DialogExtension::onOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &DialogExtension::onCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { finish(wxID_CANCEL); });
    CentreOnParent();
}

// The flag is set before showing because finish chooses by it: a dialog shown with a plain Show
// would reach EndModal with no modal loop running.
bool DialogExtension::createModeless() {
    modeless_ = true;
    return Show();
}

// For a modeless dialog the data exchange has to succeed first; a failed one is logged and the
// dialog stays open.
void DialogExtension::onOk(wxCommandEvent&) {
    if (modeless_ && !TransferDataFromWindow()) {
        diagOut("Error in 'OnOK()'. Unable to do Data Exchange....\n");
        return;
    }
    finish(wxID_OK);
}

void DialogExtension::onCancel(wxCommandEvent&) {
    finish(wxID_CANCEL);
}

void DialogExtension::finish(int code) {
    // A modal dialog belongs to whoever called ShowModal, so it must not be destroyed here. Only
    // that caller receives the code; the modeless way drops it.
    if (!modeless_) {
        EndModal(code);
        return;
    }
    // A modeless dialog goes with its window; its owner slot is cleared then.
    Destroy();
}

HistoryPage::HistoryPage(wxWindow* parent) : ConsolePage(parent, "History") {
    new wxStaticText(this, wxID_ANY, "Player History", wxPoint(10, 8));
    list_ =
        new wxListCtrl(this, wxIdOf(1025), wxPoint(10, 28), wxSize(600, 400), wxLC_REPORT | wxLC_SINGLE_SEL);
    new wxButton(this, wxIdOf(1026), "Clear History", wxPoint(10, 440));
}

// The columns are added at the first activation only, since a second pass would insert all six
// again.
void HistoryPage::onSetActive() {
    if (!first_) return;
    first_ = false;
    list_->DeleteAllItems();
    int n = 0;
    // Only the first pair names its type, and the others take it from there. The widths add up to
    // 565, which fits the list's 600.
    for (auto [title, width] : {std::pair{"Player Name", 180},
                                {"Class", 80},
                                {"Level", 40},
                                {"Server", 50},
                                {"IP Address", 110},
                                {"Last Logged On", 105}})
        list_->InsertColumn(n++, title, wxLIST_FORMAT_LEFT, width);
}

MapsDialog::MapsDialog(wxWindow* parent, const std::string& mapsFolder, const std::string& masterFolder)
    : wxDialog(parent, wxID_ANY, "Compress Maps"), maps_(mapsFolder), master_(masterFolder) {
    // This first scan only sizes the gauge; the paint handler scans again for the names.
    const MapsCompression scan(maps_, master_);
    // The range is at least 1, so a scan without entries still gives a usable gauge.
    progress_ =
        new wxGauge(this, wxIdOf(1061), std::max(1, scan.entryCount()), wxPoint(10, 10), wxSize(300, 20));
    text_ = new wxStaticText(this, wxIdOf(1009), "", wxPoint(10, 40), wxSize(300, -1));
    // The walk runs once, at the first paint.
    Bind(wxEVT_PAINT, [this](wxPaintEvent& e) {
        // Skipping lets the default painting run; without it or a wxPaintDC the area could stay
        // invalid and be painted again and again.
        e.Skip();
        if (walked_) return;
        // Set before the walk, so a paint raised by the label or gauge updates cannot start a
        // second one.
        walked_ = true;
        for (const std::string& name : MapsCompression(maps_, master_).matchedNames()) {
            text_->SetLabel(toWx("Compressing map " + name));
            // One step for each name, held at the range: with a range of 3, a fourth name leaves
            // the value at 3.
            progress_->SetValue(std::min(progress_->GetRange(), progress_->GetValue() + 1));
        }
    });
}

ReadMeDialog::ReadMeDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Orrindel Internet Server ReadMe") {
    new wxButton(this, wxID_OK, "Start the Server", wxPoint(10, 320));
    auto* exitButton = new wxButton(this, wxID_CANCEL, "Exit", wxPoint(200, 320));
    auto* text = new wxTextCtrl(this, wxIdOf(1008), "", wxPoint(10, 10), wxSize(400, 300),
                                wxTE_MULTILINE | wxTE_READONLY);
    pushControlText(text, readMeText());
    // Exit ends the whole process, not just the dialog. Escape does the same, since wx turns it
    // into a click on the wxID_CANCEL button.
    exitButton->Bind(wxEVT_BUTTON, [](wxCommandEvent&) { std::exit(0); });
}

ImpassDialog::ImpassDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Impass") {
    new wxStaticText(this, wxID_ANY, "Main Directory", wxPoint(10, 12));
    new wxTextCtrl(this, wxIdOf(1008), "", wxPoint(120, 8), wxSize(200, -1));
    new wxStaticText(this, wxID_ANY, "Master Directory", wxPoint(10, 44));
    new wxTextCtrl(this, wxIdOf(1009), "", wxPoint(120, 40), wxSize(200, -1));
    new wxButton(this, wxIdOf(1020), "Start", wxPoint(330, 8));
    dirs_ = new wxListBox(this, wxIdOf(1021), wxPoint(10, 80), wxSize(140, 200));
    files_ = new wxListBox(this, wxIdOf(1022), wxPoint(160, 80), wxSize(140, 200));
    ptb_ = new wxListBox(this, wxIdOf(1023), wxPoint(310, 80), wxSize(140, 200));
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { start(); }, wxIdOf(1020));
    dirs_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) {
        diagOut(dirs_->GetSelection() == wxNOT_FOUND ? "Error in Sel = %d\n" : "Sel = %d\n",
                dirs_->GetSelection());
        fillPtb();
    });
    ptb_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) {
        diagOut(ptb_->GetSelection() == wxNOT_FOUND ? "Error in Sel1 = %d\n" : "Sel = %d\n",
                ptb_->GetSelection());
        fillFiles();
    });
}

// The tree is built from the main directory; the master directory is only checked for being filled
// in.
void ImpassDialog::start() {
    const std::string main = pullControlText(FindWindow(wxIdOf(1008)));
    const std::string master = pullControlText(FindWindow(wxIdOf(1009)));
    if (main.empty() || master.empty()) {
        operatorUi().messageBox("Directory Name Error", "Error", BoxButtons::Ok);
        return;
    }
    tree_ = buildDirTree(main);
    // The line is an argument and not the format, so a percent sign in a directory name prints as
    // it is.
    for (const std::string& line : dirTreeLog(*tree_)) diagOut("%s", line.c_str());
    dirs_->Clear();
    for (const std::string& n : tree_->names) dirs_->Append(toWx(n));
    if (!tree_->names.empty()) dirs_->SetSelection(0);
    // SetSelection sends no wxEVT_LISTBOX, so the dependent lists are refilled by hand.
    fillPtb();
}

namespace {

// Keeps the selected position, not the selected name. If the new list is too short the first row
// is chosen: position 4 with three names becomes 0. An empty list gets no selection.
void fill(wxListBox* box, const std::vector<std::string>& names) {
    const int keep = box->GetSelection();
    box->Clear();
    for (const std::string& n : names) box->Append(toWx(n));
    if (!names.empty()) box->SetSelection(keep >= 0 && keep < static_cast<int>(names.size()) ? keep : 0);
}

// Turns a list row into a child node. No selection (-1) or a row past the end counts as the first
// child; a null or childless node gives null, so calls can be chained. Names and children must be
// in the same order, because a row picked from the names indexes the children.
const DirNode* childAt(const DirNode* n, int i) {
    if (!n || n->children.empty()) return nullptr;
    if (i < 0 || i >= static_cast<int>(n->children.size())) i = 0;
    return n->children[static_cast<size_t>(i)].get();
}

}  // namespace

// Ends with fillFiles because the third list depends on the selection just made here.
void ImpassDialog::fillPtb() {
    const DirNode* dir = childAt(tree_.get(), dirs_->GetSelection());
    fill(ptb_, dir ? dir->names : std::vector<std::string>());
    fillFiles();
}

// Goes two levels down: with row 1 in dirs_ and row 2 in ptb_, files_ shows the names of
// children[1]->children[2].
void ImpassDialog::fillFiles() {
    const DirNode* dir = childAt(tree_.get(), dirs_->GetSelection());
    const DirNode* ptb = childAt(dir, ptb_->GetSelection());
    fill(files_, ptb ? ptb->names : std::vector<std::string>());
}
