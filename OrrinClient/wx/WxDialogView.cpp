/*
 * Shows a DialogFrame as a native wxWidgets window. The constructor builds one child window per
 * template control, and their events go to the dialog as typed text, selections and commands;
 * refresh() carries the dialog's control state back to the widgets, writing mostly what differs.
 * Background and picture buttons are drawn from one bitmap, frame_, which is repainted only when a
 * pressed state changes. Once closing_ is set, handlers must leave dialog_ alone, because it may
 * already be gone. WxDialogRunner creates the views: a modal one is destroyed by the runner, a
 * modeless one by its own closeWindow().
 */
#include "OrrinClient/wx/WxDialogView.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/valtext.h>

#include <vector>

#include "client/dialogs/DialogPainter.h"
#include "platform/ui/wx/WxControls.h"
#include "platform/ui/wx/WxHostWindow.h"
#include "qel/graphics/Surface.h"

namespace {

wxColour colourOf(DlgRgb c) {
    return wxColour(c.r, c.g, c.b);
}

// The fonts of a dialog class, made once per process: the template font, then the dialog's own.
const std::vector<wxFont>& classFonts(const DialogTemplate& t) {
    // Keyed by template id, so a second dialog with the same id gets the fonts made for the first.
    // Map nodes don't move, so the returned reference stays valid as more classes are added.
    static std::map<int, std::vector<wxFont>> fonts;
    auto it = fonts.find(t.id);
    if (it != fonts.end()) return it->second;
    std::vector<wxFont> made;
    auto make = [](const DialogFont& f) {
        const DesktopFace d = desktopFace(f.face);
        return wxFont(wxFontInfo(f.points).FaceName(d.face).Italic(d.italic).Bold(f.bold));
    };
    made.push_back(make(t.font));
    for (const DialogFont& f : t.fonts) made.push_back(make(f));
    return fonts.emplace(t.id, std::move(made)).first->second;
}

// The rows of a list or combo box as the control state has them (replaced only when they differ).
void showItems(wxItemContainer* box, const ControlState& s) {
    // Rebuilding the rows would lose the selection and scroll position, so an unchanged list is
    // left alone.
    bool same = box->GetCount() == s.items.size();
    for (size_t i = 0; same && i < s.items.size(); ++i) same = fromWx(box->GetString(i)) == s.items[i];
    if (same) return;
    box->Clear();
    for (const std::string& item : s.items) box->Append(toWx(item));
}

// The selected row, none for a selection outside the rows.
void showSelection(wxItemContainer* box, const ControlState& s) {
    // Counted against the rows in the widget, so showItems must run first. With 3 rows, selection
    // 2 is shown, while 3 or -1 shows none.
    const int shown =
        s.selection >= 0 && s.selection < static_cast<int>(box->GetCount()) ? s.selection : wxNOT_FOUND;
    if (box->GetSelection() != shown) box->SetSelection(shown);
}

// Sorts control types into the kinds that ctlColor is asked about. A combo box counts as an edit,
// and types without a case of their own, such as check boxes and radio buttons, count as buttons.
ControlKind kindOf(ControlType type) {
    switch (type) {
        case ControlType::Edit:
        case ControlType::ComboBox:
            return ControlKind::Edit;
        case ControlType::Label:
            return ControlKind::Static;
        case ControlType::ListBox:
            return ControlKind::ListBox;
        case ControlType::Slider:
            return ControlKind::ScrollBar;
        default:
            return ControlKind::Button;
    }
}

// A picture button: shows its part of the painted frame, presses on a click.
class PictureButton : public wxWindow {
public:
    PictureButton(WxDialogView* owner, int id, const PixelRect& r)
        : wxWindow(owner, wxIdOf(id), wxPoint(r.x, r.y), wxSize(r.width, r.height), wxBORDER_NONE),
          owner_(owner),
          id_(id) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            // The button's position in the dialog is also its place in the frame bitmap, so a
            // button at (120, 40) shows the part of the frame that begins there.
            const wxPoint at = GetPosition();
            owner_->drawFrame(dc, at.x, at.y, GetSize().x, GetSize().y);
        });
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
            if (!IsEnabled() || owner_->isClosing()) return;
            // With the mouse captured, the release arrives here even when the pointer has left the
            // button, so the pressed look can always be undone.
            CaptureMouse();
            owner_->dialog().setPressed(id_, true);
        });
        Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
            // Without capture the press did not begin on this button, or the capture was taken
            // away, so the release is not a click.
            if (!HasCapture()) return;
            // Released before the closing check, so a window that is going away does not keep the
            // mouse.
            ReleaseMouse();
            if (owner_->isClosing()) return;
            // Event positions are relative to the button. Letting go outside it cancels the click
            // but still lifts the button.
            const bool inside = wxRect(GetSize()).Contains(e.GetPosition());
            DialogFrame& d = owner_->dialog();
            d.setPressed(id_, false);
            // Comes last because the command may close the dialog; nothing of the dialog or the
            // view is touched after it.
            if (inside) d.onCommand(id_);
        });
        // wxWidgets requires a window that captures the mouse to handle losing it. The button is
        // lifted and no command runs.
        Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
            if (!owner_->isClosing()) owner_->dialog().setPressed(id_, false);
        });
    }

private:
    WxDialogView* owner_;
    int id_;
};

}  // namespace

// The order matters: the size is set before placing, the controls exist before the dialog learns
// of the view, and the timers and the first refresh come after that.
WxDialogView::WxDialogView(DialogFrame& dialog, wxWindow* parent) : dialog_(dialog) {
    const DialogTemplate& t = dialog.dialogTemplate();
    long style = t.caption ? wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX : wxBORDER_SIMPLE;
    Create(parent, wxID_ANY, toWx(dialog.title()), wxDefaultPosition, wxDefaultSize, style);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The template's size is that of the client area; caption and borders are added around it, so
    // control coordinates fit unchanged.
    SetClientSize(t.widthPixels(), t.heightPixels());
    SetFont(classFonts(t)[0]);
    build();
    Bind(wxEVT_PAINT, &WxDialogView::onPaint, this);
    Bind(wxEVT_CHAR_HOOK, &WxDialogView::onCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, &WxDialogView::onClose, this);
    place();
    // Placed again once shown: without a window manager a window keeps the place it is mapped at.
    Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
        e.Skip();
        // CallAfter puts the move off until the show event has been handled. The dialog may close
        // in between, hence the check inside.
        if (e.IsShown())
            CallAfter([this] {
                if (!closing_) place();
            });
    });
    dialog.setView(this);
    for (auto [timerId, ms] : dialog.windowTimers()) {
        auto* timer = new wxTimer(this, wxID_ANY);
        // Each timer gets its own wx id and the handler is bound to that id, so one timer's tick
        // never runs another's handler. The dialog's own timer number travels in the capture.
        Bind(
            wxEVT_TIMER, [this, timerId](wxTimerEvent&) { dialog_.onTimer(timerId); }, timer->GetId());
        timer->Start(ms);
        timers_.push_back(timer);
    }
    // The widgets were created with template texts and placeholder ranges; this puts in the real
    // state and paints the first frame.
    refresh();
    if (wxWindow* w = controlWindow(dialog.initialFocus())) w->SetFocus();
}

// A stored placement wins over centring. With neither, the window stays where the toolkit or
// window manager put it.
void WxDialogView::place() {
    if (const auto& p = dialog_.placement()) {
        // The placement names the corner of the client area, while Move takes that of the whole
        // window. With a 4-pixel border and a 30-pixel caption, a placement of (100, 100) moves
        // the window to (96, 70).
        const wxPoint origin = ClientToScreen(wxPoint(0, 0)) - GetScreenPosition();
        Move(p->x - origin.x, p->y - origin.y);
    } else if (dialog_.dialogTemplate().placement == Placement::FrameworkCentre) {
        CentreOnParent();
    }
}

// The timers are not child windows, so wx does not delete them; the controls are, and go with the
// dialog window.
WxDialogView::~WxDialogView() {
    for (wxTimer* t : timers_) {
        t->Stop();
        delete t;
    }
    // Once closed, the dialog has let go of this window (and may be gone).
    if (!closing_ && dialog_.view() == this) dialog_.setView(nullptr);
}

// Creates the controls in template order, which sets both the tab order and the radio groups.
// Handlers capture the control id by value, because c is gone from scope when they run, and each
// checks closing_ before it reaches the dialog.
void WxDialogView::build() {
    const DialogTemplate& t = dialog_.dialogTemplate();
    const auto& fonts = classFonts(t);
    const ControlSpec* previousRadio = nullptr;
    for (const ControlSpec& c : t.controls) {
        const PixelRect r = controlRect(t, c.id);
        const wxPoint at(r.x, r.y);
        const wxSize size(r.width, r.height);
        const int id = wxIdOf(c.id);
        wxWindow* w = nullptr;
        switch (c.type) {
            case ControlType::Label:
                w = new wxStaticText(
                    this, id, toWx(c.text ? c.text : ""), at, size,
                    wxST_NO_AUTORESIZE | (c.style & ctl_style::CENTRED ? wxALIGN_CENTRE_HORIZONTAL : 0));
                break;
            case ControlType::Edit: {
                long s = 0;
                if (c.style & ctl_style::PASSWORD) s |= wxTE_PASSWORD;
                if (c.style & ctl_style::READ_ONLY) s |= wxTE_READONLY;
                if (c.style & ctl_style::MULTI_LINE) s |= wxTE_MULTILINE;
                if (c.style & ctl_style::WANT_RETURN) s |= wxTE_PROCESS_ENTER;
                if (c.style & ctl_style::CENTRED) s |= wxTE_CENTRE;
                if (c.style & ctl_style::NO_BORDER) s |= wxBORDER_NONE;
                if (c.style & ctl_style::VSCROLL) s |= wxVSCROLL;
                auto* e = new wxTextCtrl(this, id, wxEmptyString, at, size, s);
                // The validator filters typed characters only; text set by the program is not
                // checked by it.
                if (c.style & ctl_style::DIGITS) e->SetValidator(wxTextValidator(wxFILTER_DIGITS));
                e->Bind(wxEVT_TEXT, [this, e, cid = c.id](wxCommandEvent&) {
                    if (!closing_) dialog_.typeText(cid, fromWx(e->GetValue()));
                });
                w = e;
                break;
            }
            case ControlType::CheckBox: {
                auto* b = new wxCheckBox(this, id, toWx(c.text ? c.text : ""), at, size);
                b->Bind(wxEVT_CHECKBOX, [this, b, cid = c.id](wxCommandEvent&) {
                    if (closing_) return;
                    // The new tick is stored before the command runs, so the dialog's handler
                    // already sees it.
                    dialog_.control(cid).check = b->GetValue() ? 1 : 0;
                    dialog_.onCommand(cid);
                });
                w = b;
                break;
            }
            case ControlType::ComboBox: {
                // The template's height is the dropped list's; the box itself is one line.
                auto* b = new wxComboBox(this, id, wxEmptyString, at, wxSize(r.width, -1), 0, nullptr,
                                         c.style & ctl_style::READ_ONLY ? wxCB_READONLY : 0);
                b->Bind(wxEVT_COMBOBOX, [this, b, cid = c.id](wxCommandEvent&) {
                    if (!closing_) dialog_.select(cid, b->GetSelection());
                });
                // Picking a row and typing are reported separately: one as a selection index, the
                // other as the box's full text.
                b->Bind(wxEVT_TEXT, [this, b, cid = c.id](wxCommandEvent&) {
                    if (!closing_) dialog_.typeText(cid, fromWx(b->GetValue()));
                });
                w = b;
                break;
            }
            case ControlType::ProgressBar:
                // The range of 1 is a placeholder until refresh() sets the one from the control
                // state.
                w = new wxGauge(this, id, 1, at, size, wxGA_HORIZONTAL | wxGA_SMOOTH);
                break;
            case ControlType::ListBox: {
                auto* b = new wxListBox(this, id, at, size, 0, nullptr,
                                        c.style & ctl_style::VSCROLL ? wxLB_ALWAYS_SB : 0);
                b->Bind(wxEVT_LISTBOX, [this, b, cid = c.id](wxCommandEvent&) {
                    if (!closing_) dialog_.select(cid, b->GetSelection());
                });
                b->Bind(wxEVT_LISTBOX_DCLICK, [this, cid = c.id](wxCommandEvent&) {
                    if (!closing_) dialog_.onDoubleClick(cid);
                });
                w = b;
                break;
            }
            case ControlType::RadioButton: {
                // A group starts at its first button in template order, as the toolkit groups them.
                const bool first = !previousRadio || previousRadio->group != c.group;
                auto* b =
                    new wxRadioButton(this, id, toWx(c.text ? c.text : ""), at, size, first ? wxRB_GROUP : 0);
                b->Bind(wxEVT_RADIOBUTTON, [this, cid = c.id](wxCommandEvent&) {
                    if (!closing_) dialog_.click(cid);
                });
                w = b;
                break;
            }
            case ControlType::Slider: {
                auto* b = new wxSlider(this, id, 0, 0, 1, at, size, wxSL_HORIZONTAL | wxSL_AUTOTICKS);
                b->Bind(wxEVT_SLIDER, [this, b, cid = c.id](wxCommandEvent&) {
                    if (!closing_) dialog_.slide(cid, b->GetValue());
                });
                w = b;
                break;
            }
            case ControlType::PushButton: {
                auto* b = new wxButton(this, id, toWx(c.text ? c.text : ""), at, size);
                b->Bind(wxEVT_BUTTON, [this, cid = c.id](wxCommandEvent&) {
                    if (!closing_) dialog_.onCommand(cid);
                });
                w = b;
                break;
            }
            case ControlType::PictureButton:
                w = new PictureButton(this, c.id, r);
                break;
        }
        if (c.type != ControlType::PictureButton) {
            // Index 0 of the class fonts is the template font and the dialog's own follow, so
            // c.font -1 gives 0 and c.font 2 gives 3. An index past the end leaves the widget the
            // font it already has.
            const size_t f = c.font < 0 ? 0 : static_cast<size_t>(c.font) + 1;
            if (f < fonts.size()) w->SetFont(fonts[f]);
            applyLook(w, c);
        }
        controls_[c.id] = w;
        // Points into the template's own list, which is why the loop takes its entries by
        // reference.
        previousRadio = c.type == ControlType::RadioButton ? &c : nullptr;
    }
}

// Asks the dialog for the control's colours once, while building; refresh() does not ask again.
// What the dialog leaves unset keeps the toolkit's colour.
void WxDialogView::applyLook(wxWindow* w, const ControlSpec& entry) {
    const ControlColours c = dialog_.ctlColor(entry.id, kindOf(entry.type));
    if (c.text) w->SetForegroundColour(colourOf(*c.text));
    // The dialog's own brush comes before an explicit background, which is used only when the
    // control is not transparent.
    if (c.brush == BrushKind::Own)
        w->SetBackgroundColour(colourOf(dialog_.dialogTemplate().brush));
    else if (!c.transparent && c.background)
        w->SetBackgroundColour(colourOf(*c.background));
}

// Null for an id that has no widget in this dialog; callers must check.
wxWindow* WxDialogView::controlWindow(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

// Converts the dialog's painted 16-bit surface into a bitmap. With no surface a 1 by 1 bitmap is
// made, so frame_ is set either way and refresh() does not paint again on every call.
void WxDialogView::paintFrame() {
    auto s = paintDialogFrame(dialog_);
    const int w = s ? s->width() : 1, h = s ? s->height() : 1;
    wxImage image(w, h, false);
    if (s) {
        std::vector<uint16_t> pixels(static_cast<size_t>(w) * h);
        // Rows are fetched one by one and packed without gaps, so the conversion can use the width
        // as its source stride; the image has three bytes per pixel, hence w * 3.
        for (int y = 0; y < h; ++y) std::copy_n(s->row16(y), w, pixels.data() + static_cast<size_t>(y) * w);
        WxHostWindow::convertRect(pixels.data(), w, w, h, image.GetData(), w * 3);
    }
    frame_ = std::make_unique<wxBitmap>(image);
}

// x and y pick the part of the frame to show; it is drawn at the target's own origin.
void WxDialogView::drawFrame(wxDC& dc, int x, int y, int width, int height) const {
    if (!frame_) return;
    wxMemoryDC src;
    src.SelectObjectAsSource(*frame_);
    dc.Blit(0, 0, width, height, &src, x, y);
}

// Brings the widgets in line with the dialog's state and may be called often. Most values are
// compared before they are set, which avoids flicker and needless change events.
void WxDialogView::refresh() {
    if (closing_) return;
    SetTitle(toWx(dialog_.title()));
    // Only hides; a dialog that is no longer hidden is not shown again from here.
    if (dialog_.isHidden() && IsShown()) Hide();
    for (auto& [id, w] : controls_) {
        const ControlState& s = dialog_.control(id);
        // Not checked for null: the ids in controls_ were taken from this same template by
        // build().
        const ControlSpec* entry = dialog_.dialogTemplate().control(id);
        if (w->IsEnabled() != s.enabled) w->Enable(s.enabled);
        switch (entry->type) {
            case ControlType::CheckBox:
                if (static_cast<wxCheckBox*>(w)->GetValue() != (s.check != 0))
                    static_cast<wxCheckBox*>(w)->SetValue(s.check != 0);
                pushControlText(w, s.text);
                break;
            case ControlType::ComboBox: {
                auto* b = static_cast<wxComboBox*>(w);
                showItems(b, s);
                // A drop-down list shows its selection; an editable box its text.
                if (b->HasFlag(wxCB_READONLY))
                    showSelection(b, s);
                else
                    pushControlText(w, s.text);
                break;
            }
            case ControlType::ProgressBar: {
                auto* g = static_cast<wxGauge*>(w);
                // An empty range becomes 1 with the bar at 0. Otherwise the position is clamped:
                // with a range of 200, 250 shows as 200 and -5 as 0.
                const int range = s.rangeMax > 0 ? s.rangeMax : 1;
                if (g->GetRange() != range) g->SetRange(range);
                const int value = s.rangeMax > 0 ? std::min(std::max(s.position, 0), range) : 0;
                if (g->GetValue() != value) g->SetValue(value);
                break;
            }
            case ControlType::ListBox: {
                auto* b = static_cast<wxListBox*>(w);
                showItems(b, s);
                showSelection(b, s);
                break;
            }
            case ControlType::RadioButton:
                // Ticking one unticks the rest of its group.
                if (s.check && !static_cast<wxRadioButton*>(w)->GetValue())
                    static_cast<wxRadioButton*>(w)->SetValue(true);
                pushControlText(w, s.text);
                break;
            case ControlType::Slider: {
                auto* b = static_cast<wxSlider*>(w);
                // A slider's range is kept at 1 or more, so an empty one still has valid ends. The
                // range is set before the value, since the widget limits a value to its current
                // range.
                const int range = std::max(s.rangeMax, 1);
                if (b->GetMax() != range) b->SetRange(0, range);
                if (s.step > 0) b->SetTickFreq(s.step);
                if (b->GetValue() != s.position) b->SetValue(s.position);
                break;
            }
            case ControlType::PictureButton:
                break;
            // Labels, edits and push buttons have nothing but their text to bring up to date.
            default:
                pushControlText(w, s.text);
        }
    }
    // Tips and the painted frame change seldom (a new tooltip file, a button pressed or let go);
    // a loading bar refreshes for every record.
    std::vector<std::pair<int, std::string>> tips;
    // Copied into plain pairs so the whole set can be compared with the one last shown.
    for (const Tooltip& t : dialog_.tooltips()) tips.emplace_back(t.controlId, t.text);
    if (tips != shownTips_) {
        for (const auto& [id, text] : tips)
            if (wxWindow* w = controlWindow(id)) w->SetToolTip(toWx(text));
        shownTips_ = std::move(tips);
    }
    std::vector<bool> pressed;
    for (const PictureButtonSpec& b : dialog_.dialogTemplate().buttons)
        pressed.push_back(dialog_.control(b.controlId).pressed);
    // The frame holds the picture buttons in their current look, so one button changing means
    // painting it all again. The first call paints because frame_ is still null.
    if (!frame_ || pressed != paintedPressed_) {
        paintFrame();
        paintedPressed_ = std::move(pressed);
        // The picture buttons are windows of their own and do not repaint with the dialog, so each
        // is invalidated as well. The old background is not erased, as the frame covers it.
        Refresh(false);
        for (auto& [id, w] : controls_)
            if (dialog_.dialogTemplate().button(id)) w->Refresh(false);
    }
}

// For showing progress while the caller keeps the thread busy: refresh() only marks areas for
// repainting, and Update() draws them at once instead of at the next event loop turn.
void WxDialogView::repaint() {
    refresh();
    Update();
    for (auto& [id, w] : controls_) w->Update();
    // Drawing only: no input is taken while the dialog holds the thread.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_UI);
}

// The one place where the window goes away. closing_ is set first, so a second call does nothing
// and events that closing sets off no longer reach the dialog.
void WxDialogView::closeWindow() {
    if (closing_) return;
    closing_ = true;
    // Stopped here but deleted only in the destructor, as this call may come from inside a timer's
    // own handler.
    for (wxTimer* t : timers_) t->Stop();
    // EndModal only makes ShowModal return; runModal then destroys the window. A modeless window
    // has nobody waiting for it and destroys itself.
    if (IsModal())
        EndModal(dialog_.result());
    else
        Destroy();
}

void WxDialogView::activate(int focusControl) {
    if (closing_) return;
    Raise();
    wxWindow* w = controlWindow(focusControl);
    // An unknown control id leaves the focus on the dialog window itself.
    if (!w) {
        SetFocus();
        return;
    }
    w->SetFocus();
    // Typing goes on after the text (the focus may have selected it all).
    if (auto* entry = dynamic_cast<wxTextEntry*>(w)) entry->SetInsertionPointEnd();
}

// Gives the client area without caption and borders, so its corner is the same point that place()
// puts on a stored placement.
std::optional<PixelRect> WxDialogView::screenRect() const {
    const wxPoint at = ClientToScreen(wxPoint(0, 0));
    const wxSize size = GetClientSize();
    return PixelRect{at.x, at.y, size.x, size.y};
}

void WxDialogView::onPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (frame_) dc.DrawBitmap(*frame_, 0, 0);
}

// wx offers a key here before the focused control gets it. Returning without Skip() uses the key
// up, so Escape and Enter don't also set off the toolkit's own handling.
void WxDialogView::onCharHook(wxKeyEvent& e) {
    if (closing_) return;
    const int key = e.GetKeyCode();
    if (key == WXK_ESCAPE) {
        dialog_.onCancel();
        return;
    }
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        // The dialog's default command, except in an edit that takes Enter as a new line.
        bool newLine = false;
        for (const auto& [id, w] : controls_)
            if (w == FindFocus()) {
                const ControlSpec* c = dialog_.dialogTemplate().control(id);
                // Only the focused control counts. Enter on a focused push button therefore runs
                // onOk(), not that button's command.
                newLine = c && (c->style & ctl_style::WANT_RETURN);
            }
        if (!newLine) {
            dialog_.onOk();
            return;
        }
    }
    e.Skip();
}

// The window is kept and the dialog decides: if it agrees to end, the window goes through
// closeWindow().
void WxDialogView::onClose(wxCloseEvent& e) {
    if (e.CanVeto()) e.Veto();
    if (!closing_) dialog_.onClose();
}

// Runs the dialog to its end and returns its result. The dialog must outlive the call, as it is
// used again after the window has closed.
int WxDialogRunner::runModal(DialogFrame& dialog) {
    dialog.initDialog();
    // initDialog() may already end the dialog, and then no window is made.
    if (dialog.hasEnded()) return dialog.result();
    auto* view = new WxDialogView(dialog, parent);
    wxTimer timer;
    if (tick) {
        // The modal loop holds this call, so work the program needs meanwhile runs from this
        // timer, about every 10 ms.
        timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { tick(); });
        timer.Start(10);
    }
    view->Raise();
    view->ShowModal();
    timer.Stop();
    // Unlinked before Destroy(), so the dialog keeps no pointer to a window that is going away.
    if (dialog.view() == view) dialog.setView(nullptr);
    view->Destroy();
    return dialog.result();
}

void WxDialogRunner::showModeless(DialogFrame& dialog) {
    // The dialog has to be open already; a closed one gets no window. This returns at once, so the
    // dialog must stay alive until the view closes.
    if (!dialog.isOpen()) return;
    auto* view = new WxDialogView(dialog, parent);
    view->Show();
}
