/*
 * Routes input, painting and dropping on a drawing area to whatever callbacks its owner has set,
 * and lets a drag source put its picture on the cursor. The two meet through the graphics system:
 * a right press on the source sets the cursor shape, and a right release over an area asks the
 * system whether an item is being dragged. Setters only store callbacks and data, which later
 * events and draws read.
 */
#include "qel/graphics/widgets/QEL_DrawingArea.h"

#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/GraphicsSystem.h"
#include "qel/graphics/QEL_Shape.h"
#include "qel/graphics/widgets/WidgetCodes.h"

void QEL_DrawingArea::setCallback(int code, QEL_WidgetCallback function) {
    switch (code) {
        case ATTR_LEFT_DOWN_CALLBACK:
            leftDown_ = function;
            return;
        case ATTR_LEFT_UP_CALLBACK:
            leftUp_ = function;
            return;
        case ATTR_RIGHT_DOWN_CALLBACK:
            rightDown_ = function;
            return;
        case ATTR_RIGHT_UP_CALLBACK:
            rightUp_ = function;
            return;
        case ATTR_MOTION_CALLBACK:
            motion_ = function;
            return;
        case ATTR_DROP_CALLBACK:
            drop_ = function;
            return;
        case ATTR_DRAW_CALLBACK:
            draw_ = function;
            return;
        default:
            QEL_PrimitiveWidget::setCallback(code, function);
    }
}

void QEL_DrawingArea::setValue(int code, int value) {
    switch (code) {
        case ATTR_WIDTH:
        case ATTR_HEIGHT:
            QEL_PrimitiveWidget::setValue(code, value);
            // The view is told after the base class has handled the new value, so it can centre
            // itself on the new size.
            if (view_) view_->recentre();
            return;
        case ATTR_DRAW_DATA:
            drawData_[0] = value;
            return;
        case ATTR_DRAW_DATA2:
            drawData_[1] = value;
            return;
        default:
            QEL_PrimitiveWidget::setValue(code, value);
    }
}

void QEL_DrawingArea::draw() {
    if (!beginDraw()) return;
    if (draw_) {
        draw_(this, drawData_[0], drawData_[1]);
        // With a draw callback no background is filled, so the callback must paint the whole area
        // itself.
        return;
    }
    // The far corner is inclusive, hence the minus one: x 10 with width 100 fills columns 10 to
    // 109.
    fillWith(background_, x_, y_, x_ + width_ - 1, y_ + height_ - 1);
}

int QEL_DrawingArea::leftButtonDown(int x, int y) {
    return callIfSet(leftDown_, this, x, y);
}

int QEL_DrawingArea::leftButtonUp(int x, int y) {
    return callIfSet(leftUp_, this, x, y);
}

int QEL_DrawingArea::rightButtonDown(int x, int y) {
    return callIfSet(rightDown_, this, x, y);
}

int QEL_DrawingArea::rightButtonUp(int x, int y) {
    GraphicsSystem* gs = currentGraphicsSystem();
    // Without a drop callback the right-release callback runs even during a drag.
    if (drop_ && gs && gs->getDragItem()) return callIfSet(drop_, this, x, y);
    return callIfSet(rightUp_, this, x, y);
}

int QEL_DrawingArea::mouseMove(int x, int y) {
    // The motion callback's result is dropped; the base class decides what is returned.
    callIfSet(motion_, this, x, y);
    return QEL_PrimitiveWidget::mouseMove(x, y);
}

void QEL_DragSource::setCallback(int code, QEL_WidgetCallback function) {
    if (code == ATTR_DRAG_CALLBACK)
        drag_ = function;
    else if (code == ATTR_ACTIVATE_CALLBACK)
        activate_ = function;
    else
        QEL_PrimitiveWidget::setCallback(code, function);
}

void QEL_DragSource::setShape(int code, QEL_BaseShape* shape) {
    if (code != ATTR_SHAPE) return;
    requestRedraw();
    shape_ = shape;
}

void QEL_DragSource::draw() {
    if (!beginDraw()) return;
    if (shape_)
        shape_->drawScaled(x_, y_, x_ + width_ - 1, y_ + height_ - 1);
    else
        fillWith(background_, x_, y_, x_ + width_ - 1, y_ + height_ - 1);
}

int QEL_DragSource::leftButtonDown(int, int) {
    return callIfSet(activate_, this, data_[0], data_[1]);
}

int QEL_DragSource::rightButtonDown(int x, int y) {
    if (GraphicsSystem* gs = currentGraphicsSystem()) {
        // The cursor is set before the drag callback runs, so a shape chosen by that callback is
        // not overwritten here.
        gs->setCursorShape(shape_);
        gs->setDirty();
    }
    callIfSet(drag_, this, x, y);
    return 1;
}
