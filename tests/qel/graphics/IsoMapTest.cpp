// The isometric map's projection, neighbours, sizing, sprite tiles and passes; walking, ramping
// and flying sprites.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/clock/FakeClock.h"
#include "qel/foundation/TimeReq.h"
#include "qel/graphics/MGL_Shape.h"
#include "qel/graphics/QEL_Font.h"
#include "qel/graphics/QEL_MapShape.h"
#include "qel/graphics/map/QEL_IsoMap.h"
#include "qel/graphics/map/QEL_MissileSprite.h"
#include "qel/graphics/map/entsprite.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GraphicsFixture.h"
#include "tools/assetgen/PictureAssets.h"

namespace {

// The client's grids: fine 48 × 24, coarse 96 × 48.
void sizeMap(QEL_IsoMap& map, int fineCols, int fineRows) {
    // The tile sizes go in before the grid size, because a map without them refuses to size its
    // grid and only reports it.
    map.setCoarseTileWidth(96), map.setCoarseTileHeight(48);
    map.setFineTileWidth(48), map.setFineTileHeight(24);
    // The two sizes are set one after the other, so the map passes through a state with its
    // columns set and no rows yet.
    map.resizeWidth(fineCols);
    map.resizeHeight(fineRows);
}

// Rows are staggered: a fine row starts 12 pixels below the one before, and even rows sit 24
// pixels further left than odd ones. The first loop goes from pixels to tiles, and the checks
// after it go from tiles to pixels on both grids.
TEST(IsoMapGeometry, ScreenToTileAndBack) {
    QEL_IsoMap map;
    sizeMap(map, 40, 80);
    struct Case {
        int x, y, col, row;
    };
    // Tile (0, 1) is the diamond in the box from (0, 0) to (47, 23), so its centre (24, 12) and
    // bottom tip (24, 23) belong to it. Three of the box's corners belong to the neighbours: (0,
    // 0) to tile (0, 0), (47, 0) to (1, 0) and (0, 23) to (0, 2).
    for (const Case& c :
         {Case{24, 12, 0, 1}, Case{0, 0, 0, 0}, Case{47, 0, 1, 0}, Case{24, 23, 0, 1}, Case{0, 23, 0, 2}}) {
        int col = -1, row = -1;
        map.screenToTileFine(c.x, c.y, col, row);
        EXPECT_EQ(col, c.col) << c.x << "," << c.y;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    }
    int x = 0, y = 0;
    // The fine conversion gives the bottom left corner of the tile's box: row 1 ends at y = 24,
    // and row 0 ends at 12 and starts half a tile to the left, at -24.
    map.tileToScreenFine(0, 1, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 24);
    map.tileToScreenFine(0, 0, x, y);
    EXPECT_EQ(x, -24);
    EXPECT_EQ(y, 12);
    // The coarse conversion gives the top left corner instead. Adding half a tile, (48, 24), to
    // (96, 48) gives the centre (144, 72), which the next check converts back to (1, 3).
    map.tileToScreenCoarse(1, 3, x, y);
    EXPECT_EQ(x, 96);
    EXPECT_EQ(y, 48);
    int col = 0, row = 0;
    map.screenToTileCoarse(96 + 48, 72, col, row);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 3);
    // The pixel size leaves out one column and one row step, so the half tiles at the staggered
    // edges are not counted: 40 columns give 39 × 48 and 80 rows give 79 × 12.
    EXPECT_EQ(map.pixelWidthFine(), 39 * 48);
    EXPECT_EQ(map.pixelHeightFine(), 79 * 12);
    EXPECT_EQ(map.getCoarseColumns(), 20);
    EXPECT_EQ(map.pixelHeightCoarse(), 39 * 24);
}

TEST(IsoMapGeometry, NeighboursInOrder) {
    QEL_IsoMap map;
    sizeMap(map, 20, 20);
    int cols[8], rows[8];
    // The eight neighbours run clockwise from straight up, which is two rows away. The diagonal
    // columns depend on the row's parity: up-right of (5, 5) is (6, 4), but from an even row the
    // column would stay 5. The last argument picks the grid, 1 for fine and 0 for coarse.
    map.getNeighbours8(5, 5, cols, rows, 1);  // odd row: p = 1
    const int expect8[8][2] = {{5, 3}, {6, 4}, {6, 5}, {6, 6}, {5, 7}, {5, 6}, {4, 5}, {5, 4}};
    // Column and row are packed into one number so that one check covers both. Rows stay below 100
    // here, so different tiles cannot give the same number, and a tile outside gives -101.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(cols[i] * 100 + rows[i], expect8[i][0] * 100 + expect8[i][1]) << i;
    map.getNeighbours4(5, 4, cols, rows, 1);  // even row: p = 0
    // The four neighbours are those sharing an edge, clockwise from up-right: up-right,
    // down-right, down-left, up-left.
    const int expect4[4][2] = {{5, 3}, {5, 5}, {4, 5}, {4, 3}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(cols[i] * 100 + rows[i], expect4[i][0] * 100 + expect4[i][1]) << i;
    // At the corner the list keeps its eight places. A neighbour outside the grid is written as
    // (-1, -1), so an index still names the same direction.
    map.getNeighbours8(0, 0, cols, rows, 1);
    const int edge8[8][2] = {{-1, -1}, {-1, -1}, {1, 0}, {0, 1}, {0, 2}, {-1, -1}, {-1, -1}, {-1, -1}};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(cols[i] * 100 + rows[i], edge8[i][0] * 100 + edge8[i][1]) << i;
    // The coarse grid is 10 × 10: (9, 9)'s right-hand neighbours fall outside.
    map.getNeighbours8(9, 9, cols, rows, 0);
    EXPECT_EQ(cols[2], -1);
    EXPECT_EQ(cols[0], 9);

    // Straight up and down count as neighbours although they are two rows away; the tile itself
    // does not count.
    EXPECT_TRUE(map.isNeighbour(5, 4, 5, 6));
    EXPECT_FALSE(map.isNeighbour(5, 4, 5, 4));
    for (int i = 0; i < 8; ++i) {
        map.getNeighbours8(5, 5, cols, rows, 1);
        EXPECT_TRUE(map.isNeighbour(5, 5, cols[i], rows[i])) << i;
    }
    // Tile (4, 4) looks like the upper left neighbour, but from odd row 5 that is (5, 4), so the
    // parity decides here too.
    EXPECT_FALSE(map.isNeighbour(5, 5, 4, 4));
    EXPECT_FALSE(map.isNeighbour(5, 5, 5, 9));
}

TEST(IsoMapSizing, ChecksAndKeepsTheSharedRegion) {
    DiagCapture diag;
    QEL_IsoMap unsized;
    // Without tile sizes the call leaves the grid empty, and reading a tile from it gives null
    // instead of reaching into memory.
    unsized.resizeWidth(10);
    unsized.resizeHeight(10);
    EXPECT_TRUE(diag.contains("Map tile sizes not set - grid not sized\n"));
    EXPECT_EQ(unsized.getTile(0, 0, 1), nullptr);

    QEL_IsoMap big;
    // The rows are still 0 when the width is refused, which is why the message says 5000 x 0. The
    // refused width is not kept either.
    sizeMap(big, 5000, 10);
    EXPECT_TRUE(diag.contains("Map grid 5000 x 0 too large - not sized\n"));
    EXPECT_EQ(big.getFineColumns(), 0);

    QEL_IsoMap map;
    // Eight fine columns and rows make a coarse grid half as large each way, 4 × 4, so (7, 7)
    // exists only in the fine layer.
    sizeMap(map, 8, 8);
    MGL_Shape* tag = new MGL_Shape();
    map.setTile(1, 1, QEL_TiledMap::GROUND, tag);
    map.setTile(7, 7, QEL_TiledMap::FINE, tag);
    map.setTile(7, 7, QEL_TiledMap::GROUND, tag);  // outside the 4 × 4 coarse grid
    map.setTile(1, 1, 3, tag);
    map.setCellByte(2, 3, 7);
    // A cell byte that was never set reads 120, and the cells a later resize adds start with the
    // same value.
    EXPECT_EQ(map.getCellByte(0, 0), 120);
    map.resizeWidth(8);  // unchanged: nothing happens
    // Growing from 8 to 12 columns must keep each old cell at its column and row, though the row
    // length changes. (2, 3) keeps its 7, while (11, 7) lies in the new columns and reads 120.
    map.resizeWidth(12);
    EXPECT_EQ(map.getCoarseColumns(), 6);
    EXPECT_EQ(map.getTile(1, 1, QEL_TiledMap::GROUND), tag);
    EXPECT_EQ(map.getTile(7, 7, QEL_TiledMap::FINE), tag);
    EXPECT_EQ(map.getCellByte(2, 3), 7);
    EXPECT_EQ(map.getCellByte(11, 7), 120);
    // A width of 0 empties the grid, so the tile set before is gone.
    map.resizeWidth(0);
    EXPECT_EQ(map.getTile(1, 1, QEL_TiledMap::GROUND), nullptr);
    // The shape belongs to the test: the map stores the pointer in its layers, and dropping the
    // grid does not delete it.
    delete tag;
}

// Sets up a 40 × 80 fine map on a fake clock. Tests create sprites with new and leave them to the
// map, which deletes those still there at the end.
class MapScene : public ::testing::Test {
protected:
    MapScene() {
        // Time requests are static and outlive a test, so they are reset before the map is used.
        QEL_TimeReq::resetForTests();
        sizeMap(map, 40, 80);
    }
    ~MapScene() override { map.deleteAllSprites(); }
    // A sprite standing on fine tile (col, row).
    QEL_sSprite* standOn(int col, int row, QEL_BaseShape* shape, int kind = 0) {
        int x = 0, y = 0;
        // A sprite's position is the bottom left corner of its tile's box, so the fine conversion
        // gives it directly. Kind 0 stands on the tile and kind 1 lies flat.
        map.tileToScreenFine(col, row, x, y);
        auto* s = new QEL_sSprite(kind, &map, x, y, shape);
        s->setShape(shape);
        return s;
    }
    // Computes which tiles are visible from the scroll position and draws them. Drawing is also
    // what records which sprite is on which tile, so spriteOnTile and flatSpriteOnTile are asked
    // only after it.
    void drawAt(int scrollX, int scrollY) {
        QEL_IsoMap::Scene scene;
        scene.scrollX = scrollX, scene.scrollY = scrollY;
        map.visibleRange(scrollX, scrollY, 646, 506, 100, 100, scene.fine, scene.coarse);
        map.drawScene(scene);
    }
    // Members are destroyed in reverse order, so the map goes while the graphics, the clock and
    // the message capture still exist.
    GraphicsFixture fx;
    FakeClock clock;
    DiagCapture diag;
    QEL_IsoMap map;
};

TEST_F(MapScene, TwoStandingSpritesOnOneTileShowTheLastAdded) {
    std::unique_ptr<MGL_Shape> a(assets::figureFrame(300, 0, 0)), b(assets::figureFrame(301, 0, 0));
    QEL_sSprite* first = standOn(4, 6, a.get());
    QEL_sSprite* second = standOn(4, 6, b.get());
    QEL_sSprite* flat1 = standOn(5, 6, a.get(), 1);
    QEL_sSprite* flat2 = standOn(5, 6, b.get(), 1);
    drawAt(0, 0);
    // Each standing sprite drawn on a tile replaces the one recorded before, so the last added
    // wins; flat sprites follow the opposite rule.
    EXPECT_EQ(map.spriteOnTile(4, 6), second);
    EXPECT_NE(map.spriteOnTile(4, 6), first);
    EXPECT_EQ(map.flatSpriteOnTile(5, 6), flat1);  // the earliest flat sprite keeps its tile
    (void)flat2;
    int col = 0, row = 0;
    second->getTile(col, row);
    EXPECT_EQ(col, 4);
    EXPECT_EQ(row, 6);
    // All four sprites still have id 0, and the search finds the one added last.
    EXPECT_EQ(map.findSprite(0), flat2);
    second->setSpriteId(7);
    EXPECT_EQ(map.findSprite(7), second);
    // The sprite drawn over the other at the same place: its pixels show.
    int left = 0, top = 0, right = 0, bottom = 0;
    second->getBounds(left, top, right, bottom);
    EXPECT_EQ(map.spriteAt((left + right) / 2, top + 30), second);  // ties: the more recent
    EXPECT_EQ(map.spriteAt(left - 5, top - 5), nullptr);
    map.dumpSprites();
    // The list also runs from newest to oldest: the two flat sprites, then the second with its new
    // id 7, then the first.
    EXPECT_TRUE(diag.contains("SPRITES ON MAP:\n\tid = 0\n\tid = 0\n\tid = 7\n\tid = 0\n"));
    // A sprite that goes leaves the tile it was drawn on.
    delete second;
    // Deleting the sprite clears its tile's record but does not look for another one there. The
    // first sprite shows up again only after the next draw.
    EXPECT_EQ(map.spriteOnTile(4, 6), nullptr);
    drawAt(0, 0);
    EXPECT_EQ(map.spriteOnTile(4, 6), first);
}

TEST_F(MapScene, LabelsOnlyAtFullZoom) {
    MGL_Font font;  // the kit's built-in face
    // Labels are switched on from the start, so the zoom alone explains why none appears at 50
    // percent.
    map.labelsEnabled = 1;
    map.setLabel(2, 3, "Gate", &font, MGL_Color(255, 255, 255));
    const MapLabel* label = map.findLabel(2, 3);
    ASSERT_NE(label, nullptr);
    int x = 0, y = 0;
    map.tileToScreenCoarse(2, 3, x, y);
    // Counts the pixels that are not black in the tile's 96 × 48 box, whose top left corner is
    // (192, 48). The map has no tiles or sprites, so any such pixel comes from the label.
    auto countLit = [&] {
        int lit = 0;
        for (int py = y; py < y + 48; ++py)
            for (int px = x; px < x + 96; ++px) lit += fx.render().getPixel(px, py) != 0;
        return lit;
    };
    QEL_IsoMap::Scene scene;
    map.visibleRange(0, 0, 646, 506, 100, 100, scene.fine, scene.coarse);
    scene.zoomX = scene.zoomY = 50;
    map.drawScene(scene);
    EXPECT_EQ(countLit(), 0);
    scene.zoomX = scene.zoomY = 100;
    map.drawScene(scene);
    EXPECT_GT(countLit(), 10);
    // A tile holds one label: setting it again replaces the text and the count stays 1.
    map.setLabel(2, 3, "Other", &font, MGL_Color(255, 255, 255));
    EXPECT_EQ(map.getLabelCount(), 1);
    map.removeLabel(2, 3);
    EXPECT_EQ(map.getLabelCount(), 0);
}

TEST_F(MapScene, PositionsFromMinusATileAreValid) {
    std::unique_ptr<MGL_Shape> a(assets::figureFrame(300, 0, 0));
    // Tile (0, 0) stands at (-24, 12), so the position check has to accept a slightly negative x.
    standOn(0, 0, a.get());
    EXPECT_FALSE(diag.contains("Sprite check failed"));
    // An x of -100 is more than a tile outside. The constructor reports it but still gives a
    // sprite.
    auto* off = new QEL_sSprite(&map, -100, 5, a.get());
    EXPECT_TRUE(diag.contains("Sprite check failed - id 0 at (-100, 5)\n"));
    delete off;
}

// Logs its name when drawn, so a test sees the order of the passes.
class LoggingShape : public QEL_Shape {
public:
    // The log is borrowed and shared by several shapes, so their letters end up in one string in
    // drawing order.
    LoggingShape(std::string* log, char name, int w, int h) : log_(log), name_(name), w_(w), h_(h) {}
    int getWidth() override { return w_; }
    int getHeight() override { return h_; }
    void draw(int, int) override { *log_ += name_; }
    // Adds nothing to the log, so the order can be read only from scenes drawn at full size.
    void drawScaled(int, int, int, int) override {}
    int hasTransparency() override { return 1; }
    QEL_Color getTransparentColor() override { return QEL_Color(); }
    PaletteEntry* getPalette() override { return nullptr; }
    int isTransparentAt(int, int) override { return 0; }
    void getBounds(int& l, int& t, int& r, int& b) override { l = t = 0, r = w_ - 1, b = h_ - 1; }

private:
    std::string* log_;
    char name_;
    int w_, h_;
};

TEST_F(MapScene, ObjectsDrawNowOrAfterTheTileByTheirMapData) {
    std::string log;
    LoggingShape figure(&log, 's', 40, 72), behind(&log, 'b', 40, 72), fine(&log, 'f', 48, 24);
    struct Case {
        const char* what;
        int values[12];
        bool fineShape, sprite;
        const char* order;  // one pass, anchor tile (4, 8) and its neighbours behind
    };
    const Case cases[] = {
        {"empty tile: drawn now", {}, false, false, "o"},
        {"plain map data: now, then the tile", {}, false, true, "os"},
        {"m5 set: deferred after the tile", {0, 0, 0, 0, 0, 1}, false, true, "so"},
        {"m4 set without m0: deferred", {0, 0, 0, 0, 1}, true, false, "fo"},
        {"m0 and m6: sprites behind drawn again", {1, 0, 0, 0, 0, 0, 1}, false, true, "obs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QEL_IsoMap m;
        sizeMap(m, 20, 40);
        auto* object = new QEL_MapShape(new LoggingShape(&log, 'o', 96, 60));
        // Entries the case leaves out are zero, so all twelve map values are set each time.
        std::memcpy(object->mapValue, c.values, sizeof c.values);
        // Coarse (2, 4) covers fine columns and rows at twice the numbers, hence the anchor (4,
        // 8).
        m.setObjectTile(2, 4, object);  // anchored on fine tile (4, 8)
        if (c.fineShape) m.setTile(4, 8, QEL_TiledMap::FINE, &fine);
        int x = 0, y = 0;
        QEL_sSprite* back = nullptr;
        if (c.sprite) {
            m.tileToScreenFine(4, 7, x, y);  // up-right of the anchor
            back = new QEL_sSprite(&m, x, y, &behind);
            m.tileToScreenFine(4, 8, x, y);
            new QEL_sSprite(&m, x, y, &figure);
        }
        QEL_IsoMap::Scene scene;
        m.visibleRange(0, 0, 640, 480, 100, 100, scene.fine, scene.coarse);
        log.clear();
        m.drawScene(scene);
        // Both passes draw the sprites; the object layer is only in the first.
        std::string first = log.substr(0, log.size() - (c.sprite ? 2 : 0) - (c.fineShape ? 1 : 0));
        // With plain map data the whole log is "bosbs": the first pass gives "bos" and the second
        // "bs". Cutting off the second pass's two letters leaves "bos"; a fine shape is one letter
        // instead.
        std::string expected = c.order;
        if (c.sprite) expected = "b" + expected;  // the sprite behind, on its own row first
        EXPECT_EQ(first, expected);
        m.deleteAllSprites();
        (void)back;
        delete object;
    }
    QEL_MapShape codes(nullptr);
    for (int i = 0; i < 12; ++i) codes.mapValue[i] = 10 + i;
    codes.mapKind = 5;
    // Each edge has three values in a row, so edge e with argument i reads entry (e - 1) * 3 + i.
    // Edge 2 with 1 reads entry 4, which is 14, and edge 4 with 2 reads entry 11, which is 21.
    EXPECT_EQ(codes.getEdgeCode1(0), 10);
    EXPECT_EQ(codes.getEdgeCode2(1), 14);
    EXPECT_EQ(codes.getEdgeCode4(2), 21);
    // The argument runs from 0 to 2. Outside that the code is 0, not the next edge's value.
    EXPECT_EQ(codes.getEdgeCode3(3), 0);
    EXPECT_EQ(codes.getCentreCode(), 5);
}

// ---- Walking ----

class Walking : public MapScene {
protected:
    // One figure serves every walking test, since these look at positions and speeds and not at
    // pixels.
    Walking() : shape(assets::figureFrame(300, 0, 0)) {}
    std::unique_ptr<MGL_Shape> shape;
};

// Speed is in milliseconds per pixel, so a lower number is faster: the more waypoints wait, the
// lower the target and the bigger the change per step. With 7 queued it drops by 4, from 20 to 16,
// 12, 8, and then stops at the target 6 rather than passing it. A sprite starts at 20 even if its
// velocity is 2.
TEST_F(Walking, RampTowardTheTargetSpeed) {
    struct Case {
        int velocity, queued;
        std::vector<int> speeds;
        int target;
    };
    for (const Case& c :
         {Case{20, 4, {18, 16, 14, 13}, 13}, Case{20, 7, {16, 12, 8, 6}, 6}, Case{2, 6, {16, 12}, 1},
          Case{20, 2, {20, 20}, 20}, Case{20, 3, {19, 18, 17, 16, 16}, 16}}) {
        SCOPED_TRACE(c.queued);
        QEL_sSprite s(&map, 1000, 1000, shape.get());
        s.setVelocity(c.velocity);
        // The first call starts a segment and is not counted as queued; the calls after it add the
        // waypoints.
        s.walkTo(2000, 1000, 1);
        for (int i = 0; i < c.queued; ++i) s.walkTo(2000 + 100 * (i + 1), 1000, 1);
        EXPECT_EQ(s.getTargetSpeed(), c.target);
        for (int expected : c.speeds) {
            // The clock stands still, so the speed changes once per step call and not with elapsed
            // time.
            s.step();
            EXPECT_EQ(s.getCurrentSpeed(), expected);
        }
    }
}

TEST_F(Walking, AdvanceFollowsTheLineWithRemainders) {
    QEL_sSprite s(&map, 100, 100, shape.get());
    s.walkTo(130, 140, 0);
    ASSERT_TRUE(s.isWalking());
    clock.advance(30);  // the walk started one speed interval (20 ms) back: 50 ms
    s.step();
    // The line is 30 by 40, so 50 long. 50 ms at 20 ms per pixel is 2 whole pixels: x moves 2 * 30
    // / 50 = 1 with remainder 10, y moves 2 * 40 / 50 = 1 with remainder 30.
    EXPECT_EQ(s.getX(), 101);
    EXPECT_EQ(s.getY(), 101);
    EXPECT_EQ(s.getLine().remX, 10);
    EXPECT_EQ(s.getLine().remY, 30);
    clock.advance(50);
    s.step();
    // Two pixels again, as the 10 ms left over earlier are not added. The remainders are: x gets
    // (60 + 10) / 50 = 1 with 20 left, y gets (80 + 30) / 50 = 2 with 10 left.
    EXPECT_EQ(s.getX(), 102);
    EXPECT_EQ(s.getY(), 103);
    EXPECT_EQ(s.getLine().remX, 20);
    EXPECT_EQ(s.getLine().remY, 10);
    // Far enough in time to arrive: clamped on the target, then stopped on the next step.
    clock.advance(5000);
    s.step();
    EXPECT_EQ(s.getX(), 130);
    EXPECT_EQ(s.getY(), 140);
    EXPECT_TRUE(s.isWalking());
    s.step();
    EXPECT_FALSE(s.isWalking());
}

TEST_F(Walking, WaypointsQueueSkipAndStop) {
    QEL_sSprite s(&map, 100, 100, shape.get());
    s.walkTo(100, 100, 0);
    EXPECT_FALSE(s.isWalking());  // its own position
    // This starts the segment to 200; the following three points wait in the queue.
    s.walkTo(200, 100, 1);
    s.walkTo(300, 100, 1);
    s.walkTo(400, 100, 1);
    s.walkTo(500, 100, 1);
    EXPECT_EQ(s.getWaypointCount(), 3);
    s.walkTo(400, 100, 1);  // already queued: the points before it drop out
    EXPECT_EQ(s.getWaypointCount(), 2);
    s.walkTo(200, 100, 1);  // the segment's own target: the sprite stops there
    EXPECT_EQ(s.getWaypointCount(), 0);
    s.walkTo(300, 100, 1);
    // Stopping clears the queue and the walking state at once, but leaves the current segment to
    // 200 in place.
    s.stopWalking();
    EXPECT_EQ(s.getWaypointCount(), 0);
    EXPECT_FALSE(s.isWalking());
    clock.advance(100000);
    s.step();  // the segment under way is still finished
    EXPECT_EQ(s.getX(), 200);
}

TEST_F(Walking, OvershootCarriesIntoTheNextSegment) {
    QEL_sSprite s(&map, 100, 100, shape.get());
    // Without ramping the speed stays at 20 ms per pixel, so the distance can be worked out from
    // the time.
    s.setRamping(0);
    s.walkTo(110, 100, 1);
    s.walkTo(200, 100, 1);
    clock.advance(20 * 30);  // 31 pixels' worth: past 110, short of 200
    // The first segment uses 10 of the 31 pixels, and the rest must be spent on the second in the
    // same step.
    s.step();
    EXPECT_GT(s.getX(), 110);
    EXPECT_LT(s.getX(), 200);
}

TEST_F(Walking, IllegalVelocityAndTheHeroPointer) {
    auto* s = new QEL_sSprite(&map, 100, 100, shape.get());
    s->setVelocity(0);
    EXPECT_TRUE(diag.contains("Illegal sprite velocity - 0 (entsprite.cpp."));
    // The refused value leaves the default velocity of 20 in place.
    EXPECT_EQ(s->getVelocity(), 20);
    QEL_sSprite::setHeroSprite(s);
    EXPECT_EQ(QEL_sSprite::getHeroSprite(), s);
    // The hero pointer is static, so the sprite's destructor has to clear it or it would point to
    // a deleted sprite.
    delete s;
    EXPECT_EQ(QEL_sSprite::getHeroSprite(), nullptr);
}

struct ArrivalLog : QEL_Callback {
    std::vector<int> codes;
    void callback(int code) override { codes.push_back(code); }
};

TEST_F(Walking, MissilesFlyArriveAndGo) {
    ArrivalLog log;
    auto* m = new QEL_MissileSprite(&map, 100, 100, shape.get());
    m->setArrivalCallback(&log);
    // The target is the start point, so the line has no length. The missile reports that but stays
    // on the map until its next step.
    m->launch(5, -10, 100, 100);
    EXPECT_TRUE(diag.contains("Bad Line length...\n"));
    EXPECT_EQ(map.getSpriteCount(), 1);
    // The missile arrives, calls back with code 0 and deletes itself, so the pointer must not be
    // used after this step.
    m->step();
    EXPECT_EQ(map.getSpriteCount(), 0);
    EXPECT_EQ(log.codes, std::vector<int>{0});

    auto* flying = new QEL_MissileSprite(&map, 100, 100, shape.get());
    flying->setArrivalCallback(&log);
    flying->launch(5, -10, 160, 180);
    int left = 0, top = 0, right = 0, bottom = 0;
    flying->getBounds(left, top, right, bottom);
    // The launch height of -10 lifts the picture only; the position itself stays on the ground
    // line.
    EXPECT_EQ(top, 100 - 10 - shape->getHeight());
    // The line is 60 by 80, so 100 long. 250 ms at 5 ms per pixel covers 50 pixels, which is half
    // way: (130, 140).
    clock.advance(5 * 50);
    flying->step();
    EXPECT_EQ(flying->getX(), 130);
    EXPECT_EQ(flying->getY(), 140);
    clock.advance(5000);
    flying->step();
    EXPECT_EQ(flying->getX(), 160);
    EXPECT_EQ(flying->getY(), 180);
    // The step that reaches the target only places the missile there; the next one reports the
    // arrival.
    flying->step();
    EXPECT_EQ(log.codes.size(), 2u);

    int launcher = 0;
    // The launcher is kept as a plain pointer and handed back unchanged, so the address of a local
    // number will do.
    auto* spell = new QEL_MagicSpellSprite(3, &map, 10, 10, shape.get(), &launcher);
    spell->setArrivalCallback(&log);
    EXPECT_EQ(spell->getValue(), 3);
    EXPECT_EQ(spell->getLauncher(), &launcher);
    delete spell;
    EXPECT_EQ(log.codes.size(), 2u);  // the spell's owner handles its arrival
}

}  // namespace
