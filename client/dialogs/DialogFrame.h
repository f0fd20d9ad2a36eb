// The common frame of the client's dialogs, without the toolkit: each dialog's template (its
// controls in dialog units, picture, brush colour, colour scheme, picture buttons, fonts,
// placement and tooltip file), the open flag, the state of every control (text, tick, list,
// selection, enabled, pressed), the colours a control of each kind is drawn in, the tooltips
// read from the dialog's file, and the framework's handlers (initialisation in the usual order,
// OK, Cancel, the close box, destruction).
//
// A dialog class derives from DialogFrame, gives its template, binds its members to its controls
// in updateData and adds its own commands. What shows a dialog is a DialogView: the desktop's
// window (OrrinClient/wx/WxDialogView) or none at all. Modal runs and modeless windows go through
// the DialogRunner service: the desktop one makes the windows, the headless one (no display, and
// the scripted client) answers every modal dialog as Escape would and opens modeless ones without
// a window, so nothing blocks on a window nobody sees. Tests install a scripted runner that acts
// as the player (ScriptedDialogRunner of tests/client/dialogs/DialogFixture).
//
// Everything runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/TooltipFile.h"

struct DlgRgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const DlgRgb&) const = default;
};

namespace dlg_colours {
constexpr DlgRgb ROSE_GREY{191, 159, 159};
constexpr DlgRgb PARCHMENT{213, 201, 157};
constexpr DlgRgb SLATE{180, 180, 190};
constexpr DlgRgb INK_BLUE{50, 60, 110};
constexpr DlgRgb BLACK{0, 0, 0};
constexpr DlgRgb WHITE{255, 255, 255};
}  // namespace dlg_colours

// The kinds a control is coloured by.
enum class ControlKind { Edit, ListBox, MessageBox, Button, Dialog, Static, ScrollBar };
enum class ColourScheme { Dark, White, Ink, InkClearEdits };
// Framework: what the toolkit would use; Own: the dialog's solid brush; Hollow: none, so the
// picture shows through.
enum class BrushKind { Framework, Own, Hollow };

struct ControlColours {
    bool transparent = false;          // text drawn without its background
    std::optional<DlgRgb> text;        // none: the default text colour
    std::optional<DlgRgb> background;  // the text background (ignored when transparent)
    BrushKind brush = BrushKind::Framework;
    bool operator==(const ControlColours&) const = default;
};

// The colours of a control of that kind under the scheme; brush is the dialog's brush colour.
ControlColours schemeColours(ColourScheme scheme, ControlKind kind, DlgRgb brush);

// Where the window opens: centred on the 640 × 480 game area of the owner (centerWindow), the
// toolkit's centring over the owner, the toolkit's default place, or a stored rectangle.
enum class Placement { GameWindow, FrameworkCentre, FrameworkDefault, Stored };

// A font as the templates name it; the desktop shows it in the face desktopFace gives.
struct DialogFont {
    const char* face;
    int points;
    bool bold = false;
};

struct DesktopFace {
    const char* face;
    bool italic;
};
// "Book Antiqua" → DejaVu Serif, "Elixir" → DejaVu Serif italic, anything else ("MS Sans Serif")
// → DejaVu Sans.
DesktopFace desktopFace(const char* face);
// The pixel height of a font of that size (points × dpi / 72, rounded), 96 dpi.
int fontPixelHeight(int points, int dpi = 96);

// The dialog base units of a template font: average character width and character height in
// pixels, fixed per font (the desktop's fonts at 96 dpi; the GUI tests check wx agrees).
struct BaseUnits {
    int x, y;
};
BaseUnits baseUnits(const DialogFont& templateFont);

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};
// Dialog units to pixels: x × base x / 4, y × base y / 8, each coordinate rounded on its own.
PixelRect dialogToPixels(const BaseUnits& units, int x, int y, int width, int height);

// A list box keeps its rows in items, a slider its range in rangeMax and step (the distance of
// its tick marks, 0 none) and its place in position. Radio buttons with the same group number
// form one group: ticking one unticks the others.
enum class ControlType {
    Label,
    Edit,
    CheckBox,
    PictureButton,
    ComboBox,
    ProgressBar,
    ListBox,
    RadioButton,
    Slider,
    PushButton
};

namespace ctl_style {
constexpr int CENTRED = 1, PASSWORD = 2, READ_ONLY = 4, MULTI_LINE = 8, VSCROLL = 16, DIGITS = 32,
              NO_BORDER = 64, DISABLED = 128, BORDER = 256, AUTO_SCROLL = 512,
              WANT_RETURN = 1024;  // a multi-line edit that takes Enter as a new line
}

struct ControlSpec {
    int id;
    ControlType type;
    const char* text;  // the template's text
    int x, y, width, height;
    int style = 0;
    int font = -1;  // index into the template's fonts; -1 the template font
    int group = 0;  // radio buttons: the group
};

struct PictureButtonSpec {
    int controlId;
    const char* pair;    // "OK1": the pictures "OK1U" and "OK1D"
    bool sized = false;  // the button takes its picture's size
};

struct DialogTemplate {
    int id;
    const char* caption;  // null: a window without caption
    int width, height;    // dialog units
    DialogFont font;      // the template font
    int background;       // picture resource number
    bool stretched;       // the 418 × 418 top left stretched over the client area, else unscaled
    DlgRgb brush;
    ColourScheme scheme;
    std::vector<PictureButtonSpec> buttons;
    std::vector<DialogFont> fonts;
    Placement placement;
    const char* tooltipFile;  // under "tooltips\", null for none
    std::vector<TooltipKeyword> tooltipKeys;
    std::vector<ControlSpec> controls;

    const ControlSpec* control(int id) const;
    const PictureButtonSpec* button(int id) const;
    int widthPixels() const;
    int heightPixels() const;
};

// The state of one control as the dialog and its window share it.
struct ControlState {
    std::string text;
    int check = 0;
    bool enabled = true;
    bool pressed = false;            // a picture button held down
    std::vector<std::string> items;  // a combo box's list
    int selection = -1;
    int position = 0, rangeMax = 0, step = 1;  // a progress bar or a slider (0..rangeMax)
};

// What shows a dialog.
class DialogView {
public:
    virtual ~DialogView() = default;
    // Fields, caption or enabled states changed: show them.
    virtual void refresh() = 0;
    // Draw what is shown now, before the dialog holds the thread (a verdict pause).
    virtual void repaint() = 0;
    // The window goes: a modeless dialog was destroyed, a modal one ended.
    virtual void closeWindow() = 0;
    // Where the window's client area stands on the screen; none without a window.
    virtual std::optional<PixelRect> screenRect() const { return std::nullopt; }
    // The window comes to the top and takes the keyboard focus, into that control (its text's
    // end) when it has one.
    virtual void activate(int focusControl) { (void)focusControl; }
};

class DialogFrame;

class DialogRunner {
public:
    virtual ~DialogRunner() = default;
    // Runs the dialog modally: it is initialised, shown until it ends, and the result returned.
    virtual int runModal(DialogFrame& dialog) = 0;
    // Shows the window of a modeless dialog that has just been initialised.
    virtual void showModeless(DialogFrame& dialog) = 0;
};
DialogRunner& dialogRunner();
// Installs the service; null restores the headless form. Returns the previous one (null for the
// headless form). The caller keeps ownership.
DialogRunner* setDialogRunner(DialogRunner* runner);

// The picture buttons' resource names of a pair, up or down ("OK1U", "OK1D").
std::string buttonPictureName(const char* pair, bool down);

class DialogFrame {
public:
    static constexpr int IDOK = 1, IDCANCEL = 2;

    explicit DialogFrame(const DialogTemplate& dialogTemplate);
    virtual ~DialogFrame();
    DialogFrame(const DialogFrame&) = delete;
    DialogFrame& operator=(const DialogFrame&) = delete;

    const DialogTemplate& dialogTemplate() const { return template_; }
    int templateId() const { return template_.id; }
    // False when a picture button's pictures could not be loaded (the object is then of no use:
    // "Failed to load bitmaps for buttons\n" was traced).
    bool picturesLoaded() const { return picturesLoaded_; }

    // 1 from initialisation until the window is destroyed or closed.
    int isOpen() const { return open_; }
    bool isModal() const { return modal_; }
    // Modeless: initialises the dialog and shows its window; false (nothing done) when it is open.
    bool create();
    // Modal: runs the dialog through the runner; its result.
    int doModal();
    // The common initialisation (the runner calls it): attach buttons, open flag, placement,
    // class resources, the dialog's own part, tooltips, values into the controls.
    void initDialog();

    // The window's title as shown.
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);

    // Handlers the window (or a test acting as the player) calls.
    virtual void onOk();             // IDOK and Enter
    virtual void onCancel();         // IDCANCEL and Escape: destroys (modeless) or ends with 2 (modal)
    virtual void onClose();          // the close box: by default as Cancel
    virtual void onCommand(int id);  // a button or check box clicked
    virtual void onSelChange(int id) { (void)id; }
    // A list box row double-clicked.
    virtual void onDoubleClick(int id) { (void)id; }
    // The dialog's own timers, which run while its window is open: (id, period in ms).
    virtual std::vector<std::pair<int, int>> windowTimers() const { return {}; }
    virtual void onTimer(int id) { (void)id; }
    virtual void onTextChange(int id) { (void)id; }
    // The window goes (the open flag first); dialogs that keep something per window free it first.
    virtual void destroyWindow();
    void endDialog(int result);
    bool hasEnded() const { return ended_; }
    // A window hidden while the dialog stays open.
    virtual bool isHidden() const { return false; }
    int result() const { return result_; }

    // The player's hand: type into a control, tick or untick, pick a list entry, press a button.
    void typeText(int id, const std::string& text);
    void click(int id);
    void select(int id, int index);
    // A slider moved to the position (cut to its range).
    void slide(int id, int position);
    void setPressed(int id, bool pressed);

    bool hasControl(int id) const { return controls_.count(id) != 0; }
    ControlState& control(int id);
    const ControlState& control(int id) const;
    const std::map<int, ControlState>& controls() const { return controls_; }

    // The colours of a control: the dialog's named controls first, then its scheme by kind.
    ControlColours ctlColor(int id, ControlKind kind) const;

    // Reads the tooltip file anew (none: "Failed to open %s\n", no tips).
    void loadToolTips(int activate);
    const std::vector<Tooltip>& tooltips() const { return tooltips_; }
    bool hasTooltipControl() const { return tooltipControl_; }
    int tooltipsActive() const { return tooltipsActive_; }

    // Where the window's client area goes (screen pixels), set at initialisation: for Placement
    // GameWindow centred on the game area of the main frame (ClientGlobals::centerWindow);
    // otherwise none, the window places itself.
    const std::optional<PixelRect>& placement() const { return placement_; }
    // A dialog that restores a stored rectangle sets it in its own initialisation.
    void setPlacement(const PixelRect& place) { placement_ = place; }

    // The control that takes the keyboard focus when the window opens (0: the window's choice).
    int initialFocus() const { return initialFocus_; }
    void setInitialFocus(int id) { initialFocus_ = id; }
    // The open window comes to the top with the focus in that control (0: the window's own).
    void activateWindow(int focusControl = 0) {
        if (view_) view_->activate(focusControl);
    }

    void setView(DialogView* view) { view_ = view; }
    DialogView* view() const { return view_; }
    // Shows the member values in the controls (false) or reads them back (true).
    void updateData(bool save);

    // The pause of a verdict shown before the dialog ends (replaceable by tests).
    using Sleeper = void (*)(int ms);
    static Sleeper setSleeper(Sleeper sleeper);
    static void pause(int ms);

    // How often the class resources (brush and fonts) of a template were made in this process.
    static int classResourcesMade(int templateId);

protected:
    // The dialog's own part of initialisation, between the class resources and the tooltips.
    virtual void onInitDialog() {}
    // Binds the members to the controls (DDX): save true reads the controls into the members.
    virtual void exchange(bool save) { (void)save; }
    // Named controls coloured before the scheme.
    virtual std::optional<ControlColours> namedColours(int id, ControlKind kind) const {
        (void)id, (void)kind;
        return std::nullopt;
    }
    void refreshView();

    // DDX helpers.
    void exchangeText(bool save, int id, std::string& value);
    void exchangeCheck(bool save, int id, int& value);
    // An int field: reading text that is no whole number keeps the value and returns false.
    bool exchangeInt(bool save, int id, int& value);

private:
    const DialogTemplate& template_;
    std::map<int, ControlState> controls_;
    std::string title_;
    int open_ = 0;
    bool modal_ = false;
    bool ended_ = false;
    int result_ = 0;
    bool picturesLoaded_ = true;
    bool tooltipControl_ = false;
    int tooltipsActive_ = 0;
    std::vector<Tooltip> tooltips_;
    std::optional<PixelRect> placement_;
    DialogView* view_ = nullptr;
    int initialFocus_ = 0;
};

// A dialog object, or null when its pictures could not be loaded.
template <class T, class... Args>
std::unique_ptr<T> makeDialog(Args&&... args) {
    auto d = std::make_unique<T>(std::forward<Args>(args)...);
    if (!d->picturesLoaded()) return nullptr;
    return d;
}
