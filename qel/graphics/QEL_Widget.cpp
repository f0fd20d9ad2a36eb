#include "qel/graphics/QEL_Widget.h"

#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/GraphicsSystem.h"
#include "qel/graphics/MGL_GraphicsSystem.h"

namespace {
enum : int {
    ATTR_SHAPE = 1,
    ATTR_SHAPE2 = 2,
    ATTR_X = 3,
    ATTR_Y = 4,
    ATTR_WIDTH = 5,
    ATTR_HEIGHT = 6,
    ATTR_FONT = 20,
    ATTR_FOREGROUND = 21,
    ATTR_BACKGROUND = 22,
    ATTR_LABEL = 26,
    ATTR_ON_SHAPE = 27,
    ATTR_OFF_SHAPE = 28,
    ATTR_PARENT_X = 51,
    ATTR_PARENT_Y = 52,
};

bool isShapeCode(int code) {
    return code == ATTR_SHAPE || code == ATTR_SHAPE2 || code == ATTR_ON_SHAPE || code == ATTR_OFF_SHAPE ||
           (code >= 53 && code <= 55);
}

bool isCallbackCode(int code) {
    return code == 7 || code == 10 || code == 11 || code == 29 || code == 30 || code == 35 || code == 38 ||
           (code >= 41 && code <= 48) || code == 57 || code == 59;
}
}  // namespace

QEL_Widget::~QEL_Widget() {
    for (int window = 0; window < 3; ++window)
        if (GraphicsSystem* gs = graphicsSystemFor(window)) gs->forgetWidget(this);
    if (parent_) parent_->removeChild(this);
}

void QEL_Widget::setCallback(int, QEL_WidgetCallback) {}
void QEL_Widget::setString(int, const QEL_String*) {}

void QEL_Widget::setColor(int code, const QEL_Color& color) {
    if (code == ATTR_FOREGROUND) {
        foreground_.setValue(color.getValue());
    } else if (code == ATTR_BACKGROUND) {
        background_.setValue(color.getValue());
    } else {
        return;
    }
    requestRedraw();
}

void QEL_Widget::setObject(int, void*) {}
void QEL_Widget::setShape(int, QEL_BaseShape*) {}

void QEL_Widget::setValue(int code, int value) {
    switch (code) {
        case ATTR_X:
        case ATTR_Y: {
            int& field = code == ATTR_X ? x_ : y_;
            if (field != value) field = value;
            requestRedraw();
            return;
        }
        case ATTR_WIDTH:
        case ATTR_HEIGHT: {
            int& field = code == ATTR_WIDTH ? width_ : height_;
            if (field != value) field = value;
            requestRelayout();
            return;
        }
        case ATTR_PARENT_X:
        case ATTR_PARENT_Y: {
            int& field = code == ATTR_PARENT_X ? placeX_ : placeY_;
            if (field != value) field = value;
            requestRedraw();
            if (parent_) parent_->requestRelayout();
            return;
        }
        case ATTR_FONT:
            if (value == 0) setObject(code, nullptr);
            return;
        case ATTR_LABEL:
            if (value == 0) setString(code, nullptr);
            return;
        default:
            if (value != 0) return;
            if (isShapeCode(code)) setShape(code, nullptr);
            if (isCallbackCode(code)) setCallback(code, nullptr);
    }
}

int QEL_Widget::leftButtonDown(int, int) {
    return 0;
}
int QEL_Widget::leftButtonUp(int, int) {
    return 0;
}
int QEL_Widget::rightButtonDown(int, int) {
    return 0;
}
int QEL_Widget::rightButtonUp(int, int) {
    return 0;
}
void QEL_Widget::mouseMove(int, int) {}

void QEL_Widget::moveBy(int dx, int dy) {
    x_ += dx;
    y_ += dy;
    requestRedraw();
}

void QEL_Widget::setManaged(bool managed) {
    if (managed)
        state_ |= WIDGET_MANAGED;
    else
        state_ &= ~WIDGET_MANAGED;
}

void QEL_Widget::keyEvent(int, int, int) {}
void QEL_Widget::loseFocus() {}
void QEL_Widget::takeFocus() {}
void QEL_Widget::removeChild(QEL_Widget*) {}

bool QEL_Widget::contains(int x, int y) const {
    return hasState(WIDGET_MANAGED | WIDGET_REALIZED) && width_ != 0 && height_ != 0 && x >= x_ &&
           x <= x_ + width_ - 1 && y >= y_ && y <= y_ + height_ - 1;
}

void QEL_Widget::requestRelayout() {
    if (!hasState(WIDGET_REALIZED)) return;
    GraphicsSystem* gs = currentGraphicsSystem();
    if (!hasState(WIDGET_RELAYOUT_QUEUED) && gs) {
        state_ |= WIDGET_RELAYOUT_QUEUED;
        gs->queueRelayout(this);
    }
    requestRedraw();
}

void QEL_Widget::requestRedraw() {
    GraphicsSystem* gs = currentGraphicsSystem();
    if (!hasState(WIDGET_REALIZED) || hasState(WIDGET_REDRAW_QUEUED) || !gs) return;
    state_ |= WIDGET_REDRAW_QUEUED;
    gs->queueRedraw(this);
}

void QEL_Widget::requestRedrawOn(int windowType) {
    GraphicsSystem* gs = graphicsSystemFor(windowType);
    if (!hasState(WIDGET_REALIZED) || hasState(WIDGET_REDRAW_QUEUED) || !gs) return;
    state_ |= WIDGET_REDRAW_QUEUED;
    gs->queueRedraw(this);
}

void QEL_Widget::clipToWidget() {
    if (GraphicsSystem* gs = currentGraphicsSystem())
        gs->intersectClipRect(x_, y_, x_ + width_, y_ + height_);
}

void QEL_Widget::setRealized(bool realized) {
    if (realized)
        state_ |= WIDGET_REALIZED;
    else
        state_ &= ~WIDGET_REALIZED;
}

int QEL_PrimitiveWidget::leaveTest(int x, int y) {
    return contains(x, y) ? 1 : 0;
}

void QEL_ManagerWidget::addChild(QEL_Widget* widget) {
    if (!widget) return;
    widget->setParent(this);
    widget->setTopWidget(getTopWidget());
    insertChild(widget);
    doLayout();
    requestRelayout();
}
