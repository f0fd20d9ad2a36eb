/*
 * Implements the clickable widgets, which turn left-button events into calls of stored callbacks.
 * Setters select a field by attribute code, and several pass codes they do not know to the base
 * widget. The push button and the picture button fire on release, and only after a recorded press;
 * the label and the two-state widgets act on the press itself. Shapes and fonts are held as plain
 * pointers, and nothing here deletes them.
 */
#include "qel/graphics/widgets/QEL_Buttons.h"

#include <algorithm>

#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_GraphicsSystem.h"
#include "qel/graphics/widgets/WidgetCodes.h"
#include "qel/graphics/widgets/WidgetDrawing.h"

// --- QEL_PushButton ---

void QEL_PushButton::setCallback(int code, QEL_WidgetCallback function) {
    if (code == ATTR_ACTIVATE_CALLBACK)
        activate_ = function;
    else
        QEL_PrimitiveWidget::setCallback(code, function);
}

void QEL_PushButton::setString(int code, const QEL_String* string) {
    if (code != ATTR_LABEL) return;
    // A null string clears the label.
    label_ = string ? *string : QEL_String();
    requestRedraw();
}

void QEL_PushButton::setObject(int code, void* object) {
    if (code != ATTR_FONT) return;
    font_ = static_cast<QEL_Font*>(object);
    requestRedraw();
}

int QEL_PushButton::leftButtonDown(int, int) {
    pressed_ = 1;
    draw();
    return 1;
}

int QEL_PushButton::leftButtonUp(int, int) {
    // A release without a recorded press is reported as unhandled and fires nothing. The
    // coordinates are ignored, so the position of the release does not matter here.
    if (!pressed_) return 0;
    pressed_ = 0;
    draw();
    // The button is already up and redrawn when the callback runs, and no member is read after it.
    callWidgetCallback(activate_, this, data_[0], data_[1]);
    return 1;
}

void MGL_PushButton::draw() {
    if (!beginDraw()) return;
    GraphicsSystem& gs = *currentGraphicsSystem();
    int x2 = x_ + width_ - 1, y2 = y_ + height_ - 1;
    fillWith(background_, x_, y_, x2, y2);
    if (!pressed_) {
        int r, g, b;
        colorChannels(background_, r, g, b);
        // The bevel is derived from the background: a channel of 130 gives 100 for the shadow and
        // 169 for the light. Brightening is capped, since 200 would give 260.
        MGL_Color shadow(r * 10 / 13, g * 10 / 13, b * 10 / 13);
        MGL_Color light(std::min(r * 13 / 10, 255), std::min(g * 13 / 10, 255), std::min(b * 13 / 10, 255));
        gs.setColor(shadow);
        gs.drawLine(x2, y_, x2, y2);
        gs.drawLine(x_, y2, x2, y2);
        gs.setColor(light);
        gs.drawLine(x_, y_, x2, y_);
        gs.drawLine(x_, y_, x_, y2);
    } else {
        gs.setColor(MGL_Color(0, 0, 0));
        gs.drawLine(x2, y_, x2, y2);
        gs.drawLine(x_, y2, x2, y2);
        gs.drawLine(x_, y_, x2, y_);
        gs.drawLine(x_, y_, x_, y2);
    }
    gs.setFont(font_);
    gs.setColor(foreground_);
    {
        ClipSave clip(gs);
        gs.intersectClipRect(x_ + 2, y_ + 2, x_ + width_ - 3, y_ + height_ - 3);
        // Centres the text inside a 2-pixel inset. A width of 60 and a text width of 30 give ox =
        // (60 - 30 - 4) / 2 = 13, so the text starts at x_ + 15 and leaves 15 on the right. A
        // label too long for the button gets 0, starts at the inset and is cut by the clip.
        int ox = std::max((width_ - gs.textWidth(label_) - 4) / 2, 0);
        int oy = std::max((height_ - gs.textHeight(label_) - 4) / 2, 0);
        if (label_.length() > 0) gs.drawText(x_ + ox + 2, y_ + oy + 2, label_);
    }
    gs.setDirty();
}

// --- QEL_ShapeButton ---

void QEL_ShapeButton::setCallback(int code, QEL_WidgetCallback function) {
    if (code == ATTR_ACTIVATE_CALLBACK)
        activate_ = function;
    else
        QEL_PrimitiveWidget::setCallback(code, function);
}

void QEL_ShapeButton::setShape(int code, QEL_BaseShape* shape) {
    if (code != ATTR_SHAPE && code != ATTR_SHAPE2) return;
    // Both faces pass through adoptShapeSize, so the one set last has the final word; null skips
    // it.
    if (shape) adoptShapeSize(*this, shape);
    (code == ATTR_SHAPE ? normal_ : pressedShape_) = shape;
}

void QEL_ShapeButton::setValue(int code, int value) {
    switch (code) {
        case ATTR_HIT_TOP:
            hit_.top = value;
            break;
        case ATTR_HIT_BOTTOM:
            hit_.bottom = value;
            break;
        case ATTR_HIT_LEFT:
            hit_.left = value;
            break;
        case ATTR_HIT_RIGHT:
            hit_.right = value;
            break;
        default:
            QEL_PrimitiveWidget::setValue(code, value);
            return;
    }
    // Setting a single edge turns the hit test on, with the other three edges at whatever hit_
    // holds, so set all four together.
    hitTestOff_ = 0;
}

void QEL_ShapeButton::draw() {
    if (!beginDraw()) return;
    // There is no fallback between the faces: while pressed without a pressed shape, no picture is
    // drawn.
    if (QEL_BaseShape* face = pressed_ ? pressedShape_ : normal_) face->draw(x_, y_);
}

int QEL_ShapeButton::leftButtonDown(int x, int y) {
    if (!hitTestOff_) {
        // The hit rectangle is relative to the widget and includes its edges. For a widget at x
        // 100 with left 10 and right 20, presses from 110 through 120 count. After a press
        // outside, pressed_ is still 0 and the release returns 0.
        int rx = x - x_, ry = y - y_;
        if (rx < hit_.left || rx > hit_.right || ry < hit_.top || ry > hit_.bottom) return 1;
    }
    pressed_ = 1;
    requestRedraw();
    return 1;
}

int QEL_ShapeButton::leftButtonUp(int, int) {
    if (!pressed_) return 0;
    pressed_ = 0;
    requestRedraw();
    callWidgetCallback(activate_, this, data_[0], data_[1]);
    return 1;
}

// --- QEL_ShapeLabel ---

void QEL_ShapeLabel::setCallback(int code, QEL_WidgetCallback function) {
    if (code == ATTR_ACTIVATE_CALLBACK)
        activate_ = function;
    else
        QEL_PrimitiveWidget::setCallback(code, function);
}

void QEL_ShapeLabel::setShape(int code, QEL_BaseShape* shape) {
    if (code != ATTR_SHAPE) return;
    // A stretched label keeps its own size, so the new picture needs just a redraw.
    if (!stretch_ && shape)
        adoptShapeSize(*this, shape);
    else
        requestRedraw();
    shape_ = shape;
}

void QEL_ShapeLabel::setValue(int code, int value) {
    if (code == ATTR_STRETCH)
        stretch_ = value;
    else
        QEL_PrimitiveWidget::setValue(code, value);
}

void QEL_ShapeLabel::draw() {
    if (!beginDraw() || !shape_) return;
    if (stretch_)
        shape_->drawScaled(x_, y_, x_ + width_ - 1, y_ + height_ - 1);
    else
        shape_->draw(x_, y_);
}

int QEL_ShapeLabel::leftButtonDown(int, int) {
    return callIfSet(activate_, this, data_[0], data_[1]);
}

// --- Toggle and check box ---

void QEL_TwoStateWidget::setCallback(int code, QEL_WidgetCallback function) {
    if (code == ATTR_ON_CALLBACK)
        on_ = function;
    else if (code == ATTR_OFF_CALLBACK)
        off_ = function;
    else
        QEL_PrimitiveWidget::setCallback(code, function);
}

void QEL_TwoStateWidget::setValue(int code, int value) {
    switch (code) {
        case ATTR_ON_DATA:
            onData_[0] = value;
            return;
        case ATTR_ON_DATA2:
            onData_[1] = value;
            return;
        case ATTR_OFF_DATA:
            offData_[0] = value;
            return;
        case ATTR_OFF_DATA2:
            offData_[1] = value;
            return;
        case ATTR_STATE:
            // Setting the state from code calls neither callback; a click does. The value is
            // stored as given, and any nonzero value counts as on.
            if (state_ == value) return;
            state_ = value;
            requestRedraw();
            return;
        default:
            QEL_PrimitiveWidget::setValue(code, value);
    }
}

int QEL_TwoStateWidget::leftButtonDown(int, int) {
    bool wasOn = state_ != 0;
    // The state changes before the callback, which therefore reads the new one through
    // getToggleState. showFlip comes last, so a callback that sets the state back has its choice
    // shown; the callback must not delete the widget.
    state_ = wasOn ? 0 : 1;
    if (wasOn)
        callWidgetCallback(off_, this, offData_[0], offData_[1]);
    else
        callWidgetCallback(on_, this, onData_[0], onData_[1]);
    showFlip();
    return 1;
}

void QEL_ShapeToggle::setShape(int code, QEL_BaseShape* shape) {
    if (code != ATTR_ON_SHAPE && code != ATTR_OFF_SHAPE) return;
    if (shape) adoptShapeSize(*this, shape);
    (code == ATTR_ON_SHAPE ? onShape_ : offShape_) = shape;
}

void QEL_ShapeToggle::draw() {
    if (!beginDraw()) return;
    if (QEL_BaseShape* face = state_ ? onShape_ : offShape_) face->draw(x_, y_);
}

void QEL_CheckBox::draw() {
    if (!beginDraw()) return;
    GraphicsSystem& gs = *currentGraphicsSystem();
    MGL_GraphicsSystem* main = graphicsSystemFor(0);
    const MGL_Color* white = main ? main->getWhite() : nullptr;
    const MGL_Color* black = main ? main->getBlack() : nullptr;
    // The main graphics system's own colours are preferred; plain white and black stand in when it
    // or its colour is absent.
    gs.setColor(white ? *white : MGL_Color(255, 255, 255));
    gs.fillRect(x_, y_, x_ + width_, y_ + height_);
    if (!state_) return;
    gs.setColor(black ? *black : MGL_Color(0, 0, 0));
    gs.drawLine(x_, y_, x_ + width_, y_ + height_);
    gs.drawLine(x_ + width_, y_, x_, y_ + height_);
}
