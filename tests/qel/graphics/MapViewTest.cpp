// The map view: scroll limits and zoom, following, texts, mouse forwarding, drag scrolling,
// redraw requests, and a headless golden scene of the placeholder art.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/clock/FakeClock.h"
#include "qel/foundation/TimeReq.h"
#include "qel/graphics/MGL_Shape.h"
#include "qel/graphics/QEL_Font.h"
#include "qel/graphics/QEL_MapShape.h"
#include "qel/graphics/map/QEL_IsoMap.h"
#include "qel/graphics/map/QEL_MapView.h"
#include "qel/graphics/map/entsprite.h"
#include "qel/graphics/widgets/QEL_DrawingArea.h"
#include "qel/graphics/widgets/WidgetCodes.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/GraphicsFixture.h"
#include "tools/assetgen/PictureAssets.h"

namespace {

// The view's callbacks are plain functions without user data, so the log has to live outside the
// fixture. Each event adds x and then y.
std::vector<int> mouseLog;
void logMouse(int x, int y) {
    mouseLog.push_back(x);
    mouseLog.push_back(y);
}

// Holds an 80 × 160 fine map, a 640 × 480 drawing area and a view that is not yet connected to
// either.
class MapViewTest : public ::testing::Test {
protected:
    MapViewTest() {
        QEL_TimeReq::resetForTests();
        // The drag state is shared by all views, so a drag left over from another test must be
        // cleared.
        QEL_MapView::resetDrag();
        mouseLog.clear();
        map.setCoarseTileWidth(96), map.setCoarseTileHeight(48);
        map.setFineTileWidth(48), map.setFineTileHeight(24);
        map.resizeWidth(80);
        map.resizeHeight(160);
        area.setValue(ATTR_WIDTH, 640);
        area.setValue(ATTR_HEIGHT, 480);
        // No screen is activated here, so the area is marked as realized by hand.
        area.setRealized(true);
        fx.gs().setRootWidget(&area);
    }
    ~MapViewTest() override {
        // The view lets go of the area first, then the root is cleared, and the sprites go before
        // the shapes they were drawn with.
        view.setDrawingArea(nullptr);
        fx.gs().setRootWidget(nullptr);
        map.deleteAllSprites();
        for (QEL_BaseShape* s : owned) delete s;
    }
    // Takes ownership of a shape and returns it with its own type, so it can be created right
    // inside a call. The fixture deletes it at the end.
    template <class T>
    T* keep(T* shape) {
        owned.push_back(shape);
        return shape;
    }
    // Not part of the constructor, because some checks need a view without an area or a map.
    void attach() {
        view.setDrawingArea(&area);
        view.setMap(&map);
    }
    GraphicsFixture fx;
    FakeClock clock;
    DiagCapture diag;
    QEL_IsoMap map;
    QEL_DrawingArea area;
    QEL_MapView view;
    std::vector<QEL_BaseShape*> owned;
};

TEST_F(MapViewTest, ScrollLimitsFollowTheZoom) {
    attach();
    EXPECT_EQ(view.getMaxScrollX(), map.pixelWidthCoarse() - 640);
    EXPECT_EQ(view.getMaxScrollY(), map.pixelHeightCoarse() - 480);
    view.setZoom(50, 50);
    // At 50 percent, 640 screen pixels show 1280 map pixels, so there is less left to scroll.
    EXPECT_EQ(view.getMaxScrollX(), map.pixelWidthCoarse() - 1280);
    view.scrollBy(0, 0);
    // Even rows start half a fine tile to the left, hence the 24. The last visible pixel, 1279,
    // gives (24 + 1279) / 48 = 27.
    EXPECT_EQ(view.getFineRange().right, (24 + 1280 - 1) / 48);
    view.scrollBy(-5, -5);
    EXPECT_EQ(view.getScrollX(), 0);
    EXPECT_EQ(view.getScrollY(), 0);
    view.scrollBy(100000, 30);
    // Each axis is limited on its own: x stops at its maximum while y still moves by the 30 asked
    // for.
    EXPECT_EQ(view.getScrollX(), view.getMaxScrollX());
    EXPECT_EQ(view.getScrollY(), 30);
    view.setZoom(0, -3);  // acts as 100
    EXPECT_EQ(view.getMaxScrollX(), map.pixelWidthCoarse() - 640);
}

TEST_F(MapViewTest, FollowKeepsTheSpriteAtItsOffsets) {
    attach();
    std::unique_ptr<MGL_Shape> figure(assets::figureFrame(300, 2, 0));
    auto* hero = new QEL_sSprite(&map, 1500, 1200, figure.get());
    view.followSprite(hero, 320, 240);
    // The offsets are the sprite's place on the screen, so the scroll is its position less the
    // offsets, here (1180, 960).
    EXPECT_EQ(view.getScrollX(), 1500 - 320);
    EXPECT_EQ(view.getScrollY(), 1200 - 240);
    hero->moveTo(1600, 1300);
    // The view has caught up with the moved sprite by the time it has drawn.
    view.draw();
    int sx = 0, sy = 0;
    view.mapToScreen(hero->getX(), hero->getY(), sx, sy);
    EXPECT_EQ(sx, 320);
    EXPECT_EQ(sy, 240);
    view.recentre();
    // Centring replaces the given offsets by half the area less 24 and 36, which makes them 296
    // and 204.
    EXPECT_EQ(view.getScrollX(), 1600 - (320 - 24));
    EXPECT_EQ(view.getScrollY(), 1300 - (240 - 36));
    area.setValue(ATTR_WIDTH, 600);  // the area re-centres its view
    // Half of 600 less 24 is 276, so the scroll becomes 1324 without another call to recentre.
    EXPECT_EQ(view.getScrollX(), 1600 - (300 - 24));
    delete hero;
    // The view must stop following when the sprite is deleted, or its next draw would use a dead
    // pointer.
    EXPECT_FALSE(view.isFollowing());
}

TEST_F(MapViewTest, BlackWithoutAMapAndNothingWithoutAnArea) {
    view.draw();  // no area: nothing
    fx.gs().setColor(MGL_Color(255, 0, 0));
    // Painting everything red first shows which pixels the view really blackens: those up to (639,
    // 479), and not the column next to them.
    fx.gs().fillRect(0, 0, 645, 505);
    view.setDrawingArea(&area);
    view.draw();
    EXPECT_EQ(fx.render().getPixel(0, 0), 0u);
    EXPECT_EQ(fx.render().getPixel(639, 479), 0u);
    EXPECT_NE(fx.render().getPixel(640, 479), 0u);
}

TEST_F(MapViewTest, TextsNeedAFontAndAText) {
    attach();
    MGL_Font font;
    view.showText("X", 0, 5, 5);
    EXPECT_FALSE(view.isTextVisible());  // no font yet
    view.setTextFont(&font);
    view.showText("", 0, 5, 5);
    EXPECT_FALSE(view.isTextVisible());
    view.showText("X", 0, 5, 5);
    EXPECT_TRUE(view.isTextVisible());
    view.showTextLines("one", "two", "three", 4, 10, 10);
    // The block of lines has its own font, so the one set for the single text does not count.
    EXPECT_FALSE(view.isTextBlockVisible());
    view.setBlockFont(&font);
    view.setBlockColor(MGL_Color(0, 255, 0));
    view.showTextLines("one", "two", "three", 4, 10, 10);
    EXPECT_TRUE(view.isTextBlockVisible());
    EXPECT_EQ(view.getTextBlockValue(), 4);
    view.draw();
    // Counts only pure white pixels. The block is green, so it cannot be mistaken for the single
    // text.
    int lit = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 620; x < 640; ++x) lit += fx.render().getPixel(x, y) == 0xFFFFu;
    EXPECT_GT(lit, 0);  // white text in the top-right corner
    view.hideText();
    view.hideTextLines();
    EXPECT_FALSE(view.isTextVisible());
    EXPECT_FALSE(view.isTextBlockVisible());
}

TEST_F(MapViewTest, MouseEventsArriveInMapCoordinates) {
    area.setValue(ATTR_X, 10);
    area.setValue(ATTR_Y, 20);
    attach();
    view.scrollBy(100, 50);
    view.setLeftDownCallback(logMouse);
    view.setMouseMoveCallback(logMouse);
    area.leftButtonDown(30, 40);
    // The area's corner is taken off and the scroll added: 30 - 10 + 100 = 120 and 40 - 20 + 50 =
    // 70.
    EXPECT_EQ(mouseLog, (std::vector<int>{120, 70}));
    view.setZoom(50, 200);
    area.mouseMove(30, 40);
    // The offset inside the area, (20, 20), is divided by the zoom before the scroll is added: 50
    // percent makes 40 of it and 200 percent makes 10, giving (140, 60).
    EXPECT_EQ(mouseLog, (std::vector<int>{120, 70, 140, 60}));

    // Dragging with the right button scrolls the other way.
    view.setZoom(100, 100);
    view.setDragScroll(1);
    mouseLog.clear();
    fx.gs().rightButtonDown(200, 200);
    area.mouseMove(190, 195);
    // The mouse went 10 left and 5 up, so the scroll grows from (100, 50) to (110, 55) and the map
    // moves along with the mouse.
    EXPECT_EQ(view.getScrollX(), 110);
    EXPECT_EQ(view.getScrollY(), 55);
    // One x and y pair: the move callback still runs during a drag.
    EXPECT_EQ(mouseLog.size(), 2u);
    fx.gs().rightButtonUp(190, 195);
    area.mouseMove(150, 150);
    // After the button is released, moving the mouse no longer scrolls.
    EXPECT_EQ(view.getScrollX(), 110);
    view.setDragScroll(0);
}

TEST_F(MapViewTest, ChangesAskForOneRedraw) {
    attach();
    std::unique_ptr<MGL_Shape> figure(assets::figureFrame(300, 2, 0));
    auto* s = new QEL_sSprite(&map, 500, 500, figure.get());
    EXPECT_TRUE(view.isRedrawPending());
    s->moveTo(510, 500);
    s->moveTo(520, 500);
    // Creating the sprite and moving it twice share a single waiting request, so many changes cost
    // one redraw.
    EXPECT_EQ(QEL_TimeReq::pendingCount(), 1);
    QEL_TimeReq::runDue();
    EXPECT_FALSE(view.isRedrawPending());
    // Running the request does not draw anything itself; it puts the area in the queue of widgets
    // to redraw.
    EXPECT_TRUE(fx.gs().isQueuedForRedraw(&area));
}

// Ground everywhere, a tree on some coarse tiles, three standing figures and a flat item,
// seen from scroll (200, 150).
TEST_F(MapViewTest, GoldenSceneOfThePlaceholderArt) {
    attach();
    // The picture numbers follow from column and row alone, so each run builds the same ground.
    // Column 3, row 2 gives 1 + 5 % 3 = 3 and 23 % 16 = 7.
    for (int row = 0; row < map.getCoarseRows(); ++row)
        for (int col = 0; col < map.getCoarseColumns(); ++col)
            map.setTile(col, row, QEL_TiledMap::GROUND,
                        keep(assets::groundTile(1 + (col + row) % 3, (col * 7 + row) % 16)));
    // Rows 2 to 23 and columns 1, 4 and 7 in steps of three make 24 objects, spaced so that ground
    // shows between them.
    for (int row = 2; row < 24; row += 3)
        for (int col = 1; col < 10; col += 3)
            map.setObjectTile(col, row, keep(assets::objectShape(19, col + row)));
    auto tileSprite = [&](int col, int row, QEL_BaseShape* shape, int kind) {
        int x = 0, y = 0;
        map.tileToScreenFine(col, row, x, y);
        auto* s = new QEL_sSprite(kind, &map, x, y, shape);
        s->setShape(shape);
    };
    // Tile (10, 22) is at (456, 276) on the map, which is (256, 126) on the screen after the
    // scroll of (200, 150).
    tileSprite(10, 22, keep(assets::figureFrame(287, 2, 3)), 0);
    tileSprite(13, 25, keep(assets::figureFrame(300, 4, 7)), 0);
    tileSprite(8, 30, keep(assets::figureFrame(1241, 6, 0)), 0);
    tileSprite(11, 27, keep(assets::labelledPicture(0, 5, 24, 16)), 1);
    view.scrollBy(200, 150);
    fx.gs().invalidateAll();
    view.draw();
    fx.gs().present();
    // The comparison returns a text that is empty when the pictures match, so a failure prints
    // what it says.
    EXPECT_EQ(compareWithGolden("mapview_scene.png", fx.render()), "");
}

}  // namespace
