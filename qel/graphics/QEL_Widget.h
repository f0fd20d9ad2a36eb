// The three abstract bases of the widget set: QEL_Widget (geometry, colours, state bits,
// deferred relayout and redraw), QEL_PrimitiveWidget (leaves with hover callbacks and a popup
// text) and QEL_ManagerWidget (containers that own and lay out children). The graphics system
// routes input into them and runs their queued relayouts and redraws once per frame.
#pragma once

#include "qel/graphics/QEL_Color.h"

class QEL_ManagerWidget;
class QEL_Shape;
class QEL_BaseShape;
class QEL_String;
class QEL_Font;

using QEL_WidgetCallback = void (*)(class QEL_Widget* widget, int first, int second);

enum : int {
    WIDGET_MANAGED = 1,
    WIDGET_REALIZED = 2,
    WIDGET_REDRAW_QUEUED = 4,
    WIDGET_RELAYOUT_QUEUED = 8,
};

class QEL_Widget {
public:
    QEL_Widget() = default;
    virtual ~QEL_Widget();
    QEL_Widget(const QEL_Widget&) = delete;
    QEL_Widget& operator=(const QEL_Widget&) = delete;

    virtual void setCallback(int code, QEL_WidgetCallback function);
    virtual void setString(int code, const QEL_String* string);
    virtual void setColor(int code, const QEL_Color& color);
    virtual void setObject(int code, void* object);
    virtual void setShape(int code, QEL_BaseShape* shape);
    virtual void setValue(int code, int value);
    virtual void draw() = 0;
    virtual void relayout() = 0;
    virtual int leftButtonDown(int x, int y);
    virtual int leftButtonUp(int x, int y);
    virtual int rightButtonDown(int x, int y);
    virtual int rightButtonUp(int x, int y);
    virtual void mouseMove(int x, int y);
    virtual void moveBy(int dx, int dy);
    virtual void setManaged(bool managed);
    virtual void keyEvent(int message, int key, int flags);
    virtual void loseFocus();
    virtual void takeFocus();
    virtual void removeChild(QEL_Widget* widget);

    bool contains(int x, int y) const;
    void requestRelayout();
    void requestRedraw();
    void requestRedrawOn(int windowType);
    void clipToWidget();
    void setParent(QEL_ManagerWidget* manager) { parent_ = manager; }
    QEL_ManagerWidget* getParent() const { return parent_; }
    void setTopWidget(QEL_Widget* widget) { topWidget_ = widget; }
    // A widget outside any tree is its own top widget.
    QEL_Widget* getTopWidget() { return topWidget_ ? topWidget_ : this; }
    void setRealized(bool realized);
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    void getPosition(int& x, int& y) const {
        x = x_;
        y = y_;
    }
    int getPlaceX() const { return placeX_; }
    int getPlaceY() const { return placeY_; }

    int getState() const { return state_; }
    bool hasState(int bits) const { return (state_ & bits) == bits; }
    void setStateBits(int bits) { state_ |= bits; }
    void clearStateBits(int bits) { state_ &= ~bits; }

protected:
    QEL_ManagerWidget* parent_ = nullptr;
    QEL_Widget* topWidget_ = nullptr;
    int placeX_ = 0, placeY_ = 0;
    int x_ = 0, y_ = 0;
    int width_ = 0, height_ = 0;
    MGL_Color background_;
    MGL_Color foreground_;
    int state_ = 0;
};

class QEL_PrimitiveWidget : public QEL_Widget {
public:
    // Nonzero while (x, y) is still inside; otherwise the widget leaves its hover state.
    virtual int leaveTest(int x, int y);
};

class QEL_ManagerWidget : public QEL_Widget {
public:
    virtual void doLayout() = 0;
    virtual void insertChild(QEL_Widget* widget) = 0;
    virtual void replaceChild(QEL_Widget* oldWidget, QEL_Widget* newWidget) = 0;
    virtual void deleteChild(QEL_Widget* widget) = 0;
    virtual void addChild(QEL_Widget* widget);
    virtual void unmanageChildren() = 0;
};
