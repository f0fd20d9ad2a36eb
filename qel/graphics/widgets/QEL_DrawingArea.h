// Two leaves that hand their work to callbacks. QEL_DrawingArea is a blank rectangle painted and
// driven by its callbacks (the map view draws the world through one) and the drop target of
// drag-and-drop; QEL_DragSource shows a picture and starts a drag with the right button by
// making the picture the graphics system's cursor shape until the right button is released.
#pragma once

#include "qel/graphics/QEL_Widget.h"

// What attaches to a drawing area to draw through it (the map view): told when the area's size
// changes so that it can centre itself again.
class QEL_DrawingAreaView {
public:
    virtual ~QEL_DrawingAreaView() = default;
    virtual void recentre() = 0;
};

class QEL_DrawingArea : public QEL_PrimitiveWidget {
public:
    void setCallback(int code, QEL_WidgetCallback function) override;
    void setValue(int code, int value) override;
    // The draw callback with the two draw data values, or a fill with the background colour.
    void draw() override;
    int leftButtonDown(int x, int y) override;
    int leftButtonUp(int x, int y) override;
    int rightButtonDown(int x, int y) override;
    // The drop callback while something is dragged, else the right-release callback.
    int rightButtonUp(int x, int y) override;
    int mouseMove(int x, int y) override;

    void attachView(QEL_DrawingAreaView* view) { view_ = view; }
    QEL_DrawingAreaView* getView() const { return view_; }

private:
    QEL_WidgetCallback leftDown_ = nullptr;
    QEL_WidgetCallback leftUp_ = nullptr;
    QEL_WidgetCallback rightDown_ = nullptr;
    QEL_WidgetCallback rightUp_ = nullptr;
    QEL_WidgetCallback motion_ = nullptr;
    QEL_WidgetCallback drop_ = nullptr;
    QEL_WidgetCallback draw_ = nullptr;
    int drawData_[2] = {0, 0};
    QEL_DrawingAreaView* view_ = nullptr;
};

class QEL_DragSource : public QEL_PrimitiveWidget {
public:
    void setCallback(int code, QEL_WidgetCallback function) override;
    // Stores the picture; the size is the widget's own.
    void setShape(int code, QEL_BaseShape* shape) override;
    void draw() override;
    int leftButtonDown(int x, int y) override;
    // Puts the picture (or nothing) on the cursor and calls the drag callback.
    int rightButtonDown(int x, int y) override;

    QEL_BaseShape* getShape() const { return shape_; }

private:
    QEL_BaseShape* shape_ = nullptr;
    QEL_WidgetCallback drag_ = nullptr;
    QEL_WidgetCallback activate_ = nullptr;
};
