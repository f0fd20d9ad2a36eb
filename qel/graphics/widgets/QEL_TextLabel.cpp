/*
 * Stores what the label is to show and paints it on demand. The setters sort by attribute code:
 * the text, font and shape setters drop codes that are not theirs, while the callback and integer
 * setters pass theirs on to the primitive widget. A changed text, font or integer requests a
 * redraw, and draw() later works from whatever the fields hold. The button handlers hand back the
 * result of the stored callbacks.
 */
#include "qel/graphics/widgets/QEL_TextLabel.h"

#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/GraphicsSystem.h"
#include "qel/graphics/QEL_Shape.h"
#include "qel/graphics/widgets/WidgetCodes.h"
#include "qel/graphics/widgets/WidgetDrawing.h"

void QEL_TextLabel::setCallback(int code, QEL_WidgetCallback function) {
    if (code == ATTR_ACTIVATE_CALLBACK)
        activate_ = function;
    else if (code == ATTR_LEFT_UP_CALLBACK)
        leftRelease_ = function;
    else
        QEL_PrimitiveWidget::setCallback(code, function);
}

void QEL_TextLabel::setString(int code, const QEL_String* string) {
    if (code != ATTR_LABEL) return;
    text_ = string ? *string : QEL_String();
    requestRedraw();
    // A transparent label paints no background, so the old letters would stay under the new ones
    // unless the parent painted over them.
    if (transparent_) redrawParent();
}

void QEL_TextLabel::setObject(int code, void* object) {
    if (code != ATTR_FONT) return;
    font_ = static_cast<QEL_Font*>(object);
    requestRedraw();
}

void QEL_TextLabel::setShape(int code, QEL_BaseShape* shape) {
    if (code != ATTR_SHAPE) return;
    if (shape) adoptShapeSize(*this, shape);
    backgroundShape_ = shape;
}

void QEL_TextLabel::setValue(int code, int value) {
    int* field = nullptr;
    switch (code) {
        case ATTR_MARGIN_WIDTH:
            field = &marginWidth_;
            break;
        case ATTR_MARGIN_HEIGHT:
            field = &marginHeight_;
            break;
        case ATTR_ALIGNMENT:
            field = &alignX_;
            break;
        case ATTR_VERTICAL_ALIGNMENT:
            field = &alignY_;
            break;
        case ATTR_TRANSPARENT:
            field = &transparent_;
            break;
        default:
            QEL_PrimitiveWidget::setValue(code, value);
            return;
    }
    // Setting the value a field already holds costs no redraw.
    if (*field == value) return;
    *field = value;
    requestRedraw();
}

int QEL_TextLabel::leftButtonDown(int, int) {
    return callIfSet(activate_, this, data_[0], data_[1]);
}

int QEL_TextLabel::leftButtonUp(int x, int y) {
    return callIfSet(leftRelease_, this, x, y);
}

// Without a graphics system or a font nothing can be measured, and the answer is false. The
// label's font stays selected in the system afterwards.
bool QEL_TextLabel::textFits(const QEL_String& text) {
    GraphicsSystem* gs = currentGraphicsSystem();
    if (!gs || !font_) return false;
    gs->setFont(font_);
    return gs->textWidth(text) <= width_ - 2 * marginWidth_ &&
           gs->textHeight(text) <= height_ - 2 * marginHeight_;
}

void QEL_TextLabel::draw() {
    if (!beginDraw()) return;
    GraphicsSystem& gs = *currentGraphicsSystem();
    if (!transparent_) {
        if (backgroundShape_)
            backgroundShape_->draw(x_, y_);
        else
            fillWith(background_, x_, y_, x_ + width_ - 1, y_ + height_ - 1);
    }
    int mw = marginWidth_, mh = marginHeight_;
    // Margins wider than the label leave no room for text: a margin of 6 in a width of 10 needs
    // 12, so only the background is painted.
    if (2 * mw > width_ || 2 * mh > height_) return;
    gs.setFont(font_);
    gs.setColor(foreground_);
    ClipSave clip(gs);
    gs.intersectClipRect(x_ + mw, y_ + mh, x_ + width_ - mw - 1, y_ + height_ - mh - 1);
    int tw = gs.textWidth(text_), th = gs.textHeight(text_);
    // With width 100, margins of 5 and a text 40 wide, right alignment gives 50 and centring gives
    // 25.
    int ox = alignX_ == 1 ? width_ - tw - 2 * mw : alignX_ == 2 ? (width_ - tw - 2 * mw) / 2 : 0;
    int oy = alignY_ == 0 ? (height_ - th - 2 * mh) / 2 : alignY_ == 1 ? 0 : height_ - th - 2 * mh;
    // A text larger than the inner box would get a negative offset; from 0 its beginning stays
    // visible and the clip cuts its end.
    if (ox < 0) ox = 0;
    if (oy < 0) oy = 0;
    // The cursor mark joins the text only after measuring, so it does not shift an aligned text,
    // and is taken off again after drawing.
    if (cursor_) text_ += "_";
    if (text_.length() > 0) gs.drawText(x_ + mw + ox, y_ + mh + oy, text_);
    if (cursor_) text_.chop();
}
