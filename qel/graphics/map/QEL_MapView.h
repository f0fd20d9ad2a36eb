// Shows a tiled map inside a drawing area: keeps the scroll position and zoom, has the map
// compute the visible tiles, draws the map and two kinds of text, follows a sprite so that it
// stays at a fixed place, scrolls while the right button drags and turns the area's mouse
// events into map coordinates. It observes the map and the followed sprite and asks for a
// redraw (through its time request, so many changes in one pass cause one redraw) when either
// changes. A zoom of 0 or less counts as 100. User-interface thread only.
#pragma once

#include <vector>

#include "qel/foundation/QEL_String.h"
#include "qel/foundation/Subject.h"
#include "qel/foundation/TimeReq.h"
#include "qel/graphics/QEL_Color.h"
#include "qel/graphics/QEL_Rect.h"
#include "qel/graphics/widgets/QEL_DrawingArea.h"

class QEL_AnimatedShape;
class QEL_BaseShape;
class QEL_BaseSprite;
class QEL_Font;
class QEL_TiledMap;
class QEL_Widget;

// The view must go before its drawing area (or leave it with setDrawingArea(nullptr)).
class QEL_MapView : public QEL_Observer, public QEL_Callback, public QEL_DrawingAreaView {
public:
    using MouseCallback = void (*)(int mapX, int mapY);
    enum Corner { TOP_RIGHT = 0, TOP_LEFT = 1, BOTTOM_RIGHT = 2, BOTTOM_LEFT = 3 };

    QEL_MapView();
    ~QEL_MapView() override;

    void update(QEL_Subject* subject) override;
    void subjectGone(QEL_Subject* subject) override;
    virtual void scrollBy(int dx, int dy);
    // The redraw request fired.
    void callback(int code) override;
    void requestRedraw();

    void setMap(QEL_TiledMap* map);
    void setDrawingArea(QEL_DrawingArea* area);
    void setZoom(int x, int y);
    void updateScrollLimits();
    void followSprite(QEL_BaseSprite* sprite, int offsetX, int offsetY);
    void recentre() override;
    void showText(const QEL_String& text, int corner, int offsetX, int offsetY);
    void hideText();
    void showTextLines(const QEL_String& line1, const QEL_String& line2, const QEL_String& line3, int value,
                       int x, int y);
    void hideTextLines();
    void setMouseMoveCallback(MouseCallback f);
    void setLeftDownCallback(MouseCallback f);
    void setLeftUpCallback(MouseCallback f);
    void setRightDownCallback(MouseCallback f);
    void setDragScroll(int on);
    void mapToScreen(int x, int y, int& sx, int& sy) const;
    void draw();

    // Set by the owner.
    void setTextFont(QEL_Font* font) { textFont_ = font; }
    void setTextColor(const QEL_Color& c) { textColor_.setValue(c.getValue()), hasTextColor_ = true; }
    void setBlockFont(QEL_Font* font) { blockFont_ = font; }
    void setBlockColor(const QEL_Color& c) { blockColor_.setValue(c.getValue()), hasBlockColor_ = true; }

    // --- What the map and the client read ---
    QEL_TiledMap* getMap() const { return map_; }
    QEL_DrawingArea* getDrawingArea() const { return area_; }
    QEL_Widget* getDrawingAreaWidget() const;
    int getScrollX() const { return scrollX_; }
    int getScrollY() const { return scrollY_; }
    int getMaxScrollX() const { return maxScrollX_; }
    int getMaxScrollY() const { return maxScrollY_; }
    int getZoomX() const { return zoomX_ > 0 ? zoomX_ : 100; }
    int getZoomY() const { return zoomY_ > 0 ? zoomY_ : 100; }
    const QEL_Rect& getFineRange() const { return fine_; }
    const QEL_Rect& getCoarseRange() const { return coarse_; }
    void setVisibleRanges(const QEL_Rect& fine, const QEL_Rect& coarse) { fine_ = fine, coarse_ = coarse; }
    int isFollowing() const { return following_; }
    QEL_BaseSprite* getFollowed() const { return followed_; }
    int isTextVisible() const { return textVisible_; }
    int isTextBlockVisible() const { return blockVisible_; }
    int getTextBlockValue() const { return blockValue_; }
    int isDragScroll() const { return dragScroll_; }
    bool isRedrawPending() const { return redraw_.isQueued(); }

    // The map drew an animated shape: it runs (unless animations are held) and this view
    // watches it.
    void animationDrawn(QEL_AnimatedShape* shape);
    // Held: drawn animations are not started (a still picture).
    void holdAnimations(int on) { animationsHeld_ = on; }

    // The area's mouse events (the drawing area's callbacks land here).
    void forwardMouse(int code, int px, int py);
    void dragPress(int px, int py);
    void dragMotion(int px, int py);
    void dragRelease();

    // The drag position all views share (-1 when not dragging); tests reset it.
    static void resetDrag();

private:
    void followScroll();
    void toMap(int px, int py, int& mx, int& my) const;
    void installCallbacks();
    bool areaIsShown() const;

    QEL_TiledMap* map_ = nullptr;
    int zoomX_ = 100, zoomY_ = 100;
    QEL_DrawingArea* area_ = nullptr;
    int scrollX_ = 0, scrollY_ = 0, maxScrollX_ = 0, maxScrollY_ = 0;
    QEL_Rect fine_, coarse_;
    int dragScroll_ = 0;
    QEL_TimeReq redraw_;
    MouseCallback mouseMove_ = nullptr, leftDown_ = nullptr, leftUp_ = nullptr, rightDown_ = nullptr;
    int following_ = 0;
    QEL_BaseSprite* followed_ = nullptr;
    int followX_ = 0, followY_ = 0;
    int textVisible_ = 0, textCorner_ = 0;
    QEL_String text_;
    int textX_ = 0, textY_ = 0;
    int blockVisible_ = 0;
    QEL_String lines_[3];
    int blockValue_ = 0, blockX_ = 0, blockY_ = 0;
    QEL_Font* textFont_ = nullptr;
    MGL_Color textColor_;
    bool hasTextColor_ = false;
    QEL_Font* blockFont_ = nullptr;
    MGL_Color blockColor_;
    bool hasBlockColor_ = false;
    std::vector<QEL_AnimatedShape*> animations_;  // the animated shapes this view watches
    int animationsHeld_ = 0;
};
