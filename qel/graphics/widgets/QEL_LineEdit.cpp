/*
 * Edits a line of text from character messages while the widget holds the graphics system's single
 * focus. A left click moves the focus here and starts a timer, and each tick flips the cursor and
 * schedules the next. Losing focus, being unmanaged or being destroyed cancels that timer.
 */
#include "qel/graphics/widgets/QEL_LineEdit.h"

#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/GraphicsSystem.h"
#include "qel/graphics/widgets/WidgetCodes.h"

namespace {
constexpr int MSG_CHAR = 258;
constexpr int KEY_BACKSPACE = 8, KEY_TAB = 9, KEY_LINE_FEED = 10, KEY_ENTER = 13, KEY_ESCAPE = 27;
}  // namespace

QEL_LineEdit::~QEL_LineEdit() {
    // A pending timer was given this widget as its receiver, so it must not outlive it.
    blink_.cancel();
}

void QEL_LineEdit::setCallback(int code, QEL_WidgetCallback function) {
    switch (code) {
        case ATTR_ACTIVATE_CALLBACK:
            enter_ = function;
            return;
        case ATTR_FOCUS_CALLBACK:
            focus_ = function;
            return;
        case ATTR_UNFOCUS_CALLBACK:
            unfocus_ = function;
            return;
        default:
            QEL_PrimitiveWidget::setCallback(code, function);
    }
}

void QEL_LineEdit::setValue(int code, int value) {
    switch (code) {
        case ATTR_FOCUS_DATA:
            focusData_[0] = value;
            return;
        case ATTR_FOCUS_DATA2:
            focusData_[1] = value;
            return;
        case ATTR_UNFOCUS_DATA:
            unfocusData_[0] = value;
            return;
        case ATTR_UNFOCUS_DATA2:
            unfocusData_[1] = value;
            return;
        default:
            QEL_TextLabel::setValue(code, value);
    }
}

int QEL_LineEdit::leftButtonDown(int, int) {
    GraphicsSystem* gs = currentGraphicsSystem();
    if (!gs) return 1;
    if (gs->getFocusWidget() == this) return 0;
    // The previous holder's unfocus callback runs before the focus moves and before this widget's
    // focus callback.
    if (QEL_Widget* previous = gs->getFocusWidget()) previous->loseFocus();
    gs->setFocusWidget(this);
    takeFocus();
    return 1;
}

void QEL_LineEdit::takeFocus() {
    callWidgetCallback(focus_, this, focusData_[0], focusData_[1]);
    blink_.schedule(QEL_Time::delay(interval_), this, 0);
}

void QEL_LineEdit::loseFocus() {
    callWidgetCallback(unfocus_, this, unfocusData_[0], unfocusData_[1]);
    blink_.cancel();
    cursor_ = 0;
    draw();
}

void QEL_LineEdit::setManaged(bool managed) {
    if (!managed) {
        blink_.cancel();
        cursor_ = 0;
        GraphicsSystem* gs = currentGraphicsSystem();
        // Unmanaging drops the focus directly, so the unfocus callback does not run.
        if (gs && gs->getFocusWidget() == this) gs->setFocusWidget(nullptr);
    }
    QEL_TextLabel::setManaged(managed);
}

void QEL_LineEdit::callback(int) {
    GraphicsSystem* gs = currentGraphicsSystem();
    // Returning without rescheduling ends the blinking once the focus has gone elsewhere.
    if (!gs || gs->getFocusWidget() != this) return;
    cursor_ = !cursor_;
    draw();
    blink_.schedule(QEL_Time::delay(interval_), this, 0);
}

void QEL_LineEdit::keyEvent(int message, int key, int) {
    GraphicsSystem* gs = currentGraphicsSystem();
    if (!gs || gs->getFocusWidget() != this || message != MSG_CHAR) return;
    switch (key) {
        case KEY_BACKSPACE:
            if (text_.length() == 0) return;
            text_.chop();
            break;
        case KEY_TAB:
        case KEY_LINE_FEED:
        case KEY_ESCAPE:
            return;
        case KEY_ENTER:
            callWidgetCallback(enter_, this, data_[0], data_[1]);
            return;
        default:
            // Only the low byte is kept: key 321 becomes 65, the letter A.
            text_ += static_cast<char>(key & 0xFF);
            // The fit is tested with the character already appended, and one that does not fit is
            // taken off again without a redraw.
            if (!textFits(text_)) {
                text_.chop();
                return;
            }
    }
    requestRedraw();
    // A transparent field needs its parent redrawn as well, to clear the old text behind it.
    if (transparent_) redrawParent();
}
