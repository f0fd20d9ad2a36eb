/*
 * Runs a dialog's life apart from any toolkit. create and doModal go through the installed runner
 * to initDialog, which resets the state, lets the derived class prepare its members and copies
 * them into the controls. Player actions change the control state first and then call the virtual
 * handlers. Closing passes through destroyWindow or endDialog, which clear the open flag and
 * detach the view. The runner, the sleeper and the record of class resources are shared by all
 * dialogs of the process.
 */
#include "client/dialogs/DialogFrame.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "OrrinClient/ClientGlobals.h"
#include "client/dialogs/DialogPictures.h"
#include "platform/clock/Clock.h"
#include "platform/log/Diag.h"
#include "platform/ui/HostWindow.h"

namespace {

// The product is formed in 64 bits, so large factors do not overflow before the division. Example:
// 5 × 13 / 8 gives (65 + 4) / 8 = 8. The half is taken from c, which must be positive.
int mulDiv(int a, int b, int c) {
    long long p = static_cast<long long>(a) * b;
    // Rounded half away from zero, as the desktop's MulDiv does.
    return static_cast<int>(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}

// Modal dialogs end as Escape ends them; modeless ones open without a window.
class HeadlessRunner : public DialogRunner {
public:
    int runModal(DialogFrame& dialog) override {
        dialog.initDialog();
        // A dialog may end itself during initialisation; its result is then kept instead of being
        // replaced by Cancel.
        if (!dialog.hasEnded()) dialog.onCancel();
        return dialog.result();
    }
    void showModeless(DialogFrame&) override {}
};

HeadlessRunner headless;
// Not owned; null means that the headless runner serves.
DialogRunner* installed = nullptr;

void realSleep(int ms) {
    sleepMs(static_cast<uint32_t>(ms));
}
DialogFrame::Sleeper sleeper = realSleep;

std::map<int, int>& resourcesMade() {
    static std::map<int, int> made;
    return made;
}

}  // namespace

// The dialog's brush colour is used by the Ink scheme alone, as the text background of edits and
// list boxes. Fields left unset mean the toolkit's defaults, as for scroll bars under both ink
// schemes.
ControlColours schemeColours(ColourScheme scheme, ControlKind kind, DlgRgb brush) {
    (void)brush;
    using namespace dlg_colours;
    ControlColours c;
    // Edits, list boxes, message boxes and scroll bars are not in this group; under Dark and White
    // they get the dialog's own brush and the default text colour.
    const bool text =
        kind == ControlKind::Button || kind == ControlKind::Dialog || kind == ControlKind::Static;
    switch (scheme) {
        case ColourScheme::Dark:
        case ColourScheme::White:
            c.transparent = true;
            if (text) {
                c.background = BLACK;
                c.text = scheme == ColourScheme::Dark ? BLACK : WHITE;
                c.brush = BrushKind::Hollow;
            } else {
                c.brush = BrushKind::Own;
            }
            return c;
        case ColourScheme::Ink:
            if (kind == ControlKind::ScrollBar) return c;
            if (kind == ControlKind::Edit || kind == ControlKind::ListBox) {
                c.text = INK_BLUE;
                c.background = brush;
                c.brush = BrushKind::Own;
                return c;
            }
            c.transparent = true;
            c.text = INK_BLUE;
            c.brush = BrushKind::Hollow;
            return c;
        case ColourScheme::InkClearEdits:
            if (kind == ControlKind::ScrollBar) return c;
            c.transparent = true;
            if (kind == ControlKind::Edit) {
                c.brush = BrushKind::Own;
                return c;
            }
            c.background = BLACK;
            c.text = INK_BLUE;
            c.brush = BrushKind::Hollow;
            return c;
    }
    return c;
}

DesktopFace desktopFace(const char* face) {
    if (face && !std::strcmp(face, "Book Antiqua")) return {"DejaVu Serif", false};
    if (face && !std::strcmp(face, "Elixir")) return {"DejaVu Serif", true};
    return {"DejaVu Sans", false};
}

int fontPixelHeight(int points, int dpi) {
    return mulDiv(points, dpi, 72);
}

BaseUnits baseUnits(const DialogFont& templateFont) {
    // Average width of the 52 letters and the line height, DejaVu at 96 dpi.
    if (templateFont.face && !std::strcmp(templateFont.face, "Elixir") && templateFont.points == 10)
        return {9, 17};
    return {7, 13};
}

// With base units {7, 13}, a 178 × 90 dialog becomes 312 × 146 pixels: 1246 / 4 = 311.5 rounds up
// and 1170 / 8 = 146.25 rounds down.
PixelRect dialogToPixels(const BaseUnits& u, int x, int y, int width, int height) {
    return {mulDiv(x, u.x, 4), mulDiv(y, u.y, 8), mulDiv(width, u.x, 4), mulDiv(height, u.y, 8)};
}

const ControlSpec* DialogTemplate::control(int id) const {
    for (const ControlSpec& c : controls)
        if (c.id == id) return &c;
    return nullptr;
}

const PictureButtonSpec* DialogTemplate::button(int id) const {
    for (const PictureButtonSpec& b : buttons)
        if (b.controlId == id) return &b;
    return nullptr;
}

int DialogTemplate::widthPixels() const {
    return dialogToPixels(baseUnits(font), 0, 0, width, height).width;
}

int DialogTemplate::heightPixels() const {
    return dialogToPixels(baseUnits(font), 0, 0, width, height).height;
}

DialogRunner& dialogRunner() {
    return installed ? *installed : headless;
}

DialogRunner* setDialogRunner(DialogRunner* runner) {
    DialogRunner* previous = installed;
    installed = runner;
    return previous;
}

std::string buttonPictureName(const char* pair, bool down) {
    return std::string(pair) + (down ? "D" : "U");
}

// Fills the control states from the template, which is kept by reference and must outlive the
// dialog. One missing picture, up or down, clears picturesLoaded_, and makeDialog then returns
// null.
DialogFrame::DialogFrame(const DialogTemplate& t) : template_(t) {
    for (const ControlSpec& c : t.controls) {
        ControlState& s = controls_[c.id];
        s.text = c.text ? c.text : "";
        s.enabled = !(c.style & ctl_style::DISABLED);
    }
    title_ = t.caption ? t.caption : "";
    for (const PictureButtonSpec& b : t.buttons)
        if (!dialogPicture(buttonPictureName(b.pair, false)) ||
            !dialogPicture(buttonPictureName(b.pair, true)))
            picturesLoaded_ = false;
    if (!picturesLoaded_) diagOut("Failed to load bitmaps for buttons\n");
}

DialogFrame::~DialogFrame() {
    if (DialogView* v = view_) {
        // Cleared before the call, so that a callback from the closing window finds no view to
        // refresh or close again.
        view_ = nullptr;
        v->closeWindow();
    }
}

ControlState& DialogFrame::control(int id) {
    return controls_[id];
}

// Unlike the non-const form, which adds an empty state for an unknown id, this one returns a
// shared default and leaves the map alone.
const ControlState& DialogFrame::control(int id) const {
    static const ControlState none;
    auto it = controls_.find(id);
    return it == controls_.end() ? none : it->second;
}

bool DialogFrame::create() {
    if (open_) return false;
    modal_ = false;
    initDialog();
    // onInitDialog may already have closed the dialog; no window is shown then, yet the result is
    // still true.
    if (open_) dialogRunner().showModeless(*this);
    return true;
}

int DialogFrame::doModal() {
    // Set for the whole run, because onOk, onCancel and destroyWindow choose between ending and
    // destroying by it.
    modal_ = true;
    const int r = dialogRunner().runModal(*this);
    modal_ = false;
    return r;
}

// The order matters. The open flag and the placement are set before onInitDialog, so a dialog can
// close itself there or replace the placement with a stored one. The members go into the controls
// last, after onInitDialog has given them their values.
void DialogFrame::initDialog() {
    ended_ = false;
    result_ = 0;
    for (const PictureButtonSpec& b : template_.buttons) control(b.controlId).pressed = false;
    open_ = 1;
    placement_.reset();
    if (template_.placement == Placement::GameWindow) {
        int ox = 0, oy = 0;
        // Without a main frame the origin stays 0, 0.
        if (HostWindow* owner = clientGlobals().mainFrame) owner->clientOrigin(ox, oy);
        const WindowPlace p =
            ClientGlobals::centerWindow(ox, oy, template_.widthPixels(), template_.heightPixels());
        placement_ = PixelRect{p.x, p.y, template_.widthPixels(), template_.heightPixels()};
    }
    int& made = resourcesMade()[template_.id];
    if (!made) made = 1;
    onInitDialog();
    if (template_.tooltipFile) loadToolTips(1);
    updateData(false);
}

void DialogFrame::setTitle(const std::string& title) {
    title_ = title;
    refreshView();
}

void DialogFrame::onOk() {
    // The controls are read before the window goes, so the caller finds the entered values in the
    // members.
    updateData(true);
    if (modal_)
        endDialog(IDOK);
    else
        destroyWindow();
}

void DialogFrame::onCancel() {
    if (modal_)
        endDialog(IDCANCEL);
    else
        destroyWindow();
}

void DialogFrame::onClose() {
    onCancel();
}

void DialogFrame::onCommand(int id) {
    if (id == IDOK) onOk();
    if (id == IDCANCEL) onCancel();
}

void DialogFrame::destroyWindow() {
    open_ = 0;
    tooltipControl_ = false;
    // A modal dialog has to end with a result: Cancel, unless endDialog has already set one, which
    // is kept. endDialog also closes the view, hence the early return.
    if (modal_) {
        if (!ended_) endDialog(IDCANCEL);
        return;
    }
    if (DialogView* v = view_) {
        view_ = nullptr;
        v->closeWindow();
    }
}

void DialogFrame::endDialog(int result) {
    ended_ = true;
    result_ = result;
    open_ = 0;
    tooltipControl_ = false;
    if (DialogView* v = view_) {
        view_ = nullptr;
        v->closeWindow();
    }
}

void DialogFrame::typeText(int id, const std::string& text) {
    control(id).text = text;
    onTextChange(id);
}

// Disabled controls ignore the click. Ticks and radio groups change before onCommand, so handlers
// see the new state. An id without a template entry, such as IDOK, goes straight to onCommand.
void DialogFrame::click(int id) {
    const ControlSpec* entry = template_.control(id);
    if (entry && !control(id).enabled) return;
    if (entry && entry->type == ControlType::CheckBox) control(id).check = control(id).check ? 0 : 1;
    if (entry && entry->type == ControlType::RadioButton) {
        for (const ControlSpec& c : template_.controls)
            if (c.type == ControlType::RadioButton && c.group == entry->group) control(c.id).check = 0;
        control(id).check = 1;
        refreshView();
    }
    onCommand(id);
}

void DialogFrame::slide(int id, int position) {
    ControlState& s = control(id);
    // The inner max keeps the upper bound at 0 or more, since std::clamp needs its bounds in
    // order.
    s.position = std::clamp(position, 0, std::max(s.rangeMax, 0));
    onCommand(id);
}

void DialogFrame::select(int id, int index) {
    ControlState& s = control(id);
    // An index outside the items is ignored, and onSelChange is not called.
    if (index < 0 || index >= static_cast<int>(s.items.size())) return;
    s.selection = index;
    if (template_.control(id) && template_.control(id)->type == ControlType::ComboBox)
        s.text = s.items[static_cast<size_t>(index)];
    onSelChange(id);
}

void DialogFrame::setPressed(int id, bool pressed) {
    control(id).pressed = pressed;
    refreshView();
}

ControlColours DialogFrame::ctlColor(int id, ControlKind kind) const {
    if (auto named = namedColours(id, kind)) return *named;
    return schemeColours(template_.scheme, kind, template_.brush);
}

void DialogFrame::loadToolTips(int activate) {
    if (!template_.tooltipFile) return;
    const std::string name = std::string("tooltips\\") + template_.tooltipFile;
    auto tips = TooltipFile::read(name, template_.tooltipKeys);
    // After a failed read the earlier tips and flags stay as they were.
    if (!tips) return;
    tooltips_ = std::move(*tips);
    tooltipControl_ = true;
    tooltipsActive_ = activate;
    refreshView();
}

void DialogFrame::updateData(bool save) {
    // exchange is the derived class's binding; the view is refreshed only when values went into
    // the controls, not when they were read.
    exchange(save);
    if (!save) refreshView();
}

DialogFrame::Sleeper DialogFrame::setSleeper(Sleeper s) {
    Sleeper previous = sleeper;
    // Null puts the real sleep back, so pause() can always call through the pointer.
    sleeper = s ? s : realSleep;
    return previous;
}

void DialogFrame::pause(int ms) {
    sleeper(ms);
}

int DialogFrame::classResourcesMade(int templateId) {
    auto it = resourcesMade().find(templateId);
    return it == resourcesMade().end() ? 0 : it->second;
}

void DialogFrame::refreshView() {
    if (view_) view_->refresh();
}

void DialogFrame::exchangeText(bool save, int id, std::string& value) {
    if (save)
        value = control(id).text;
    else
        control(id).text = value;
}

void DialogFrame::exchangeCheck(bool save, int id, int& value) {
    if (save)
        value = control(id).check;
    else
        control(id).check = value;
}

// Reads the whole text as one decimal number, with blanks and tabs allowed around it: " 42 " gives
// 42, while an empty text, "12a" and 3000000000 return false and leave value unchanged.
bool DialogFrame::exchangeInt(bool save, int id, int& value) {
    if (!save) {
        control(id).text = std::to_string(value);
        return true;
    }
    const std::string& t = control(id).text;
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old ERANGE would reject a good
    // number.
    errno = 0;
    long v = std::strtol(t.c_str() + i, &end, 10);
    // The 32-bit limits are checked apart from ERANGE, because long may be wider than int.
    if (end == t.c_str() + i || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end) return false;
    value = static_cast<int>(v);
    return true;
}
