/*
 * Drives a scrolling window onto a tiled map. Notifications from the map or the followed sprite
 * reach update(), which queues a time request; its callback() asks the area for a redraw, and
 * draw() then follows the sprite, has the map paint itself inside a clip rectangle and lays the
 * texts on top. Mouse events arrive through free functions that find the view from the widget, and
 * are turned into map coordinates before a client callback gets them. Area and map can be set in
 * either order: the scroll limits are worked out once both are there.
 */
#include "qel/graphics/map/QEL_MapView.h"

#include <algorithm>

#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_GraphicsSystem.h"
#include "qel/graphics/QEL_AnimatedShape.h"
#include "qel/graphics/QEL_Font.h"
#include "qel/graphics/map/QEL_BaseSprite.h"
#include "qel/graphics/map/QEL_TiledMap.h"
#include "qel/graphics/widgets/WidgetCodes.h"

namespace {
// The right-button drag: one view at a time uses it.
int dragX = -1, dragY = -1;

// Both casts are checked at run time, so a widget that is no drawing area, or an area with no view
// or another kind of view, gives null and the handlers below drop the event.
QEL_MapView* viewOf(QEL_Widget* w) {
    auto* area = dynamic_cast<QEL_DrawingArea*>(w);
    return area ? dynamic_cast<QEL_MapView*>(area->getView()) : nullptr;
}

void motionForwarder(QEL_Widget* w, int x, int y) {
    if (QEL_MapView* v = viewOf(w)) v->forwardMouse(ATTR_MOTION_CALLBACK, x, y);
}
void leftDownForwarder(QEL_Widget* w, int x, int y) {
    if (QEL_MapView* v = viewOf(w)) v->forwardMouse(ATTR_LEFT_DOWN_CALLBACK, x, y);
}
void leftUpForwarder(QEL_Widget* w, int x, int y) {
    if (QEL_MapView* v = viewOf(w)) v->forwardMouse(ATTR_LEFT_UP_CALLBACK, x, y);
}
void rightDownForwarder(QEL_Widget* w, int x, int y) {
    if (QEL_MapView* v = viewOf(w)) v->forwardMouse(ATTR_RIGHT_DOWN_CALLBACK, x, y);
}
void dragPressHandler(QEL_Widget* w, int x, int y) {
    if (QEL_MapView* v = viewOf(w)) v->dragPress(x, y);
}
void dragMotionHandler(QEL_Widget* w, int x, int y) {
    if (QEL_MapView* v = viewOf(w)) v->dragMotion(x, y);
}
void dragReleaseHandler(QEL_Widget* w, int, int) {
    if (QEL_MapView* v = viewOf(w)) v->dragRelease();
}

// System 0 is asked for only while the graphics library is up, so a view can be built before that.
MGL_GraphicsSystem* mainSystem() {
    return isGraphicsLibraryUp() ? graphicsSystemFor(0) : nullptr;
}

// The text drawn in black, then in its colour one pixel up and left.
void shadowedText(GraphicsSystem& gs, int x, int y, const QEL_String& text, const QEL_Color& color) {
    // static_cast makes no check: this relies on the current system being an MGL_GraphicsSystem.
    auto& mgl = static_cast<MGL_GraphicsSystem&>(gs);
    if (const MGL_Color* black = mgl.getBlack()) gs.setColor(*black);
    gs.drawText(x, y, text);
    gs.setColor(color);
    gs.drawText(x - 1, y - 1, text);
}
}  // namespace

void QEL_MapView::resetDrag() {
    dragX = dragY = -1;
}

QEL_MapView::QEL_MapView() {
    // Without a white to start with, hasTextColor_ stays false and showText() refuses texts until
    // the owner sets a colour.
    if (MGL_GraphicsSystem* gs = mainSystem())
        if (const MGL_Color* white = gs->getWhite()) setTextColor(*white);
}

QEL_MapView::~QEL_MapView() {
    // The queued request carries a pointer to this view, so it must not fire after the view is
    // gone.
    redraw_.cancel();
    // Another view may have taken the area over by now; its link must stay.
    if (area_ && area_->getView() == this) area_->attachView(nullptr);
}

QEL_Widget* QEL_MapView::getDrawingAreaWidget() const {
    return area_;
}

// An area under some other top widget counts as hidden: changes then queue no redraw and draw()
// paints no map.
bool QEL_MapView::areaIsShown() const {
    GraphicsSystem* gs = currentGraphicsSystem();
    return area_ && gs && area_->getTopWidget() == gs->getRootWidget();
}

void QEL_MapView::update(QEL_Subject* subject) {
    (void)subject;
    if (areaIsShown() && !redraw_.isQueued()) redraw_.schedule(QEL_Time::delay(0), this, 0);
}

void QEL_MapView::callback(int code) {
    (void)code;
    requestRedraw();
}

void QEL_MapView::requestRedraw() {
    if (area_) area_->requestRedraw();
}

void QEL_MapView::subjectGone(QEL_Subject* subject) {
    if (map_ && subject == map_) {
        // The map is going: forget it without touching it further.
        QEL_Observer::detach(map_);
        map_ = nullptr;
        updateScrollLimits();
        scrollX_ = scrollY_ = 0;
        return;
    }
    if (followed_ && subject == followed_) {
        // The scroll position stays as it is, so the picture does not jump when the followed
        // sprite goes.
        following_ = 0;
        followed_ = nullptr;
        return;
    }
    // Compares addresses without calling the dying shape. A subject that is not in the list
    // changes nothing.
    animations_.erase(std::remove(animations_.begin(), animations_.end(), subject), animations_.end());
}

void QEL_MapView::setMap(QEL_TiledMap* map) {
    // Setting the same map again keeps the scroll position; another map starts at 0, 0.
    if (map == map_) return;
    if (map_) QEL_Observer::detach(map_);
    map_ = map;
    updateScrollLimits();
    scrollX_ = scrollY_ = 0;
    if (map_) {
        map_->computeVisibleRange(this);
        QEL_Observer::attach(map_);
    }
}

void QEL_MapView::setDrawingArea(QEL_DrawingArea* area) {
    // The old area must stop pointing here, unless it is being set again or already shows another
    // view.
    if (area_ && area_ != area && area_->getView() == this) area_->attachView(nullptr);
    area_ = area;
    if (area_) area_->attachView(this);
    updateScrollLimits();
    if (map_) map_->computeVisibleRange(this);
}

void QEL_MapView::setZoom(int x, int y) {
    zoomX_ = x;
    zoomY_ = y;
    updateScrollLimits();
}

void QEL_MapView::updateScrollLimits() {
    if (!area_ || !map_) return;
    // The zoom turns the area's size into map pixels: 640 pixels at zoom 200 show 640 * 100 / 200
    // = 320 of them, so a map 1000 wide scrolls to 680 at most. A map smaller than the area gives
    // 0.
    maxScrollX_ = std::max(0, map_->pixelWidthCoarse() - area_->getWidth() * 100 / getZoomX());
    maxScrollY_ = std::max(0, map_->pixelHeightCoarse() - area_->getHeight() * 100 / getZoomY());
}

void QEL_MapView::scrollBy(int dx, int dy) {
    // Stops at the map's edges: from 650 with dx 50 and a limit of 680 the result is 680, not 700.
    scrollX_ = std::clamp(scrollX_ + dx, 0, std::max(maxScrollX_, 0));
    scrollY_ = std::clamp(scrollY_ + dy, 0, std::max(maxScrollY_, 0));
    if (map_) map_->computeVisibleRange(this);
}

void QEL_MapView::followScroll() {
    // Scrolls by the difference to the wanted position: sprite at 500, offset 300 and scroll 150
    // give a move of 50, to 200. Near an edge scrollBy() cuts the move short and the sprite leaves
    // its fixed place.
    if (following_ && followed_)
        scrollBy(followed_->getX() - followX_ - scrollX_, followed_->getY() - followY_ - scrollY_);
}

void QEL_MapView::followSprite(QEL_BaseSprite* sprite, int offsetX, int offsetY) {
    following_ = sprite != nullptr;
    // The same sprite again just gets new offsets; its observer link is left alone. Null detaches
    // the old sprite and ends the following.
    if (sprite != followed_) {
        if (followed_) QEL_Observer::detach(followed_);
        followed_ = sprite;
        if (followed_) QEL_Observer::attach(followed_);
    }
    followX_ = offsetX;
    followY_ = offsetY;
    if (following_) {
        followScroll();
        requestRedraw();
    }
}

void QEL_MapView::recentre() {
    if (!following_ || !followed_ || !area_ || !map_) return;
    followX_ = area_->getWidth() / 2 - map_->getTileWidth() / 2;
    followY_ = area_->getHeight() / 2 - followed_->getHeight() / 2;
    followScroll();
}

void QEL_MapView::showText(const QEL_String& text, int corner, int offsetX, int offsetY) {
    // A refused call leaves an earlier text showing. An accepted one asks for no redraw, so the
    // text appears with the next draw().
    if (text.length() == 0 || !textFont_ || !hasTextColor_) return;
    text_ = text;
    textCorner_ = corner;
    textX_ = offsetX;
    textY_ = offsetY;
    textVisible_ = 1;
}

void QEL_MapView::hideText() {
    if (!textVisible_) return;
    textVisible_ = 0;
    requestRedraw();
}

void QEL_MapView::showTextLines(const QEL_String& line1, const QEL_String& line2, const QEL_String& line3,
                                int value, int x, int y) {
    // Only the first line is required; the other two may be empty. The value is kept for
    // getTextBlockValue() and is not drawn.
    if (line1.length() == 0 || !blockFont_ || !hasBlockColor_) return;
    lines_[0] = line1, lines_[1] = line2, lines_[2] = line3;
    blockValue_ = value;
    blockX_ = x, blockY_ = y;
    blockVisible_ = 1;
}

void QEL_MapView::hideTextLines() {
    if (!blockVisible_) return;
    blockVisible_ = 0;
    requestRedraw();
}

void QEL_MapView::setMouseMoveCallback(MouseCallback f) {
    mouseMove_ = f;
    // While drag scrolling is on, dragMotion() needs the motion event and passes it on to
    // mouseMove_ itself; putting the plain forwarder here would stop the drag.
    if (area_ && !dragScroll_) area_->setCallback(ATTR_MOTION_CALLBACK, motionForwarder);
}

void QEL_MapView::setLeftDownCallback(MouseCallback f) {
    leftDown_ = f;
    if (area_) area_->setCallback(ATTR_LEFT_DOWN_CALLBACK, leftDownForwarder);
}

void QEL_MapView::setLeftUpCallback(MouseCallback f) {
    leftUp_ = f;
    if (area_) area_->setCallback(ATTR_LEFT_UP_CALLBACK, leftUpForwarder);
}

void QEL_MapView::setRightDownCallback(MouseCallback f) {
    rightDown_ = f;
    if (area_) area_->setCallback(ATTR_RIGHT_DOWN_CALLBACK, rightDownForwarder);
}

void QEL_MapView::setDragScroll(int on) {
    // Brought to 0 or 1 first, so that 2 after 1 counts as no change.
    on = on ? 1 : 0;
    if (on == dragScroll_) return;
    dragScroll_ = on;
    if (!area_) return;
    if (on) {
        area_->setCallback(ATTR_MOTION_CALLBACK, dragMotionHandler);
        area_->setCallback(ATTR_RIGHT_DOWN_CALLBACK, dragPressHandler);
        area_->setCallback(ATTR_RIGHT_UP_CALLBACK, dragReleaseHandler);
    } else {
        area_->setCallback(ATTR_MOTION_CALLBACK, mouseMove_ ? motionForwarder : nullptr);
        area_->setCallback(ATTR_RIGHT_DOWN_CALLBACK, nullptr);
        area_->setCallback(ATTR_RIGHT_UP_CALLBACK, nullptr);
    }
}

void QEL_MapView::toMap(int px, int py, int& mx, int& my) const {
    int ax = 0, ay = 0;
    if (area_) area_->getPosition(ax, ay);
    // With the area at 100, zoom 200 and scroll 50, a pointer at 300 is at (300 - 100) * 100 / 200
    // + 50 = 150 on the map.
    mx = (px - ax) * 100 / getZoomX() + scrollX_;
    my = (py - ay) * 100 / getZoomY() + scrollY_;
}

void QEL_MapView::forwardMouse(int code, int px, int py) {
    MouseCallback f = code == ATTR_MOTION_CALLBACK       ? mouseMove_
                      : code == ATTR_LEFT_DOWN_CALLBACK  ? leftDown_
                      : code == ATTR_LEFT_UP_CALLBACK    ? leftUp_
                      : code == ATTR_RIGHT_DOWN_CALLBACK ? rightDown_
                                                         : nullptr;
    if (!f) return;
    int mx = 0, my = 0;
    toMap(px, py, mx, my);
    f(mx, my);
}

void QEL_MapView::dragPress(int px, int py) {
    dragX = px;
    dragY = py;
}

void QEL_MapView::dragMotion(int px, int py) {
    GraphicsSystem* gs = currentGraphicsSystem();
    if (dragX != -1) {
        // The button itself is checked, so if its release was not reported here, the next motion
        // ends the drag.
        if (gs && gs->isRightButtonDown()) {
            // The map moves along with the pointer: from 300 to 280 at zoom 200 scrolls (300 -
            // 280) * 100 / 200 = 10 map pixels to the right.
            scrollBy((dragX - px) * 100 / getZoomX(), (dragY - py) * 100 / getZoomY());
            dragX = px;
            dragY = py;
            // Comes after the scroll, so the client gets coordinates that fit the new position.
            forwardMouse(ATTR_MOTION_CALLBACK, px, py);
            requestRedraw();
            return;
        }
        dragX = dragY = -1;
    }
    forwardMouse(ATTR_MOTION_CALLBACK, px, py);
}

void QEL_MapView::dragRelease() {
    dragX = dragY = -1;
}

void QEL_MapView::mapToScreen(int x, int y, int& sx, int& sy) const {
    int ax = 0, ay = 0;
    if (area_) area_->getPosition(ax, ay);
    sx = ax + x - scrollX_;
    sy = ay + y - scrollY_;
}

void QEL_MapView::animationDrawn(QEL_AnimatedShape* shape) {
    if (!shape) return;
    if (!animationsHeld_) shape->start(0);
    // A shape used on many tiles is reported many times in one draw; it must be listed once.
    if (!isWatching(shape)) {
        QEL_Observer::attach(shape);
        animations_.push_back(shape);
    }
}

void QEL_MapView::draw() {
    if (!area_) return;
    GraphicsSystem* gs = currentGraphicsSystem();
    if (!gs) return;
    int ax = 0, ay = 0;
    area_->getPosition(ax, ay);
    int aw = area_->getWidth(), ah = area_->getHeight();
    auto& mgl = static_cast<MGL_GraphicsSystem&>(*gs);
    if (!map_) {
        if (const MGL_Color* black = mgl.getBlack()) gs->setColor(*black);
        // The far corner is the last pixel inside: an area at 100 and 640 wide is filled from 100
        // to 739.
        gs->fillRect(ax, ay, ax + aw - 1, ay + ah - 1);
        return;
    }
    if (!areaIsShown()) return;
    // Must come before the map is drawn, as it changes the scroll position passed to it.
    if (following_) followScroll();
    // Animations not drawn this time stop; the others are watched again as the map draws them.
    std::vector<QEL_AnimatedShape*> previous;
    // Leaves animations_ empty, so that animationDrawn() can build the new list while the map
    // draws.
    previous.swap(animations_);
    std::vector<QEL_AnimatedShape*> orphans;
    for (QEL_AnimatedShape* a : previous) {
        QEL_Observer::detach(a);
        // A shape that others still observe must keep running, so it is no candidate for stopping.
        if (a->observerCount() == 0) orphans.push_back(a);
    }
    int left = 0, top = 0, right = 0, bottom = 0;
    // Kept so that it can be put back at the end; otherwise later drawing would be cut off at this
    // area.
    gs->getClipRect(left, top, right, bottom);
    gs->setClipRect(ax, ay, ax + aw, ay + ah);
    map_->draw(this, scrollX_, scrollY_, area_, getZoomX(), getZoomY());
    for (QEL_AnimatedShape* a : orphans)
        if (a->observerCount() == 0) a->stop();
    if (textVisible_ && textFont_ && hasTextColor_) {
        // Selected before measuring, because textWidth() and textHeight() are given no font.
        textFont_->select();
        int tw = gs->textWidth(text_), th = gs->textHeight(text_);
        bool right = textCorner_ == TOP_RIGHT || textCorner_ == BOTTOM_RIGHT;
        bool lower = textCorner_ == BOTTOM_RIGHT || textCorner_ == BOTTOM_LEFT;
        // Right corners count the offset from the right edge: area at 100 and 640 wide, offset 10
        // and a text 80 wide give x = 100 + 640 - 10 - 80 = 650.
        int x = right ? ax + aw - textX_ - tw : ax + textX_;
        int y = lower ? ay + ah - textY_ - th : ay + textY_;
        shadowedText(*gs, x, y, text_, textColor_);
    }
    if (blockVisible_ && blockFont_ && hasBlockColor_) {
        blockFont_->select();
        // The lines are 15 pixels apart whatever the font: blockY_ 20 puts them 20, 35 and 50
        // below the area's top.
        for (int i = 0; i < 3; ++i)
            shadowedText(*gs, ax + blockX_, ay + blockY_ + 15 * i, lines_[i], blockColor_);
    }
    gs->setClipRect(left, top, right, bottom);
    gs->setDirty();
    QEL_Widget* modal = gs->getModalWidget();
    // The map may just have painted over a modal window that belongs to another top widget, so
    // that window is drawn again on top.
    if (modal && modal != area_->getTopWidget()) modal->draw();
}
