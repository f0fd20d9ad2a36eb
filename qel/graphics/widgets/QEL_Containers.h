// The managers that arrange other widgets: the row-column (children side by side or stacked,
// sized to them), the bulletin board (children at their own places, the usual top widget of a
// screen), the frame (one child inside margins plus an overlay child that gets no clicks) and
// the filter effect (one child whose area is brightened or darkened). The shape container is
// the slot of inventory-like grids: a picture that reports presses and releases of both
// buttons. Managers own their children and delete each once when they are destroyed.
#pragma once

#include "qel/foundation/List.h"
#include "qel/graphics/QEL_Widget.h"

// What the row-column and the bulletin board share: a list of owned children, a background
// shape or fill (opaque once a background colour or shape is set) and the left-release callback
// for releases no child handled.
class QEL_ListManager : public QEL_ManagerWidget {
public:
    ~QEL_ListManager() override;
    void setCallback(int code, QEL_WidgetCallback function) override;
    void setColor(int code, const QEL_Color& color) override;
    void moveBy(int dx, int dy) override;
    void setManaged(bool managed) override;
    void removeChild(QEL_Widget* widget) override;
    void insertChild(QEL_Widget* widget) override;
    void replaceChild(QEL_Widget* oldWidget, QEL_Widget* newWidget) override;
    void deleteChild(QEL_Widget* widget) override;
    void unmanageChildren() override;

    const PtrList& getChildren() const { return children_; }
    bool isTransparent() const { return transparent_ != 0; }

protected:
    QEL_Widget* childAt(int x, int y) const;
    void drawChildren();
    // After a replace or a delete: what the manager requests of itself.
    virtual void afterReplace() = 0;
    virtual void afterDelete() = 0;
    virtual bool clearsTopWidget() const = 0;

    int transparent_ = 1;
    QEL_BaseShape* backgroundShape_ = nullptr;
    PtrList children_;
    int destroying_ = 0;
    QEL_WidgetCallback leftRelease_ = nullptr;
};

class QEL_RowCol : public QEL_ListManager {
public:
    void setShape(int code, QEL_BaseShape* shape) override;
    void setValue(int code, int value) override;
    void draw() override;
    // To the first child that contains the point.
    int leftButtonDown(int x, int y) override;
    int leftButtonUp(int x, int y) override;
    int rightButtonDown(int x, int y) override;
    int rightButtonUp(int x, int y) override;
    int mouseMove(int x, int y) override;
    void doLayout() override;

protected:
    void afterReplace() override;
    void afterDelete() override;
    bool clearsTopWidget() const override { return false; }

private:
    int orientation_ = 0;  // 0 a row, 1 a column
    int spacing_ = 0;
    int marginWidth_ = 0, marginHeight_ = 0;
    int columnAlign_ = 0;  // 2 centres a column's children
    int rowAlign_ = 1;     // 0 centres a row's children
};

class QEL_BulletinBoard : public QEL_ListManager {
public:
    void setShape(int code, QEL_BaseShape* shape) override;
    void setValue(int code, int value) override;
    // Clipped to the board: the background (tiled, once, or a fill), then the children.
    void draw() override;
    // Every child under the point in list order until one handles it.
    int leftButtonDown(int x, int y) override;
    int leftButtonUp(int x, int y) override;
    int rightButtonDown(int x, int y) override;
    int rightButtonUp(int x, int y) override;
    int mouseMove(int x, int y) override;
    // Children at their places; the board keeps its size.
    void doLayout() override;

protected:
    void afterReplace() override;
    void afterDelete() override;
    bool clearsTopWidget() const override { return true; }

private:
    int tryChildren(int (QEL_Widget::*press)(int, int), int x, int y);

    int tile_ = 0;
};

class QEL_Frame : public QEL_ManagerWidget {
public:
    ~QEL_Frame() override;
    void setColor(int code, const QEL_Color& color) override;
    void setShape(int code, QEL_BaseShape* shape) override;
    void setValue(int code, int value) override;
    void draw() override;
    // To the first child, only inside the margins.
    int leftButtonDown(int x, int y) override;
    int leftButtonUp(int x, int y) override;
    int rightButtonDown(int x, int y) override;
    int rightButtonUp(int x, int y) override;
    int mouseMove(int x, int y) override;
    void moveBy(int dx, int dy) override;
    void setManaged(bool managed) override;
    void removeChild(QEL_Widget* widget) override;
    // Fills the first child, else replaces the second.
    void insertChild(QEL_Widget* widget) override;
    void replaceChild(QEL_Widget* oldWidget, QEL_Widget* newWidget) override;
    void deleteChild(QEL_Widget*) override {}
    void unmanageChildren() override;
    void doLayout() override;

    QEL_Widget* getFirstChild() const { return first_; }
    QEL_Widget* getSecondChild() const { return second_; }

private:
    bool insideMargins(int x, int y) const;

    int marginWidth_ = 0, marginHeight_ = 0;
    int transparent_ = 1;
    QEL_BaseShape* backgroundShape_ = nullptr;
    int destroying_ = 0;
    QEL_Widget* first_ = nullptr;
    QEL_Widget* second_ = nullptr;
};

class QEL_FilterEffect : public QEL_ManagerWidget {
public:
    enum { FILTER_NONE = 0, FILTER_BRIGHTEN = 1, FILTER_DARKEN = 2, FILTER_BRIGHTEN_ROWS = 9 };
    ~QEL_FilterEffect() override;
    void setValue(int code, int value) override;
    // The child, then the filter over the effect's area (whenever drawn).
    void draw() override;
    // To the child, without a containment test.
    int leftButtonDown(int x, int y) override;
    int leftButtonUp(int x, int y) override;
    int rightButtonDown(int x, int y) override;
    int rightButtonUp(int x, int y) override;
    int mouseMove(int x, int y) override;
    void moveBy(int dx, int dy) override;
    void setManaged(bool managed) override;
    void removeChild(QEL_Widget* widget) override;
    void insertChild(QEL_Widget* widget) override;
    void replaceChild(QEL_Widget* oldWidget, QEL_Widget* newWidget) override;
    void deleteChild(QEL_Widget*) override {}
    void unmanageChildren() override;
    // Takes the child's size; without a child it keeps its own.
    void doLayout() override;

    QEL_Widget* getChild() const { return child_; }
    // ATTR_EFFECT: 0 none, else the filter drawn over the child.
    int getFilter() const { return filter_; }
    int getEffectAmount() const { return amount_; }

private:
    int filter_ = 0, amount_ = 0, amount2_ = 0;
    int destroying_ = 0;
    QEL_Widget* child_ = nullptr;
};

class QEL_ShapeContainer : public QEL_PrimitiveWidget {
public:
    void setCallback(int code, QEL_WidgetCallback function) override;
    void setShape(int code, QEL_BaseShape* shape) override;
    void setValue(int code, int value) override;
    void draw() override;
    int leftButtonDown(int x, int y) override;
    int leftButtonUp(int x, int y) override;
    int rightButtonDown(int x, int y) override;
    int rightButtonUp(int x, int y) override;
    QEL_BaseShape* getShape() const { return shape_; }

private:
    int transparent_ = 0;
    QEL_BaseShape* shape_ = nullptr;
    QEL_WidgetCallback leftRelease_ = nullptr;
    QEL_WidgetCallback rightRelease_ = nullptr;
    QEL_WidgetCallback rightPress_ = nullptr;
    QEL_WidgetCallback activate_ = nullptr;
};
