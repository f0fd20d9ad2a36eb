/*
 * Scrolls by moving the child: its position relative to the window is the only record of the
 * scroll offset, and the thumbs are placed from it. computeBars() decides which bars show, the
 * view size and the arrow and thumb sizes, then calls computeThumbs(); drawing and hit tests read
 * these results. Arrow presses go through step(), which the repeat timer calls again, and thumb
 * drags through mouseMove(); both end in afterMove(). Presses that hit no bar go to the child.
 */
#include "qel/graphics/widgets/QEL_ScrollWindow.h"

#include <algorithm>

#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/GraphicsSystem.h"
#include "qel/graphics/QEL_Shape.h"
#include "qel/graphics/widgets/WidgetCodes.h"
#include "qel/graphics/widgets/WidgetDrawing.h"

namespace {
// The codes double as the repeat timer's code, so callback() can pass its argument straight to
// step(). Zero stays free for "no arrow hit".
enum StepCode { STEP_UP = 1, STEP_DOWN = -1, STEP_LEFT = 2, STEP_RIGHT = -2 };
}

QEL_ScrollWindow::~QEL_ScrollWindow() {
    // Set before the child is deleted, so that a removeChild() call during the deletion leaves
    // child_ alone.
    destroying_ = 1;
    repeat_.cancel();
    delete child_;
}

void QEL_ScrollWindow::setColor(int code, const QEL_Color& color) {
    if (code == ATTR_SCROLLBAR_COLOR)
        barColor_.setValue(color.getValue());
    else
        QEL_ManagerWidget::setColor(code, color);
}

void QEL_ScrollWindow::setValue(int code, int value) {
    switch (code) {
        case ATTR_WIDTH:
        case ATTR_HEIGHT:
            QEL_ManagerWidget::setValue(code, value);
            computeBars();
            return;
        case ATTR_TRANSPARENT:
            transparent_ = value;
            return;
        case ATTR_SCROLL_DISABLED:
            disabled_ = value;
            return;
        default:
            QEL_ManagerWidget::setValue(code, value);
    }
}

void QEL_ScrollWindow::setScrollBarShapes(int orientation, QEL_BaseShape* a, QEL_BaseShape* b,
                                          QEL_BaseShape* c, QEL_BaseShape* d) {
    if (disabled_) return;
    if (orientation == 1)
        vUp_ = a, vDown_ = b, vTrack_ = c, vThumb_ = d;
    else
        hLeft_ = a, hRight_ = b, hTrack_ = c, hThumb_ = d;
    computeBars();
    requestRedraw();
}

int QEL_ScrollWindow::scrollX() const {
    if (!child_) return 0;
    int cx, cy;
    child_->getPosition(cx, cy);
    return cx - x_;
}

int QEL_ScrollWindow::scrollY() const {
    if (!child_) return 0;
    int cx, cy;
    child_->getPosition(cx, cy);
    return cy - y_;
}

void QEL_ScrollWindow::computeBars() {
    if (disabled_) {
        // Nothing is computed, but the child still shows over the whole window.
        verticalShown_ = horizontalShown_ = 0;
        viewWidth_ = width_, viewHeight_ = height_;
        return;
    }
    // A bar is drawn by hand only when it has no thumb picture and lacks at least one of its arrow
    // and track pictures.
    horizontalDrawn_ = !(hLeft_ && hRight_ && hTrack_) && !hThumb_;
    verticalDrawn_ = !(vUp_ && vDown_ && vTrack_) && !vThumb_;
    if (child_) {
        int cw = child_->getWidth(), ch = child_->getHeight();
        horizontalShown_ = cw > width_;
        verticalShown_ = alwaysVertical_ || ch > height_;
        // Each bar takes room from the other, so these tests use the view size left by the
        // previous call. Take a 100 by 100 window with drawn bars, a previous view of 100 by 100
        // and a 120 by 90 child: this call shows only the horizontal bar and makes the view 85
        // high, and the next call adds the vertical bar.
        if (horizontalShown_) verticalShown_ = alwaysVertical_ || ch > viewHeight_;
        if (verticalShown_) horizontalShown_ = cw > viewWidth_;
    }
    viewWidth_ = verticalShown_ ? width_ - (vTrack_ ? vTrack_->getWidth() : BAR) : width_;
    viewHeight_ = horizontalShown_ ? height_ - (hTrack_ ? hTrack_->getHeight() : BAR) : height_;
    if (horizontalShown_) {
        hArrowWidth_ = hLeft_ ? hLeft_->getWidth() : BAR;
        hArrowHeight_ = hLeft_ ? hLeft_->getHeight() : BAR;
        hThumbWidth_ = hThumb_ ? hThumb_->getWidth() : BAR;
        if (hThumb_ && (!hLeft_ || !hRight_)) hArrowWidth_ = hArrowHeight_ = 0;
    } else {
        hArrowWidth_ = hArrowHeight_ = hThumbWidth_ = 0;
    }
    if (verticalShown_) {
        vArrowHeight_ = vUp_ ? vUp_->getHeight() : BAR;
        vArrowWidth_ = vUp_ ? vUp_->getWidth() : BAR;
        vThumbHeight_ = vThumb_ ? vThumb_->getHeight() : BAR;
        // With a thumb picture and no arrow pictures the arrows take no room, and the thumb
        // travels the whole view height.
        if (vThumb_ && !vUp_ && !vDown_) vArrowWidth_ = vArrowHeight_ = 0;
    } else {
        vArrowWidth_ = vArrowHeight_ = vThumbHeight_ = 0;
    }
    computeThumbs();
}

// Maps the scrolled part of the child onto the thumb's travel between the arrows. With a view of
// 200, arrows and thumb of 15 and a child of 400 scrolled by 100, the travel is 155 and the thumb
// lies at 15 + 155 * 100 / 200 = 92. A child that fits leaves the position at 0, which also keeps
// the divisor above zero.
void QEL_ScrollWindow::computeThumbs() {
    vThumbPos_ = hThumbPos_ = 0;
    if (!child_) return;
    int cw = child_->getWidth(), ch = child_->getHeight();
    if (ch > viewHeight_)
        vThumbPos_ = vArrowHeight_ +
                     (viewHeight_ - vThumbHeight_ - 2 * vArrowHeight_) * (-scrollY()) / (ch - viewHeight_);
    if (cw > viewWidth_)
        hThumbPos_ =
            hArrowWidth_ + (viewWidth_ - hThumbWidth_ - 2 * hArrowWidth_) * (-scrollX()) / (cw - viewWidth_);
}

void QEL_ScrollWindow::doLayout() {
    computeBars();
    if (child_) placeChild(child_, x_, y_);
    // The second pass starts from the view size the first one left, which can bring in the other
    // bar.
    computeBars();
    setRealized(true);
}

void QEL_ScrollWindow::insertChild(QEL_Widget* widget) {
    if (!widget) return;
    // The window owns the child from here on: the destructor deletes whatever child_ holds.
    child_ = widget;
    widget->setManaged(true);
}

void QEL_ScrollWindow::removeChild(QEL_Widget* widget) {
    if (!destroying_ && widget == child_) child_ = nullptr;
}

void QEL_ScrollWindow::replaceChild(QEL_Widget* oldWidget, QEL_Widget* newWidget) {
    if (!oldWidget || oldWidget != child_ || !newWidget) return;
    handOverChild(oldWidget, newWidget);
    requestRelayout();
    child_ = newWidget;
    doLayout();
}

void QEL_ScrollWindow::unmanageChildren() {
    if (child_) unmanageTree(child_);
}

// Must follow each scrolling move, because the thumbs are derived from the child's position. Which
// bars show depends on sizes alone, so computeBars() is not needed.
void QEL_ScrollWindow::afterMove() {
    computeThumbs();
    requestRedraw();
}

void QEL_ScrollWindow::step(int code) {
    if (!child_) {
        repeat_.cancel();
        return;
    }
    int cx, cy;
    child_->getPosition(cx, cy);
    int cw = child_->getWidth(), ch = child_->getHeight();
    int nx = cx, ny = cy;
    switch (code) {
        case STEP_UP:
            ny = std::min(cy + step_, y_);
            break;
        // A child that fits is never moved down or right.
        case STEP_DOWN:
            // The child's bottom edge stops at the view's. With y_ 0, a view of 100 and a child of
            // 250, the lowest top is -150, so a step from -148 lands there. The inner min() keeps
            // a child of 60 at 0, where its limit would be 40.
            ny = std::max(cy - step_, std::min(cy, y_ + viewHeight_ - ch));
            break;
        case STEP_LEFT:
            nx = std::min(cx + step_, x_);
            break;
        case STEP_RIGHT:
            nx = std::max(cx - step_, std::min(cx, x_ + viewWidth_ - cw));
            break;
        default:
            return;
    }
    // At the end of the travel nothing is redrawn, but the repeat runs on until the button is
    // released or the mouse leaves the arrows.
    if (nx == cx && ny == cy) return;
    child_->moveBy(nx - cx, ny - cy);
    afterMove();
}

bool QEL_ScrollWindow::onUp(int rx, int ry) const {
    return (verticalDrawn_ || vUp_) && verticalShown_ && rx >= viewWidth_ && ry < vArrowHeight_;
}
bool QEL_ScrollWindow::onDown(int rx, int ry) const {
    return (verticalDrawn_ || vDown_) && verticalShown_ && rx >= viewWidth_ &&
           viewHeight_ - vArrowHeight_ <= ry && ry <= viewHeight_;
}
bool QEL_ScrollWindow::onLeft(int rx, int ry) const {
    return (horizontalDrawn_ || hLeft_) && horizontalShown_ && rx <= hArrowWidth_ && ry >= viewHeight_;
}
bool QEL_ScrollWindow::onRight(int rx, int ry) const {
    return (horizontalDrawn_ || hRight_) && horizontalShown_ && ry >= viewHeight_ &&
           viewWidth_ - hArrowWidth_ <= rx && rx <= viewWidth_;
}

int QEL_ScrollWindow::leftButtonDown(int x, int y) {
    if (disabled_) return 0;
    vDragging_ = hDragging_ = 0;
    int rx = x - x_, ry = y - y_;
    int code = onUp(rx, ry)      ? STEP_UP
               : onDown(rx, ry)  ? STEP_DOWN
               : onLeft(rx, ry)  ? STEP_LEFT
               : onRight(rx, ry) ? STEP_RIGHT
                                 : 0;
    if (code) {
        step(code);
        // A transparent window paints no background, so the parent must repaint what the moved
        // child uncovered.
        if (transparent_) redrawParent();
        repeat_.schedule(QEL_Time::delay(REPEAT_MS), this, code);
        return 1;
    }
    if (vThumbPos_ <= ry && ry <= vThumbPos_ + vThumbHeight_ && rx >= viewWidth_) {
        vDragging_ = 1;
        // Remembers where in the thumb it was pressed, so that the thumb does not jump to the
        // pointer when the drag starts.
        vGrab_ = ry - vThumbPos_;
        return 1;
    }
    if (ry >= viewHeight_ && hThumbPos_ <= rx && rx <= hThumbPos_ + hThumbWidth_) {
        hDragging_ = 1;
        hGrab_ = rx - hThumbPos_;
        return 1;
    }
    return child_ && child_->contains(x, y) ? child_->leftButtonDown(x, y) : 0;
}

void QEL_ScrollWindow::callback(int code) {
    // Scheduled before step(), whose cancel() for a missing child must remove this entry too. In
    // the other order the timer would never end.
    repeat_.schedule(QEL_Time::delay(REPEAT_MS), this, code);
    step(code);
    if (transparent_) redrawParent();
}

int QEL_ScrollWindow::leftButtonUp(int x, int y) {
    if (disabled_) return 0;
    repeat_.cancel();
    vDragging_ = hDragging_ = 0;
    return child_ && child_->contains(x, y) ? child_->leftButtonUp(x, y) : 0;
}

int QEL_ScrollWindow::mouseMove(int x, int y) {
    if (disabled_) return 0;
    int rx = x - x_, ry = y - y_;
    // Leaving the arrows ends the repeat even with the button held, and returning does not restart
    // it.
    if (!onUp(rx, ry) && !onDown(rx, ry) && !onLeft(rx, ry) && !onRight(rx, ry)) repeat_.cancel();
    GraphicsSystem* gs = currentGraphicsSystem();
    if (gs && gs->isLeftButtonDown() && child_ && (vDragging_ || hDragging_)) {
        bool vertical = vDragging_ != 0;
        int view = vertical ? viewHeight_ : viewWidth_;
        int childSize = vertical ? child_->getHeight() : child_->getWidth();
        int arrow = vertical ? vArrowHeight_ : hArrowWidth_;
        int thumb = vertical ? vThumbHeight_ : hThumbWidth_;
        bool arrows = vertical ? (verticalDrawn_ || vUp_ || vDown_) : (horizontalDrawn_ || hLeft_ || hRight_);
        int t = (vertical ? ry - vGrab_ : rx - hGrab_);
        // The inner max() keeps the upper bound from falling below the lower one, as std::clamp
        // requires.
        t = arrows ? std::clamp(t, arrow, std::max(arrow, view - thumb - arrow))
                   : std::clamp(t, 0, std::max(0, view - thumb));
        int denominator = view - 2 * arrow - thumb;
        // A child that fits, or a thumb that fills its track, cannot be dragged.
        if (denominator > 0 && childSize > view) {
            // The inverse of computeThumbs(): with its numbers, a thumb at 92 gives (92 - 15) *
            // 200 / 155 = 99, one pixel off the 100 it came from because both divisions round
            // down. The moves below are the target position less the current one.
            int offset = (t - arrow) * (childSize - view) / denominator;
            if (vertical)
                child_->moveBy(0, y_ - offset - (y_ + scrollY()));
            else
                child_->moveBy(x_ - offset - (x_ + scrollX()), 0);
            afterMove();
            if (transparent_) redrawParent();
        }
    }
    return child_ && child_->contains(x, y) ? child_->mouseMove(x, y) : 0;
}

void QEL_ScrollWindow::drawDrawnHorizontal(GraphicsSystem& gs) {
    // L and T are the offsets of the bar's last pixels, so 15 pixels end at 14. The outline stops
    // at the view's edge when the vertical bar shows too, while the fill also covers the corner.
    int L = (verticalShown_ ? viewWidth_ : width_) - 1, T = BAR - 1;
    fillWith(barColor_, x_, y_ + viewHeight_ - 1, x_ + width_ - 1, y_ + height_ - 1);
    gs.setColor(foreground_);
    int bx = x_, by = y_ + viewHeight_;
    gs.drawLine(bx, by, bx + L, by);
    gs.drawLine(bx + L, by, bx + L, by + T);
    gs.drawLine(bx + L, by + T, bx, by + T);
    gs.drawLine(bx, by + T, bx, by);
    gs.drawLine(bx + T, by, bx + T, by + T);
    gs.drawLine(bx + L - T, by, bx + L - T, by + T);
    gs.fillTriangle(bx + 2, by + T / 2, bx + T - 2, by + 2, bx + T - 2, by + T - 2);
    gs.fillTriangle(bx + L - 2, by + T / 2, bx + L - T + 2, by + 2, bx + L - T + 2, by + T - 2);
    gs.fillRect(x_ + hThumbPos_, y_ + viewHeight_ + 1, x_ + hThumbPos_ + hThumbWidth_ - 1, y_ + height_ - 1);
}

void QEL_ScrollWindow::drawVertical(GraphicsSystem& gs) {
    if (!verticalDrawn_) {
        int px = x_ + viewWidth_, py = y_;
        // Stacks the pictures from the top, so their heights alone decide where the lower arrow
        // lands; a missing part takes no room.
        for (QEL_BaseShape* part : {vUp_, vTrack_, vDown_}) {
            if (!part) continue;
            part->draw(px, py);
            py += part->getHeight();
        }
        if (vThumb_) vThumb_->draw(x_ + viewWidth_ + thumbOffset_ + 1, y_ + vThumbPos_);
        return;
    }
    int L = (horizontalShown_ ? viewHeight_ : height_) - 1, T = BAR - 1;
    fillWith(barColor_, x_ + viewWidth_, y_, x_ + width_ - 1, y_ + height_ - 1);
    gs.setColor(foreground_);
    int bx = x_ + viewWidth_, by = y_;
    gs.drawLine(bx, by, bx, by + L);
    gs.drawLine(bx, by, bx + T, by);
    gs.drawLine(bx + T, by + L, bx + T, by);
    gs.drawLine(bx + T, by + L, bx, by + L);
    gs.drawLine(bx, by + T, bx + T, by + T);
    gs.drawLine(bx, by + L - T, bx + T, by + L - T);
    gs.fillTriangle(bx + T / 2, by + 2, bx + T - 2, by + T - 2, bx + 2, by + T - 2);
    gs.fillTriangle(bx + T / 2, by + L - 2, bx + 2, by + L - T + 2, bx + T - 2, by + L - T + 2);
    gs.fillRect(x_ + viewWidth_ + 1, y_ + vThumbPos_, x_ + width_ - 1, y_ + vThumbPos_ + vThumbHeight_ - 1);
}

bool QEL_ScrollWindow::childClipRect(int& left, int& top, int& right, int& bottom) const {
    left = x_, top = y_, right = x_ + viewWidth_, bottom = y_ + viewHeight_;
    return true;
}

void QEL_ScrollWindow::draw() {
    if (!beginDraw()) return;
    GraphicsSystem& gs = *currentGraphicsSystem();
    // Setting the disabled attribute only stores it, so bars may still be marked as shown.
    if (disabled_) verticalShown_ = horizontalShown_ = 0;
    if (horizontalShown_ && horizontalDrawn_) drawDrawnHorizontal(gs);
    if (verticalShown_) drawVertical(gs);
    if (!transparent_) fillWith(background_, x_, y_, x_ + viewWidth_ - 1, y_ + viewHeight_ - 1);
    // The clip is narrowed to the view only after the bars are drawn, as it would cut them off.
    ClipSave clip(gs);
    int left, top, right, bottom;
    childClipRect(left, top, right, bottom);
    gs.intersectClipRect(left, top, right, bottom);
    if (child_) child_->draw();
}
