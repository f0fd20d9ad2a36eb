// The console's dialog kits without the toolkit: the geometry operations of the extended
// property sheet (grow, shrink, align, move the tab control, the active page and the standard
// buttons), the general sheet's switching between dynamic control sets, a set of controls that
// keeps its texts while hidden, and the owner slot of a modeless window that clears itself when
// the window goes. The wx forms apply the results to their windows.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct KitRect {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int width() const { return x2 - x1; }
    int height() const { return y2 - y1; }
    void offset(int dx, int dy) {
        x1 += dx;
        x2 += dx;
        y1 += dy;
        y2 += dy;
    }
    void inflate(int dx, int dy) {
        x1 -= dx;
        x2 += dx;
        y1 -= dy;
        y2 += dy;
    }
    bool operator==(const KitRect&) const = default;
};

enum SheetAlign { ALIGN_TOPRIGHT = 0x10, ALIGN_BOTTOMLEFT = 0x20, ALIGN_BOTTOMRIGHT = 0x40 };
enum SheetMove { MOVE_TABS = 1, MOVE_PAGE = 2, MOVE_BUTTONS = 4 };
constexpr int ID_APPLY_NOW = 12321;

// Where the sheet's parts are: the sheet in its parent's coordinates, the rest in the sheet's.
struct SheetLayout {
    KitRect sheet, parent, tabs, page, pageRect;
    std::map<int, KitRect> buttons;  // IDOK 1, IDCANCEL 2, ID_APPLY_NOW

    // TOPRIGHT: x doubled, y 0; BOTTOMLEFT: x 0, y doubled; BOTTOMRIGHT: both doubled; else 0.
    static void alignmentOffset(int& x, int& y, int flags);
    // Grows the sheet on every side, moves the parts the flags name by the alignment offset,
    // centres the sheet on its parent.
    void growSheet(int dx, int dy, int flags);
    void shrinkSheet(int dx, int dy);
    void moveTabControl(int dx, int dy) { tabs.offset(dx, dy); }
    void growTabControl(int dx, int dy) { tabs.inflate(dx, dy); }
    // The active page's place becomes the page rectangle, moved.
    void moveActivePage(int dx, int dy);
    void moveButton(int id, int dx, int dy);
    void moveStandardButtons(int dx, int dy);
    // The tab control scaled from the old font's size to the new one's.
    void scaleTabControl(int oldWidth, int oldHeight, int newWidth, int newHeight);

private:
    void centreOnParent();
};

// One control of a dynamic set, as the toolkit shows it.
class KitControl {
public:
    virtual ~KitControl() = default;
    virtual std::string text() const = 0;
    virtual void setText(const std::string& text) = 0;
    virtual void setShown(bool shown) = 0;  // shown and enabled, or hidden and disabled
};

// A set of controls made at run time from a template and shown or hidden as one. Hiding keeps
// each control's text (also what the operator typed) and empties it; showing puts it back.
class DynamicControlSet {
public:
    using Maker = std::function<std::vector<std::unique_ptr<KitControl>>()>;
    explicit DynamicControlSet(Maker maker) : maker_(std::move(maker)) {}

    // Makes the controls on first use; false when none could be made.
    bool showDialog(bool show);
    void showControls(bool show);
    bool isShown() const { return shown_; }
    bool created() const { return created_; }
    const std::vector<std::unique_ptr<KitControl>>& controls() const { return controls_; }

private:
    Maker maker_;
    std::vector<std::unique_ptr<KitControl>> controls_;
    std::vector<std::string> saved_;
    bool created_ = false;
    bool shown_ = false;
};

// The general sheet's (and the dynamic page's) sets, one shown at a time, by id.
class DynamicSetSwitcher {
public:
    // A second set under one id replaces the first.
    void add(int id, std::unique_ptr<DynamicControlSet> set);
    // The set of that id is shown and the one shown before hidden first; the shown id again
    // changes nothing. False for an id without a set.
    bool showNew(int id);
    // Shows or hides the set of that id; showing a shown set does nothing.
    bool show(int id, bool show);
    int current() const { return current_; }
    DynamicControlSet* set(int id);

private:
    std::map<int, std::unique_ptr<DynamicControlSet>> sets_;
    int current_ = -1;
};

// The owner's pointer to a modeless window: the window clears it as it goes, so the owner can
// tell whether the window is still open.
template <class T>
class OwnerSlot {
public:
    OwnerSlot(T* self, T** slot) : self_(self), slot_(slot) {
        if (slot_) *slot_ = self_;
    }
    ~OwnerSlot() {
        if (slot_ && *slot_ == self_) *slot_ = nullptr;
    }
    OwnerSlot(const OwnerSlot&) = delete;
    OwnerSlot& operator=(const OwnerSlot&) = delete;

private:
    T* self_;
    T** slot_;
};
