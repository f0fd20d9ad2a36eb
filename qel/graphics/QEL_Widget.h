// The three abstract bases of the widget set: QEL_Widget (geometry, colours, state bits,
// deferred relayout and redraw), QEL_PrimitiveWidget (leaves with hover callbacks and a popup
// text) and QEL_ManagerWidget (containers that own and lay out children). The graphics system
// routes input into them and runs their queued relayouts and redraws once per frame.
//
// Setters never draw: they mark the widget and queue it on the current graphics system, so a
// burst of changes costs one relayout and one redraw per frame. Attribute codes are those of
// widgets/WidgetCodes.h. Widgets live on the user-interface thread only.
#pragma once

#include "qel/graphics/QEL_Color.h"

class GraphicsSystem;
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

inline void callWidgetCallback(QEL_WidgetCallback function, QEL_Widget* widget, int first, int second) {
    if (function) function(widget, first, second);
}

// The press or release a callback handles: calls it when set; non-zero when it was.
inline int callIfSet(QEL_WidgetCallback function, QEL_Widget* widget, int first, int second) {
    if (!function) return 0;
    function(widget, first, second);
    return 1;
}

class QEL_Widget {
public:
    QEL_Widget() = default;
    // Forgets the widget on every graphics system (queues, hover, focus, modal and root), then
    // leaves the parent's list.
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
    // Mouse operations take absolute surface coordinates; non-zero when handled.
    virtual int leftButtonDown(int x, int y);
    virtual int leftButtonUp(int x, int y);
    virtual int rightButtonDown(int x, int y);
    virtual int rightButtonUp(int x, int y);
    virtual int mouseMove(int x, int y);
    virtual void moveBy(int dx, int dy);
    virtual void setManaged(bool managed);
    virtual void keyEvent(int message, int key, int flags);
    virtual void loseFocus();
    virtual void takeFocus();
    virtual void removeChild(QEL_Widget* widget);
    // The part of the surface its children show in (right and bottom excluded); false when the
    // children are not held inside one. A child drawn on its own is clipped to every such area
    // of its ancestors.
    virtual bool childClipRect(int& left, int& top, int& right, int& bottom) const;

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
    // Sets the size without requesting anything (size-adopting setters request first).
    void setSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    const QEL_Color& getBackground() const { return background_; }
    const QEL_Color& getForeground() const { return foreground_; }

    int getState() const { return state_; }
    bool hasState(int bits) const { return (state_ & bits) == bits; }
    void setStateBits(int bits) { state_ |= bits; }
    void clearStateBits(int bits) { state_ &= ~bits; }

protected:
    // The start of every draw(): clears the redraw bit; true when the widget is to paint
    // (realized, managed, not empty).
    bool beginDraw();
    // Fills (x1, y1)-(x2, y2) inclusive in a colour on the current system.
    static void fillWith(const QEL_Color& color, int x1, int y1, int x2, int y2);
    // The parent's redraw, for widgets the parent shows through.
    void redrawParent();
    // Queues the redraw on gs once, for a realized widget.
    void queueRedrawOn(GraphicsSystem* gs);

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
    void setCallback(int code, QEL_WidgetCallback function) override;
    void setValue(int code, int value) override;
    void relayout() override;
    // Enters on the first move inside (enter callback, popup) and makes itself the hover widget.
    int mouseMove(int x, int y) override;
    // Nonzero while (x, y) is still inside; otherwise the widget leaves its hover state.
    virtual int leaveTest(int x, int y);

    // Shows the popup text near (x, y) when a font and a string-table entry are set.
    void showPopup(int x, int y);
    void setTooltipEnabled(bool on) { popupEnabled_ = on ? 1 : 0; }
    // The client screens' form: on or off with an entry of subtable 15.
    void setTooltipEnabled(bool on, int entry) {
        setTooltipEnabled(on);
        setPopupText(15, entry);
    }
    void setPopupFont(QEL_Font* font) { popupFont_ = font; }
    void setPopupText(int subtable, int entry) {
        popupSubtable_ = subtable;
        popupEntry_ = entry;
    }
    void setPopupColors(const QEL_Color& background, const QEL_Color& text) {
        popupBackground_.setValue(background.getValue());
        popupTextColor_.setValue(text.getValue());
    }
    bool isHovered() const { return hovered_ != 0; }

protected:
    int hovered_ = 0;
    QEL_WidgetCallback enterCallback_ = nullptr;
    QEL_WidgetCallback leaveCallback_ = nullptr;
    int enterData_[2] = {0, 0};
    int leaveData_[2] = {0, 0};
    int data_[2] = {0, 0};  // ATTR_USER_DATA and ATTR_USER_DATA2, for the widget's own callbacks
    int popupEnabled_ = 0;
    int popupSubtable_ = -1, popupEntry_ = -1;
    QEL_Font* popupFont_ = nullptr;
    MGL_Color popupBackground_;
    MGL_Color popupTextColor_;
};

class QEL_ManagerWidget : public QEL_Widget {
public:
    // Lays itself out again; a size change climbs to the parent.
    void relayout() override;
    virtual void doLayout() = 0;
    virtual void insertChild(QEL_Widget* widget) = 0;
    virtual void replaceChild(QEL_Widget* oldWidget, QEL_Widget* newWidget) = 0;
    virtual void deleteChild(QEL_Widget* widget) = 0;
    virtual void addChild(QEL_Widget* widget);
    virtual void unmanageChildren() = 0;

protected:
    // Places a child at (x, y) with this manager's top widget, lays it out when it is a manager
    // and marks it realized.
    void placeChild(QEL_Widget* child, int x, int y);
    static void unmanageTree(QEL_Widget* child);
    // A replacement's hand-over: the old child leaves (no parent, unmanaged), the new one joins
    // (this parent, managed). The caller puts the new child in the old one's slot.
    void handOverChild(QEL_Widget* oldWidget, QEL_Widget* newWidget);
};
