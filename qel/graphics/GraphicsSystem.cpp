/*
 * Carries window input to widgets and collects what must be laid out and redrawn for the next
 * frame. Mouse events go to this system's own widgets, while key events go to the hot-key set and
 * focus widget of the current system, which may be a different one. Widgets enter queues through
 * queueRedraw and queueRelayout, and updateWidgets later empties both, layout before drawing,
 * while addDirtyRect grows a single rectangle of changed pixels. A widget about to be destroyed
 * has to go through forgetWidget, because the queues, the running pass and several fields hold
 * pointers to it.
 */
#include "qel/graphics/GraphicsSystem.h"

#include <algorithm>
#include <vector>

#include "platform/ui/HostWindow.h"
#include "qel/graphics/Consistency.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_GraphicsSystem.h"
#include "qel/graphics/QEL_Font.h"
#include "qel/graphics/QEL_HotKeySet.h"
#include "qel/graphics/QEL_LineEdit.h"
#include "qel/graphics/QEL_Shape.h"
#include "qel/graphics/QEL_Widget.h"

namespace {
constexpr int KEY_SHIFT = 16, KEY_CONTROL = 17, KEY_ALT = 18;
constexpr int MSG_KEYDOWN = 256, MSG_KEYUP = 257, MSG_CHAR = 258;
// Widget setValue codes for the position.
constexpr int ATTR_X = 3, ATTR_Y = 4;
}  // namespace

GraphicsSystem::GraphicsSystem(const char* configFile) : options_(configFile) {
    graphicsLog();
}

GraphicsSystem::~GraphicsSystem() = default;

const char* GraphicsSystem::getStringTableName() const {
    return options_.stringTable.empty() ? nullptr : options_.stringTable.c_str();
}

// A system without a window of its own asks the main view's window; with neither, the key counts
// as up.
bool GraphicsSystem::keyHeld(int virtualKey) const {
    HostWindow* w = window_;
    if (!w) {
        GraphicsSystem* main = graphicsSystemFor(0);
        w = main ? main->window_ : nullptr;
    }
    return w && w->isKeyDown(virtualKey);
}

bool GraphicsSystem::isShiftDown() const {
    return keyHeld(KEY_SHIFT);
}
bool GraphicsSystem::isControlDown() const {
    return keyHeld(KEY_CONTROL);
}
bool GraphicsSystem::isAltDown() const {
    return keyHeld(KEY_ALT);
}

namespace {
// The hot-key set and focus widget always come from the current system.
GraphicsSystem& routingSystem(GraphicsSystem& self) {
    GraphicsSystem* cur = currentGraphicsSystem();
    return cur ? *cur : self;
}
}  // namespace

// Hot keys get the key first, and the focus widget sees it only when they do not take it.
void GraphicsSystem::keyDown(int key, int flags) {
    if (key == KEY_SHIFT) {
        // Repeats of a held Shift end here; repeats of Control and Alt are passed on.
        if (shiftDown_) return;
        shiftDown_ = 1;
    } else if (key == KEY_CONTROL) {
        ctrlDown_ = 1;
    } else if (key == KEY_ALT) {
        altDown_ = 1;
    }
    GraphicsSystem& cur = routingSystem(*this);
    if (QEL_HotKeySet* keys = cur.getHotKeySet())
        if (keys->handleKey(MSG_KEYDOWN, key, flags)) return;
    if (QEL_Widget* focus = cur.getFocusWidget()) focus->keyEvent(MSG_KEYDOWN, key, flags);
}

// Releases go to the hot keys alone; the focus widget is not told.
void GraphicsSystem::keyUp(int key, int flags) {
    if (key == KEY_SHIFT) shiftDown_ = 0;
    if (key == KEY_CONTROL) ctrlDown_ = 0;
    if (key == KEY_ALT) altDown_ = 0;
    if (QEL_HotKeySet* keys = routingSystem(*this).getHotKeySet()) keys->handleKey(MSG_KEYUP, key, flags);
}

void GraphicsSystem::charInput(int key, int flags) {
    GraphicsSystem& cur = routingSystem(*this);
    QEL_Widget* focus = cur.getFocusWidget();
    // Text typed into a line edit comes before the hot keys, so a letter that is also a hot key
    // can be typed. With Alt or Control held the hot keys have first choice again.
    if (focus && dynamic_cast<QEL_LineEdit*>(focus) && !isAltDown() && !isControlDown()) {
        focus->keyEvent(MSG_CHAR, key, flags);
        return;
    }
    QEL_HotKeySet* keys = cur.getHotKeySet();
    if (keys && keys->handleKey(MSG_CHAR, key, flags)) return;
    if (focus) focus->keyEvent(MSG_CHAR, key, flags);
}

void GraphicsSystem::leftButtonDown(int x, int y) {
    mouseX_ = x, mouseY_ = y;
    leftButton_ = 1;
    // The press position is kept because deliverRelease offers the release there as well.
    leftPressX_ = x, leftPressY_ = y;
    if (QEL_Widget* target = inputTarget()) target->leftButtonDown(x, y);
}

void GraphicsSystem::leftButtonUp(int x, int y) {
    leftButton_ = 0;
    deliverRelease(&QEL_Widget::leftButtonUp, x, y, leftPressX_, leftPressY_);
}

void GraphicsSystem::rightButtonDown(int x, int y) {
    mouseX_ = x, mouseY_ = y;
    rightButton_ = 1;
    rightPressX_ = x, rightPressY_ = y;
    if (QEL_Widget* target = inputTarget()) target->rightButtonDown(x, y);
}

void GraphicsSystem::rightButtonUp(int x, int y) {
    rightButton_ = 0;
    deliverRelease(&QEL_Widget::rightButtonUp, x, y, rightPressX_, rightPressY_);
    // A drag always ends at the right-button release.
    cursorShape_ = nullptr;
    frameDirty_ = 1;
}

// Offers one release at two points, the second only when the widget returns 0 for the first.
// Pressed at (10,10) and released at (50,60), it tries (10,10) and then (50,60); with
// releaseAtPointer_ set the order is reversed.
void GraphicsSystem::deliverRelease(int (QEL_Widget::*release)(int, int), int x, int y, int pressX,
                                    int pressY) {
    mouseX_ = x, mouseY_ = y;
    bool pointerFirst = releaseAtPointer_ != 0;
    // The setting lasts for one release and is used up even when there is no target.
    releaseAtPointer_ = 0;
    QEL_Widget* target = inputTarget();
    if (!target) return;
    int fx = pointerFirst ? x : pressX, fy = pointerFirst ? y : pressY;
    int sx = pointerFirst ? pressX : x, sy = pointerFirst ? pressY : y;
    if (!(target->*release)(fx, fy)) (target->*release)(sx, sy);
}

void GraphicsSystem::mouseMove(int x, int y) {
    mouseX_ = x, mouseY_ = y;
    QEL_Widget* target = inputTarget();
    if (!target) return;
    // The hover widget is tested for the pointer leaving it before the target handles the move.
    if (auto* hover = dynamic_cast<QEL_PrimitiveWidget*>(hoverWidget_)) hover->leaveTest(x, y);
    target->mouseMove(x, y);
    if (cursorShape_) frameDirty_ = 1;
}

void GraphicsSystem::mouseMoveRoot(int x, int y) {
    mouseX_ = x, mouseY_ = y;
    if (rootWidget_) rootWidget_->mouseMove(x, y);
}

// This toggles, so two calls before a release cancel each other.
void GraphicsSystem::setReleaseAtPointer() {
    releaseAtPointer_ = !releaseAtPointer_;
}

// Grows the one dirty rectangle to take in the given one. Right and bottom edges are inclusive: on
// a 640 by 480 surface, (600,-10) to (700,20) added to an empty rectangle leaves (600,0) to
// (639,20).
void GraphicsSystem::addDirtyRect(int x1, int y1, int x2, int y2) {
    // Edges drawn right to left or bottom to top come in swapped.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // A rectangle wholly off the surface must not stretch the union, so it is dropped before the
    // merge.
    if (x1 >= renderWidth_ || y1 >= renderHeight_ || x2 < 0 || y2 < 0) return;
    if (dirtyValid_) {
        dirtyRect_.left = std::min(dirtyRect_.left, x1);
        dirtyRect_.right = std::max(dirtyRect_.right, x2);
        dirtyRect_.top = std::min(dirtyRect_.top, y1);
        dirtyRect_.bottom = std::max(dirtyRect_.bottom, y2);
    } else {
        dirtyRect_.left = x1, dirtyRect_.right = x2, dirtyRect_.top = y1, dirtyRect_.bottom = y2;
        dirtyValid_ = 1;
    }
    dirtyRect_.left = std::max(dirtyRect_.left, 0);
    dirtyRect_.top = std::max(dirtyRect_.top, 0);
    dirtyRect_.right = std::min(dirtyRect_.right, renderWidth_ - 1);
    dirtyRect_.bottom = std::min(dirtyRect_.bottom, renderHeight_ - 1);
}

void GraphicsSystem::invalidateAll() {
    dirtyRect_.left = 0, dirtyRect_.top = 0;
    dirtyRect_.right = renderWidth_ - 1, dirtyRect_.bottom = renderHeight_ - 1;
    dirtyValid_ = 1;
}

bool GraphicsSystem::isWidget(const QEL_Widget* object) {
    return object && (dynamic_cast<const QEL_PrimitiveWidget*>(object) ||
                      dynamic_cast<const QEL_ManagerWidget*>(object));
}

void GraphicsSystem::queueRedraw(QEL_Widget* w) {
    if (!isWidget(w)) consistencyFailure("queueRedraw of an object that is not a widget");
    int x, y;
    w->getPosition(x, y);
    // Less one because the edges are inclusive: a widget at x 10 with width 20 covers 10 to 29.
    addDirtyRect(x, y, x + w->getWidth() - 1, y + w->getHeight() - 1);
    redrawQueue_.addHead(w);
}

void GraphicsSystem::queueRelayout(QEL_Widget* w) {
    if (!isWidget(w)) consistencyFailure("queueRelayout of an object that is not a widget");
    relayoutQueue_.addHead(w);
}

// Call this before the widget's memory goes. The loops remove repeated entries too, and a running
// pass has its entry set to null rather than erased, so the iteration in updateWidgets stays
// valid.
void GraphicsSystem::forgetWidget(QEL_Widget* w) {
    while (redrawQueue_.findNode(w)) redrawQueue_.remove(w);
    while (relayoutQueue_.findNode(w)) relayoutQueue_.remove(w);
    // A widget destroyed during a pass is not visited, and no pointer to it is kept.
    if (passInProgress_)
        std::replace(passInProgress_->begin(), passInProgress_->end(), w, static_cast<QEL_Widget*>(nullptr));
    if (hoverWidget_ == w) hoverWidget_ = nullptr;
    if (focusWidget_ == w) focusWidget_ = nullptr;
    if (modalWidget_ == w) modalWidget_ = nullptr;
    if (rootWidget_ == w) rootWidget_ = nullptr;
}

bool GraphicsSystem::isQueuedForRedraw(const QEL_Widget* w) const {
    return redrawQueue_.findNode(w) != nullptr;
}

namespace {
// The queue's widgets, head first, and the queue emptied: what is asked for while the pass
// runs waits for the next frame instead of being dropped with its queued bit still set.
std::vector<QEL_Widget*> takeQueue(PtrList& queue) {
    std::vector<QEL_Widget*> widgets;
    for (PtrListItem* n = queue.first(); n; n = n->next())
        widgets.push_back(static_cast<QEL_Widget*>(n->getPointer()));
    queue.clear();
    return widgets;
}
}  // namespace

// Draws a widget queued on its own inside the areas its ancestors hold their children in (a
// scroll window's view), as the ancestors' own drawing would.
void GraphicsSystem::drawClippedToAncestors(QEL_Widget* w) {
    // The clip rectangle is saved once, before the first ancestor narrows it, and each further
    // ancestor narrows it more. With no clipping ancestor it is neither read nor restored.
    int saved[4] = {}, left, top, right, bottom;
    bool clipped = false;
    for (const QEL_Widget* p = w->getParent(); p; p = p->getParent()) {
        if (!p->childClipRect(left, top, right, bottom)) continue;
        if (!clipped) getClipRect(saved[0], saved[1], saved[2], saved[3]);
        clipped = true;
        intersectClipRect(left, top, right, bottom);
    }
    w->draw();
    if (clipped) setClipRect(saved[0], saved[1], saved[2], saved[3]);
}

// Runs one pass over both queues and tells whether either held anything at the start.
bool GraphicsSystem::updateWidgets() {
    bool hadWork = !relayoutQueue_.isEmpty() || !redrawQueue_.isEmpty();
    std::vector<QEL_Widget*> pass = takeQueue(relayoutQueue_);
    passInProgress_ = &pass;
    for (QEL_Widget* w : pass)
        if (w && w->hasState(WIDGET_RELAYOUT_QUEUED)) w->relayout();
    // Taken only after the layouts have run, so redraws they ask for are drawn in this same pass.
    // The vector is reused, which keeps passInProgress_ pointing at the list being walked.
    pass = takeQueue(redrawQueue_);
    bool redrawModal = false;
    for (QEL_Widget* w : pass) {
        if (!w || !w->hasState(WIDGET_REDRAW_QUEUED)) continue;
        // Cleared before drawing, so the check after it can catch a draw that marks its own widget
        // again.
        w->clearStateBits(WIDGET_REDRAW_QUEUED);
        QEL_Widget* top = w->getTopWidget();
        // Widgets outside the root and modal trees are dropped with their bit already cleared, so
        // they can be queued again later.
        if (top != rootWidget_ && top != modalWidget_) continue;
        if (modalWidget_) {
            // Drawing in the root tree may paint over the modal widget, so it is drawn again at
            // the end. If the modal widget itself comes later in the pass, that draw is enough and
            // the mark is cleared.
            if (top == rootWidget_) redrawModal = true;
            if (w == modalWidget_) redrawModal = false;
        }
        drawClippedToAncestors(w);
        if (w->hasState(WIDGET_REDRAW_QUEUED))
            consistencyFailure("widget still marked for redraw after drawing");
    }
    passInProgress_ = nullptr;
    // The field is read again here because a widget destroyed during the pass may have been the
    // modal one.
    if (modalWidget_ && redrawModal) modalWidget_->draw();
    return hadWork;
}

// Null closes the modal widget. Passing the widget that is already modal returns at once, so it is
// not moved to the new x and y.
void GraphicsSystem::setModalWidget(QEL_Widget* w, int x, int y) {
    if (w == modalWidget_) return;
    if (!w) {
        if (rootWidget_) rootWidget_->requestRedraw();
    } else if (!modalWidget_) {
        w->requestRedraw();
    } else {
        // Replacing one modal widget by another redraws the root tree too, to cover the area the
        // old one leaves.
        if (rootWidget_) rootWidget_->requestRedraw();
        w->requestRedraw();
    }
    modalWidget_ = w;
    if (w) {
        w->setValue(ATTR_X, x);
        w->setValue(ATTR_Y, y);
        if (auto* manager = dynamic_cast<QEL_ManagerWidget*>(w)) manager->doLayout();
        // Asked for again now that the position and layout are final.
        w->requestRedraw();
    }
    // The old focus may lie outside the new modal tree, so keys reach only the hot keys until a
    // focus is set again.
    focusWidget_ = nullptr;
    frameDirty_ = 1;
}

void GraphicsSystem::showPopupText(const PopupText& record) {
    // A record without text takes the popup away, so the whole surface is marked to restore what
    // lay beneath.
    if (!record.text) invalidateAll();
    popup_ = record;
    // The buffer is 5 larger each way than the popup: 100 by 20 reserves 105 by 25.
    if (record.text) reserveCursorBuffer(record.width + 5, record.height + 5);
    frameDirty_ = 1;
}

void GraphicsSystem::setFont(QEL_Font* font) {
    if (font) font->select();
    font_ = font;
}

// Centres on the parent, or on the desktop without one. A 640 by 480 window over an 800 by 600
// parent at (100,50) has offsets 80 and 60 and moves to (180,110).
void GraphicsSystem::centreWindow(HostWindow* parent, bool repaint) {
    if (!window_) return;
    int pw, ph, px = 0, py = 0;
    if (parent) {
        parent->clientSize(pw, ph);
        parent->position(px, py);
    } else {
        desktopSize(pw, ph);
    }
    int w, h;
    window_->clientSize(w, h);
    int ox = (pw - w) / 2, oy = (ph - h) / 2;
    // Being too large in one direction is enough to leave the parent and centre on the desktop in
    // both.
    if (ox < 0 || oy < 0) {
        if (parent) {
            int sw, sh;
            desktopSize(sw, sh);
            ox = (sw - w) / 2, oy = (sh - h) / 2;
        }
        // Clamped at 0 so that the top left corner stays on the desktop when the window is larger
        // than it.
        window_->move(std::max(ox, 0), std::max(oy, 0), w, h, repaint);
    } else {
        window_->move(px + ox, py + oy, w, h, repaint);
    }
}

void GraphicsSystem::pumpMessages() {
    if (window_) window_->pumpMessages();
}

void GraphicsSystem::createOwnWindow() {
    const char* title = className_ ? className_ : "";
    // ownWindow_ holds the window and window_ merely points at it; both are null when creation
    // fails.
    ownWindow_ = createHostWindow(title, windowWidth_, windowHeight_);
    window_ = ownWindow_.get();
    if (!window_) return;
    // The host sizes the client area itself, so no frame correction is needed.
    centreWindow(nullptr, false);
}

void GraphicsSystem::destroyWindow() {
    if (!window_) return;
    // Only a window made by createOwnWindow is destroyed; one that came from elsewhere is just let
    // go.
    if (window_ == ownWindow_.get()) ownWindow_.reset();
    window_ = nullptr;
}
