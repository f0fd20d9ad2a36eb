/*
 * Connects a page's PageControls, values keyed by control id, with the real wx controls in its
 * window. buildControls creates the controls from specs, pushControls writes the values to them
 * and pullControls reads them back. ControlBinder ties these to events: it pulls, runs the page's
 * handler on the values, then pushes the result and updates which controls are enabled, so a
 * handler can work on values alone.
 */
#include "OrrinServer/wx/BoundPage.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/ui/wx/WxControls.h"

namespace {

// Searches from parent down, not the whole program, since control ids repeat between pages. A
// negative id finds nothing.
wxWindow* find(wxWindow* parent, int id) {
    return id < 0 ? nullptr : parent->FindWindow(wxIdOf(id));
}

// The entries of a list box or drop-down list, when they differ from what it shows.
void setEntries(wxItemContainer* list, const std::vector<std::string>& entries) {
    // Set drops the selection, so an unchanged list is left alone. Comparing the lengths first
    // keeps the loop from asking for an item the list does not have.
    bool same = list->GetCount() == entries.size();
    for (unsigned i = 0; same && i < entries.size(); ++i) same = fromWx(list->GetString(i)) == entries[i];
    if (same) return;
    wxArrayString items;
    for (const std::string& e : entries) items.Add(toWx(e));
    list->Set(items);
}

long reportSelection(wxListCtrl* list) {
    return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

}  // namespace

// The pointers are not stored because a wx parent owns its children and deletes them.
void buildControls(wxWindow* parent, std::initializer_list<ControlSpec> specs) {
    for (const ControlSpec& s : specs) {
        const wxPoint at(s.x, s.y);
        const wxSize size(s.w, s.h);
        const int id = s.id < 0 ? wxID_ANY : wxIdOf(s.id);
        switch (s.kind) {
            case ControlKind::Label:
                new wxStaticText(parent, id, toWx(s.text), at, size);
                break;
            case ControlKind::Group:
                new wxStaticBox(parent, id, toWx(s.text), at, size);
                break;
            case ControlKind::Edit:
            case ControlKind::MultiEdit: {
                long style =
                    s.kind == ControlKind::MultiEdit ? wxTE_MULTILINE | wxTE_PROCESS_ENTER | wxVSCROLL : 0;
                auto* e = new wxTextCtrl(parent, id, wxEmptyString, at, size, style);
                if (s.limit > 0) limitText(e, static_cast<size_t>(s.limit));
                break;
            }
            case ControlKind::ListBox:
                new wxListBox(parent, id, at, size, 0, nullptr, wxLB_SINGLE);
                break;
            case ControlKind::DropDown:
                new wxChoice(parent, id, at, size);
                break;
            case ControlKind::Check:
                new wxCheckBox(parent, id, toWx(s.text), at, size);
                break;
            case ControlKind::Button:
                new wxButton(parent, id, toWx(s.text), at, size);
                break;
            case ControlKind::Report:
                new wxListCtrl(parent, id, at, size, wxLC_REPORT | wxLC_SINGLE_SEL);
                break;
            case ControlKind::Slider:
                // Here limit is the top of the range, not a text length. The range starts at 1, so
                // a limit of 0 or 1 would leave no room to move and becomes 100.
                new wxSlider(parent, id, 1, 1, s.limit > 1 ? s.limit : 100, at, size);
                break;
        }
    }
}

// Entries go first: an index can be selected only once the list has that many items, and refilling
// drops the selection. An id without a control is passed over, since find gives null and a cast of
// null stays null.
void pushControls(wxWindow* parent, const PageControls& c) {
    for (const auto& [id, entries] : c.entries) {
        if (auto* list = dynamic_cast<wxItemContainer*>(find(parent, id))) setEntries(list, entries);
    }
    for (const auto& [id, pos] : c.selection) {
        wxWindow* w = find(parent, id);
        if (auto* slider = dynamic_cast<wxSlider*>(w)) {
            if (slider->GetValue() != pos) slider->SetValue(pos);
        } else if (auto* report = dynamic_cast<wxListCtrl*>(w)) {
            // Selecting a row from code can raise the selected event, which onSelect turns into
            // another run; comparing first lets that chain end.
            if (reportSelection(report) != pos) {
                if (pos >= 0 && pos < report->GetItemCount())
                    report->SetItemState(pos, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                else if (long old = reportSelection(report); old >= 0)
                    report->SetItemState(old, 0, wxLIST_STATE_SELECTED);
            }
        } else if (auto* list = dynamic_cast<wxItemContainer*>(w)) {
            // A position outside the list clears the selection, such as the -1 that fillList
            // leaves for an empty list.
            const int want = pos >= 0 && static_cast<unsigned>(pos) < list->GetCount() ? pos : wxNOT_FOUND;
            if (list->GetSelection() != want) list->SetSelection(want);
        }
    }
    for (const auto& [id, text] : c.text) {
        wxWindow* w = find(parent, id);
        if (w && !dynamic_cast<wxItemContainer*>(w)) pushControlText(w, text);
    }
    for (const auto& [id, on] : c.checked) {
        if (auto* box = dynamic_cast<wxCheckBox*>(find(parent, id)))
            if (box->GetValue() != (on != 0)) box->SetValue(on != 0);
    }
}

// Walks the keys already in c, so a control is read only if the page has given it a value before.
void pullControls(wxWindow* parent, PageControls& c) {
    for (auto& [id, pos] : c.selection) {
        wxWindow* w = find(parent, id);
        if (auto* slider = dynamic_cast<wxSlider*>(w)) {
            pos = slider->GetValue();
        } else if (auto* report = dynamic_cast<wxListCtrl*>(w)) {
            pos = static_cast<int>(reportSelection(report));
        } else if (auto* list = dynamic_cast<wxItemContainer*>(w)) {
            c.choose(id, list->GetSelection());
        }
    }
    for (auto& [id, text] : c.text) {
        wxWindow* w = find(parent, id);
        if (dynamic_cast<wxTextCtrl*>(w)) text = pullControlText(w);
    }
    for (auto& [id, on] : c.checked) {
        if (auto* box = dynamic_cast<wxCheckBox*>(find(parent, id))) on = box->GetValue() ? 1 : 0;
    }
}

void applyTooltips(wxWindow* parent, const std::string& file, const std::vector<TooltipKeyword>& keywords) {
    const auto tips = TooltipFile::read(file, keywords);
    if (!tips) return;
    for (const Tooltip& t : *tips)
        if (wxWindow* w = find(parent, t.controlId)) w->SetToolTip(toWx(t.text));
}

void showReport(wxListCtrl* list, const std::vector<ReportColumn>& columns,
                const std::vector<std::vector<std::string>>& rows) {
    if (!list) return;
    // Columns are made on the first call only; later calls ignore the titles and widths passed in.
    if (list->GetColumnCount() == 0) {
        for (size_t i = 0; i < columns.size(); ++i)
            list->InsertColumn(static_cast<long>(i), toWx(columns[i].title), wxLIST_FORMAT_LEFT,
                               columns[i].width);
    }
    // Rows that did not change keep their place, so that a view refreshed every second keeps
    // its scroll position and selection.
    while (list->GetItemCount() > static_cast<int>(rows.size())) list->DeleteItem(list->GetItemCount() - 1);
    for (size_t r = 0; r < rows.size(); ++r) {
        const long row = static_cast<long>(r);
        if (row >= list->GetItemCount()) list->InsertItem(row, wxEmptyString);
        for (size_t col = 0; col < rows[r].size() && col < static_cast<size_t>(list->GetColumnCount());
             ++col) {
            const wxString text = toWx(rows[r][col]);
            if (list->GetItemText(row, static_cast<int>(col)) != text)
                list->SetItem(row, static_cast<int>(col), text);
        }
    }
}

void ControlBinder::show() {
    pushControls(window_, controls_);
    if (afterShow) afterShow();
    // Without this callback the controls keep their state. With it, only direct children of the
    // window that have a positive id are switched.
    if (!enabled) return;
    for (wxWindow* w : window_->GetChildren()) {
        const int id = controlIdOf(w->GetId());
        if (id > 0) w->Enable(enabled(id));
    }
}

void ControlBinder::run(const Handler& h) {
    pullControls(window_, controls_);
    h(controls_);
    show();
}

// The event travels up from the button to the page window, so the binding sits there and filters
// by id. The lambda holds this, so the binder must live as long as the window can send events.
void ControlBinder::onButton(int id, Handler h) {
    window_->Bind(
        wxEVT_BUTTON, [this, h = std::move(h)](wxCommandEvent&) { run(h); }, wxIdOf(id));
}

// Binds the events of list box, drop-down and report alike, as the id does not tell the kind. The
// handler is copied because several lambdas need it.
void ControlBinder::onSelect(int id, Handler h, bool doubleClickToo) {
    auto call = [this, h](wxCommandEvent&) { run(h); };
    window_->Bind(wxEVT_LISTBOX, call, wxIdOf(id));
    window_->Bind(wxEVT_CHOICE, call, wxIdOf(id));
    window_->Bind(
        wxEVT_LIST_ITEM_SELECTED, [this, h](wxListEvent&) { run(h); }, wxIdOf(id));
    if (doubleClickToo) window_->Bind(wxEVT_LISTBOX_DCLICK, call, wxIdOf(id));
}

void ControlBinder::onSlider(int id, Handler h) {
    window_->Bind(
        wxEVT_SLIDER, [this, h = std::move(h)](wxCommandEvent&) { run(h); }, wxIdOf(id));
}

void ControlBinder::onCheck(int id, std::function<void(int id, PageControls&)> h) {
    window_->Bind(
        wxEVT_CHECKBOX,
        [this, id, h = std::move(h)](wxCommandEvent& e) {
            pullControls(window_, controls_);
            // Clicking an empty box makes the pull store 1; this puts back 0 and leaves the new
            // state to the handler. If the handler keeps the value, show undoes the click on
            // screen.
            controls_.checked[id] = e.IsChecked() ? 0 : 1;  // the state before the click
            h(id, controls_);
            show();
        },
        wxIdOf(id));
}
