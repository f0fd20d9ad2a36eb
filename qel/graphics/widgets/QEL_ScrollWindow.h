// The scroll window: shows part of one child that may be larger than the window, with a
// vertical and a horizontal bar (two arrows, a track and a thumb, each a picture when the bar's
// shapes are given, else drawn) that appear when the child does not fit. Scrolling moves the
// child itself; holding an arrow repeats the 5-pixel step every 10 ms.
#pragma once

#include "qel/foundation/TimeReq.h"
#include "qel/graphics/QEL_Widget.h"

class GraphicsSystem;

class QEL_ScrollWindow : public QEL_ManagerWidget, public QEL_Callback {
public:
    static constexpr int REPEAT_MS = 10;
    static constexpr int BAR = 15;

    ~QEL_ScrollWindow() override;
    void setColor(int code, const QEL_Color& color) override;
    // Shapes come only through setScrollBarShapes.
    void setShape(int, QEL_BaseShape*) override {}
    void setValue(int code, int value) override;
    void draw() override;
    int leftButtonDown(int x, int y) override;
    int leftButtonUp(int x, int y) override;
    int mouseMove(int x, int y) override;
    void removeChild(QEL_Widget* widget) override;
    // Every layout scrolls back to the top-left.
    void doLayout() override;
    void insertChild(QEL_Widget* widget) override;
    void replaceChild(QEL_Widget* oldWidget, QEL_Widget* newWidget) override;
    void deleteChild(QEL_Widget*) override {}
    void unmanageChildren() override;
    // The view: the window less its bars.
    bool childClipRect(int& left, int& top, int& right, int& bottom) const override;
    virtual int leaveTest(int, int) { return 1; }
    // The arrow repeat.
    void callback(int code) override;

    // Orientation 1: the vertical bar's up, down, track and thumb; else the horizontal bar's left,
    // right, track and thumb.
    void setScrollBarShapes(int orientation, QEL_BaseShape* a, QEL_BaseShape* b, QEL_BaseShape* c,
                            QEL_BaseShape* d);
    void setThumbOffset(int dx) { thumbOffset_ = dx; }
    void setBarOffset(int dx) { setThumbOffset(dx); }
    void setAlwaysVertical(bool on) { alwaysVertical_ = on ? 1 : 0; }

    QEL_Widget* getChild() const { return child_; }
    int getViewWidth() const { return viewWidth_; }
    int getViewHeight() const { return viewHeight_; }
    bool isVerticalShown() const { return verticalShown_ != 0; }
    bool isHorizontalShown() const { return horizontalShown_ != 0; }
    int getVerticalThumb() const { return vThumbPos_; }
    bool isRepeating() const { return repeat_.isQueued(); }
    // The child's offset from the window's top-left (0 or negative).
    int scrollX() const;
    int scrollY() const;

private:
    void computeBars();
    void computeThumbs();
    void step(int code);
    void afterMove();
    void drawDrawnHorizontal(GraphicsSystem& gs);
    void drawVertical(GraphicsSystem& gs);
    bool onUp(int rx, int ry) const;
    bool onDown(int rx, int ry) const;
    bool onLeft(int rx, int ry) const;
    bool onRight(int rx, int ry) const;

    QEL_Widget* child_ = nullptr;
    MGL_Color barColor_;
    int disabled_ = 0;
    QEL_BaseShape* vUp_ = nullptr;
    QEL_BaseShape* vDown_ = nullptr;
    QEL_BaseShape* vTrack_ = nullptr;
    QEL_BaseShape* vThumb_ = nullptr;
    QEL_BaseShape* hLeft_ = nullptr;
    QEL_BaseShape* hRight_ = nullptr;
    QEL_BaseShape* hTrack_ = nullptr;
    QEL_BaseShape* hThumb_ = nullptr;
    int alwaysVertical_ = 0;
    int vDragging_ = 0, vGrab_ = 0, vThumbPos_ = 0;
    int hDragging_ = 0, hGrab_ = 0, hThumbPos_ = 0;
    int step_ = 5;
    int transparent_ = 1;
    int destroying_ = 0;
    QEL_TimeReq repeat_;
    int viewWidth_ = 0, viewHeight_ = 0;
    int verticalShown_ = 0, horizontalShown_ = 0;
    int verticalDrawn_ = 1, horizontalDrawn_ = 1;
    int hArrowWidth_ = 0, hArrowHeight_ = 0, vArrowWidth_ = 0, vArrowHeight_ = 0;
    int hThumbWidth_ = 0, vThumbHeight_ = 0;
    int thumbOffset_ = 0;
};
