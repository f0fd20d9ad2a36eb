// The leaves that react to clicks: the text push button (drawn by MGL_PushButton with a bevel),
// the two-faced picture button with an optional sensitive rectangle, the picture label, the
// picture toggle and the drawn check box.
#pragma once

#include "qel/foundation/QEL_String.h"
#include "qel/graphics/QEL_Rect.h"
#include "qel/graphics/QEL_Widget.h"

class QEL_PushButton : public QEL_PrimitiveWidget {
public:
    void setCallback(int code, QEL_WidgetCallback function) override;
    void setString(int code, const QEL_String* string) override;
    void setObject(int code, void* object) override;
    // Press and release draw at once; the release after a press calls the activate callback.
    int leftButtonDown(int x, int y) override;
    int leftButtonUp(int x, int y) override;
    bool isPressed() const { return pressed_ != 0; }
    const QEL_String& getLabel() const { return label_; }

protected:
    QEL_Font* font_ = nullptr;
    QEL_String label_;
    int pressed_ = 0;
    QEL_WidgetCallback activate_ = nullptr;
};

class MGL_PushButton : public QEL_PushButton {
public:
    void draw() override;
};

class QEL_ShapeButton : public QEL_PrimitiveWidget {
public:
    void setCallback(int code, QEL_WidgetCallback function) override;
    void setShape(int code, QEL_BaseShape* shape) override;
    void setValue(int code, int value) override;
    void draw() override;
    // A press outside the hit rectangle is swallowed: handled, but not pressed.
    int leftButtonDown(int x, int y) override;
    int leftButtonUp(int x, int y) override;
    bool isPressed() const { return pressed_ != 0; }
    // The picture shown while not pressed.
    QEL_BaseShape* getShape() const { return normal_; }

private:
    int hitTestOff_ = 1;
    QEL_Rect hit_;
    int pressed_ = 0;
    QEL_BaseShape* normal_ = nullptr;
    QEL_BaseShape* pressedShape_ = nullptr;
    QEL_WidgetCallback activate_ = nullptr;
};

class QEL_ShapeLabel : public QEL_PrimitiveWidget {
public:
    void setCallback(int code, QEL_WidgetCallback function) override;
    void setShape(int code, QEL_BaseShape* shape) override;
    void setValue(int code, int value) override;
    void draw() override;
    int leftButtonDown(int x, int y) override;
    QEL_BaseShape* getShape() const { return shape_; }

private:
    QEL_BaseShape* shape_ = nullptr;
    int stretch_ = 0;
    QEL_WidgetCallback activate_ = nullptr;
};

// What the toggle and the check box share: the state and the on and off callbacks.
class QEL_TwoStateWidget : public QEL_PrimitiveWidget {
public:
    void setCallback(int code, QEL_WidgetCallback function) override;
    void setValue(int code, int value) override;
    // Flips the state and calls the callback of the new state.
    int leftButtonDown(int x, int y) override;
    int getToggleState() const { return state_; }

protected:
    // How the widget shows the flip: a redraw request or an immediate draw.
    virtual void showFlip() = 0;

    int state_ = 0;
    QEL_WidgetCallback on_ = nullptr;
    int onData_[2] = {0, 0};
    QEL_WidgetCallback off_ = nullptr;
    int offData_[2] = {0, 0};
};

class QEL_ShapeToggle : public QEL_TwoStateWidget {
public:
    void setShape(int code, QEL_BaseShape* shape) override;
    void draw() override;

protected:
    void showFlip() override { requestRedraw(); }

private:
    QEL_BaseShape* onShape_ = nullptr;
    QEL_BaseShape* offShape_ = nullptr;
};

// White, with both diagonals in black while on.
class QEL_CheckBox : public QEL_TwoStateWidget {
public:
    void draw() override;

protected:
    void showFlip() override { draw(); }
};
