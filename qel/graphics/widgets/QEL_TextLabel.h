// The text label: a text in a font and the foreground colour, inside margins, aligned and
// clipped to the label, over an optional background (a shape or a fill) unless transparent.
// It is also the base of the text row and the line edit, which set its fields directly.
#pragma once

#include "qel/foundation/QEL_String.h"
#include "qel/graphics/QEL_Widget.h"

class QEL_TextLabel : public QEL_PrimitiveWidget {
public:
    void setCallback(int code, QEL_WidgetCallback function) override;
    // Copies the text (null: empty); a transparent label also redraws its parent.
    void setString(int code, const QEL_String* string) override;
    void setObject(int code, void* object) override;
    // The background shape; the label takes its size.
    void setShape(int code, QEL_BaseShape* shape) override;
    void setValue(int code, int value) override;
    void draw() override;
    // The activate callback with the two data values.
    int leftButtonDown(int x, int y) override;
    // The left-release callback with (x, y).
    int leftButtonUp(int x, int y) override;

    // Whether the text fits inside the margins in the label's font.
    bool textFits(const QEL_String& text);
    const QEL_String& getText() const { return text_; }
    QEL_Font* getFont() const { return font_; }
    bool isTransparent() const { return transparent_ != 0; }
    int getAlignment() const { return alignX_; }
    int getVerticalAlignment() const { return alignY_; }

protected:
    QEL_WidgetCallback leftRelease_ = nullptr;
    QEL_BaseShape* backgroundShape_ = nullptr;
    QEL_Font* font_ = nullptr;
    QEL_String text_;
    int cursor_ = 0;
    int transparent_ = 1;
    int marginWidth_ = 0, marginHeight_ = 0;
    int alignX_ = 0;  // 0 left, 1 right, 2 centred
    int alignY_ = 1;  // 0 centred, 1 top, 2 bottom
    QEL_WidgetCallback activate_ = nullptr;
};
