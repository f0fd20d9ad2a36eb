// Regions and cells: construction from a map, geometry of the staggered grid, path windows and
// the nearby-cell search.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "qel/foundation/MapNpc.h"
#include "qel/foundation/PathFinder.h"
#include "server/heroes/Hero.h"
#include "server/heroes/Treasure.h"
#include "server/world/FloodFillNearby.h"
#include "server/world/Monster.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;

// A blank map with its region; walls and NPCs (half-grid positions) are set before the region
// is built.
struct SmallWorld {
    SmallWorld(int width, int height, const Cells& walls = {}, const Cells& npcs = {})
        : map(width * height, width, 3) {
        for (auto [x, y] : walls) map.cell(x + y * width).setWalkable(0);
        for (auto [x, y] : npcs) map.addNpc(new MapNpc("Npc", 1, 1, x, y));
        region = std::make_unique<Region>(&map, "Small");
    }
    ShapeMap map;
    std::unique_ptr<Region> region;
};

TEST(RegionGeometry, DiamondAxesDistanceAndNeighbours) {
    EXPECT_EQ(Region::toDiamondX(3, 5), 6);
    EXPECT_EQ(Region::toDiamondY(3, 5), 1);
    EXPECT_EQ(Region::toDiamondX(3, 4), 5);
    EXPECT_EQ(Region::toDiamondY(3, 4), 1);
    EXPECT_TRUE(Location(nullptr, 3, 5).isDiagonalNeighbourXY(3, 4));
    // Negative rows keep the arithmetic shift.
    EXPECT_EQ(Region::toDiamondX(0, -1), 0);
    EXPECT_EQ(Region::toDiamondY(0, -1), 1);

    EXPECT_EQ(Region::distance(0, 0, 0, 2), 1);
    EXPECT_EQ(Region::distance(0, 0, 5, 0), 7);
    EXPECT_EQ(Region::distance(4, 4, 4, 4), 0);
    EXPECT_EQ(Region::absValue(-5), 5);
}

TEST(RegionGeometry, AdjacencyOfTheStaggeredGrid) {
    struct Case {
        int x1, y1, x2, y2;
        bool adjacent, diagonal;
    } cases[] = {
        {4, 6, 4, 8, true, false},
        {4, 6, 3, 7, true, true},
        {4, 7, 5, 8, true, true},
        {4, 6, 5, 7, false, false},
        {4, 6, 4, 6, false, false},
        {4, 6, 5, 6, true, false},
        {4, 7, 4, 6, true, true},
        {4, 7, 3, 6, false, false},
        {4, 6, 4, 10, false, false},
        // Cells a client may name: far outside any map, the differences beyond int's range.
        {0, 6, 0, INT_MIN, false, false},
        {INT_MAX, 6, INT_MIN, 7, false, false},
        {INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
        EXPECT_EQ(Location::isAdjacentXY(c.x1, c.y1, c.x2, c.y2), c.adjacent);
        EXPECT_EQ(Location(nullptr, c.x1, c.y1).isDiagonalNeighbourXY(c.x2, c.y2), c.diagonal);
    }
    EXPECT_TRUE(Location(nullptr, 0, 0).inRangeXY(0, 20));
    EXPECT_FALSE(Location(nullptr, 0, 0).inRangeXY(INT_MIN, INT_MAX));
    EXPECT_EQ(Region::distance(INT_MAX, INT_MAX, INT_MIN, INT_MIN), INT_MAX);
    EXPECT_FALSE(Location(nullptr, 0, 0).inRangeXY(20, 0));
}

TEST(RegionGeometry, IsoStepsLandOnTheCellsOfTheDiamondStep) {
    // Every step changes the diamond coordinates by exactly the step, in even and odd rows.
    for (int y : {4, 5}) {
        for (int sx = -1; sx <= 1; sx++) {
            for (int sy = -1; sy <= 1; sy++) {
                int dx, dy;
                Region::isoStep(y, sx, sy, dx, dy);
                const int x = 7;
                EXPECT_EQ(Region::toDiamondX(x + dx, y + dy) - Region::toDiamondX(x, y), sx) << y << sx << sy;
                EXPECT_EQ(Region::toDiamondY(x + dx, y + dy) - Region::toDiamondY(x, y), sy) << y << sx << sy;
            }
        }
    }
}

TEST(RegionCells, BuiltFromTheMapWithNpcsBlockingAndClearBits) {
    // Wall at (0, 0) on the map's corner; NPC at half-grid (2, 2) stands on cell (4, 4).
    SmallWorld w(10, 10, {{0, 0}, {5, 6}}, {{2, 2}});
    Region& r = *w.region;
    EXPECT_EQ(r.getWidth(), 10);
    EXPECT_EQ(r.getHeight(), 10);
    EXPECT_FALSE(r.cellAt(0, 0).isWalkable());
    EXPECT_TRUE(r.cellAt(0, 0).isClear());   // a blocked cell keeps its own clear bit
    EXPECT_FALSE(r.cellAt(0, 1).isClear());  // (0 + 0, 1); (-1, 1) is outside
    EXPECT_TRUE(r.cellAt(1, 1).isClear());

    EXPECT_FALSE(r.cellAt(4, 4).isWalkable());  // under the NPC
    EXPECT_EQ(r.mapWalkValueAt(4, 4), 1);       // the map itself is unchanged
    for (auto [x, y] : Cells{{4, 3}, {3, 3}, {4, 5}, {3, 5}}) {
        EXPECT_FALSE(r.cellAt(x, y).isClear()) << x << "," << y;
        EXPECT_TRUE(r.cellAt(x, y).isWalkable()) << x << "," << y;
    }
    // Odd row 6 wall at (5, 6): neighbours (5, 5), (4, 5), (5, 7), (4, 7).
    for (auto [x, y] : Cells{{5, 5}, {4, 5}, {5, 7}, {4, 7}}) EXPECT_FALSE(r.cellAt(x, y).isClear());
    EXPECT_TRUE(r.cellAt(6, 5).isClear());

    EXPECT_TRUE(r.isFreeCell(1, 1));
    r.cellAt(1, 1).setMovingTo(7);
    EXPECT_FALSE(r.isFreeCell(1, 1));
    r.cellAt(1, 1).setOccupant(8);  // a claim leaves the reservation to its owner
    EXPECT_EQ(r.movingToAt(1, 1), 7);
    EXPECT_EQ(r.occupantAt(1, 1), 8);
    EXPECT_FALSE(r.isFreeCell(1, 1));
    EXPECT_EQ(r.cellIndex(3, 2), 23);
    int x, y;
    r.indexToXY(23, x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 2);
}

TEST(RegionLists, NewestFirstLookupsAndTheGlobalList) {
    SmallWorld w(10, 10);
    Region& r = *w.region;
    Hero h1, h2;
    Monster m1;
    r.addHero(&h1);
    r.addHero(&h2);
    r.addHero(nullptr);
    r.addMonster(&m1);
    PtrListItem* c;
    EXPECT_EQ(r.firstHero(c), &h2);
    EXPECT_EQ(r.nextHero(c), &h1);
    EXPECT_EQ(r.nextHero(c), nullptr);
    EXPECT_EQ(r.firstTreasure(c), nullptr);
    EXPECT_EQ(r.findHero(h1.getSpriteId()), &h1);
    EXPECT_EQ(r.findMonster(h1.getSpriteId()), nullptr);
    EXPECT_EQ(r.findEntity(m1.getSpriteId()), &m1);
    EXPECT_EQ(r.findEntity(0), nullptr);
    r.cellAt(2, 2).setOccupant(h2.getSpriteId());
    EXPECT_EQ(r.entityAt(2, 2), &h2);

    QuestItem onGround(1, nullptr, 0), carried(1, nullptr, 0);
    onGround.setQuestItemName("Ring");
    onGround.setGround(&r, 17);
    carried.setQuestItemName("Crown");
    r.addTreasure(&onGround);
    m1.setCarriedTreasure(&carried);
    EXPECT_EQ(r.findTreasureAt(17), &onGround);
    EXPECT_EQ(r.findTreasureAt(18), nullptr);
    EXPECT_TRUE(r.hasQuestItem("Ring"));
    EXPECT_TRUE(r.hasQuestItem("Crown"));
    EXPECT_FALSE(r.hasQuestItem("Sword"));
    r.removeHero(&h2);
    EXPECT_EQ(r.heroCount(), 1);
    r.removeTreasure(&onGround);
    m1.setCarriedTreasure(nullptr);

    Region::all().addHead(&r);
    EXPECT_EQ(Region::findByName("sMALL"), &r);
    EXPECT_EQ(Region::findByName("Other"), nullptr);
    EXPECT_EQ(Region::findByShapeMapId(w.map.getId()), &r);
    EXPECT_EQ(Region::findByShapeMapId(-5), nullptr);
    Region::all().remove(&r);
}

TEST(RegionLists, LookupsByIdFollowAddsAndRemovesAsTheListsDo) {
    SmallWorld w(10, 10);
    Region& r = *w.region;
    Hero a, b;
    Monster m;
    // Listed twice: one removal leaves it listed and found.
    r.addHero(&a);
    r.addHero(&a);
    r.addHero(&b);
    r.addMonster(&m);
    r.removeHero(&a);
    EXPECT_EQ(r.findHero(a.getSpriteId()), &a);
    r.removeHero(&a);
    EXPECT_EQ(r.findHero(a.getSpriteId()), nullptr);
    EXPECT_EQ(r.findEntity(a.getSpriteId()), nullptr);
    r.removeHero(&a);  // not listed: nothing changes
    EXPECT_EQ(r.heroCount(), 1);
    EXPECT_EQ(r.findEntity(b.getSpriteId()), &b);
    EXPECT_EQ(r.findEntity(m.getSpriteId()), &m);
    r.removeMonster(&m);
    EXPECT_EQ(r.findEntity(m.getSpriteId()), nullptr);
    r.removeHero(&b);
    EXPECT_EQ(r.findHero(b.getSpriteId()), nullptr);
}

// Random adds and removes of heroes whose ids repeat (the ids start again once), enough of them
// that the index grows and shrinks: every id finds the entry nearest the head of the list, as a
// walk of the list would.
TEST(RegionLists, LookupsByIdMatchAWalkOfTheListThroughRandomChanges) {
    SmallWorld w(10, 10);
    Region& r = *w.region;
    std::vector<std::unique_ptr<Hero>> pool;
    // Many ids, so that a random part of them shares probe runs in the index; some twice.
    for (int count : {1000, 300}) {
        Entity::resetSpriteIds();
        for (int i = 0; i < count; i++) pool.push_back(std::make_unique<Hero>());
    }
    uint32_t seed = 3;
    auto rnd = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    // Each id's entry nearest the head, by a walk of the list: what the index must give.
    auto expectLookupsOfTheWalk = [&r](int step) {
        std::vector<Hero*> nearest(1005, nullptr);
        PtrListItem* c;
        for (Hero* h = r.firstHero(c); h; h = r.nextHero(c))
            if (!nearest[static_cast<size_t>(h->getSpriteId())])
                nearest[static_cast<size_t>(h->getSpriteId())] = h;
        for (int id = 0; id < 1005; id++)
            if (r.findHero(id) != nearest[static_cast<size_t>(id)])
                return testing::AssertionFailure() << "id " << id << " at step " << step;
        return testing::AssertionSuccess();
    };
    for (int step = 0; step < 6000; step++) {
        Hero* hero = pool[static_cast<size_t>(rnd(static_cast<int>(pool.size())))].get();
        // Growing and shrinking by turns; each hero listed once at most.
        PtrListItem* c;
        bool listed = false;
        for (Hero* h = r.firstHero(c); h && !listed; h = r.nextHero(c)) listed = h == hero;
        if (rnd(100) < (step / 1500 % 2 ? 25 : 65)) {
            if (!listed) r.addHero(hero);
        } else {
            r.removeHero(hero);
        }
        ASSERT_TRUE(expectLookupsOfTheWalk(step));
    }
    while (r.heroCount() > 0) {
        PtrListItem* c;
        r.removeHero(r.firstHero(c));
    }
    ASSERT_TRUE(expectLookupsOfTheWalk(-1));
}

TEST(RegionSight, BlockedByAWallBetweenTheCells) {
    // Cells (5, 10) and (5, 20) lie on one diamond diagonal; (5, 14) is on the way.
    SmallWorld open(12, 30);
    EXPECT_TRUE(open.region->lineOfSight(5, 10, 5, 20));
    EXPECT_TRUE(open.region->lineOfSight(5, 10, 9, 13));
    EXPECT_TRUE(open.region->lineOfSight(3, 3, 3, 3));

    SmallWorld walled(12, 30, {{5, 14}});
    EXPECT_FALSE(walled.region->lineOfSight(5, 10, 5, 20));
    EXPECT_FALSE(walled.region->lineOfSight(5, 20, 5, 10));
    // The last cell is not tested: a wall there is in sight.
    EXPECT_TRUE(walled.region->lineOfSight(5, 10, 5, 14));
    // A wall on the first cell blocks.
    EXPECT_FALSE(walled.region->lineOfSight(5, 14, 5, 18));
}

TEST(RegionPathWindow, OriginsFollowTheWindowRules) {
    SmallWorld w(100, 200);
    QEL_PathFinder finder(30, 50);
    struct Case {
        int x1, y1, x2, y2, result, x0, y0;
    } cases[] = {
        {2, 3, 4, 9, 1, 0, 0},         {95, 190, 99, 199, 1, 70, 150},
        {50, 100, 50, 103, 1, 35, 76}, {50, 101, 50, 102, 1, 35, 76},  // centre 101 -> 76
        {51, 103, 51, 102, 1, 36, 76},                                 // centre 102 -> 77, odd -> 76
        {10, 100, 50, 100, 0, 15, 74},                                 // 40 columns apart: no window
    };
    for (const Case& c : cases) {
        int x0 = -1, y0 = -1;
        EXPECT_EQ(
            w.region->buildPathGrid(finder, x0, y0, c.x1, c.y1, c.x2, c.y2, 0, 1, 0, nullptr, nullptr, 0),
            c.result)
            << c.x1 << "," << c.y1;
        if (c.result) {
            EXPECT_EQ(x0, c.x0) << c.x1 << "," << c.y1;
            EXPECT_EQ(y0, c.y0) << c.x1 << "," << c.y1;
        }
    }
}

TEST(RegionPathWindow, BlocksWallsOccupantsExtrasAndCellsBeyondASmallMap) {
    SmallWorld w(20, 20, {{3, 4}});
    Region& r = *w.region;
    Hero standing, walking;
    r.addHero(&standing);
    r.cellAt(5, 5).setOccupant(standing.getSpriteId());
    r.cellAt(6, 6).setOccupant(999);  // no such entity: a walking entity never blocks
    r.cellAt(7, 7).setClear(false);
    QEL_PathFinder f(30, 50);
    int x0, y0;
    const int ex[] = {1, -4, 40}, ey[] = {1, 2, 2};
    ASSERT_EQ(r.buildPathGrid(f, x0, y0, 0, 0, 10, 10, 0, 1, 3, ex, ey, 0), 1);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(y0, 0);
    auto blocked = [&](int x, int y) { return f.getCost(y, x) == QEL_PathFinder::BLOCKED; };
    EXPECT_TRUE(blocked(3, 4));
    EXPECT_TRUE(blocked(5, 5));
    EXPECT_FALSE(blocked(6, 6));
    EXPECT_FALSE(blocked(7, 7));
    EXPECT_TRUE(blocked(1, 1));
    EXPECT_TRUE(blocked(0, 2));    // a negative offset is raised to 0
    EXPECT_TRUE(blocked(25, 10));  // beyond the 20 x 20 map
    EXPECT_TRUE(blocked(10, 30));
    EXPECT_FALSE(blocked(2, 2));

    ASSERT_EQ(r.buildPathGrid(f, x0, y0, 0, 0, 10, 10, 0, 0, 0, nullptr, nullptr, 1), 1);
    EXPECT_TRUE(blocked(6, 6));  // without moving-pass every occupant blocks
    EXPECT_TRUE(blocked(7, 7));  // need clear
    ASSERT_EQ(r.buildPathGrid(f, x0, y0, 0, 0, 10, 10, 1, 0, 0, nullptr, nullptr, 0), 1);
    EXPECT_FALSE(blocked(5, 5));  // occupants ignored
    r.removeHero(&standing);
}

// The window fill as it was first written, one cell at a time: the oracle of the fill that
// works row by row.
int fillCellByCell(const Region& region, QEL_PathFinder& finder, int& x0, int& y0, int x1, int y1, int x2,
                   int y2, int ignoreOccupants, int movingPass, int extraCount, const int* extraX,
                   const int* extraY, int needClear) {
    finder.clearBlocked();
    const int cols = finder.getColumns(), rows = finder.getRows();
    const int width = region.getWidth(), height = region.getHeight();
    const int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    x0 = mx - cols / 2;
    if (x0 < 0) x0 = 0;
    y0 = my - rows / 2;
    if (y0 < 0) y0 = 0;
    if (x0 + cols - 1 >= width) x0 = width - cols > 0 ? width - cols : 0;
    if (y0 + rows - 1 >= height) y0 = height - rows > 0 ? height - rows : 0;
    if (y0 & 1) y0 -= 1;
    auto inWindow = [&](int x, int y) { return x >= x0 && x < x0 + cols && y >= y0 && y < y0 + rows; };
    if (!inWindow(x1, y1) || !inWindow(x2, y2)) return 0;
    for (int r = 0; r < rows; r++) {
        const int y = y0 + r;
        for (int c = 0; c < cols; c++) {
            const int x = x0 + c;
            if (!region.contains(x, y)) {
                finder.setBlocked(r, c);
                continue;
            }
            const RegionCell& cell = region.cellAt(x, y);
            bool blocked = !cell.isWalkable() || (needClear && !cell.isClear());
            if (!blocked && !ignoreOccupants && cell.getOccupant() != 0) {
                if (movingPass) {
                    Entity* e = region.findEntity(cell.getOccupant());
                    blocked = e && e->pathStepsLeft() == 0;
                } else {
                    blocked = true;
                }
            }
            if (blocked) finder.setBlocked(r, c);
        }
    }
    for (int i = 0; i < extraCount; i++) {
        int c = extraX[i] - x0, r = extraY[i] - y0;
        if (c < 0) c = 0;
        if (r < 0) r = 0;
        if (c < cols && r < rows) finder.setBlocked(r, c);
    }
    return 1;
}

// Random ground, heroes standing and walking, stray occupant ids, windows all over maps smaller
// and larger than the window, every option; the cells change between fills, and the finder
// under test is reused (never cleared by the test) so that nothing of an earlier fill survives.
TEST(RegionPathWindow, RowFillMatchesTheCellByCellFill) {
    const std::pair<int, int> sizes[] = {{2, 3},   {7, 9},    {29, 49}, {30, 50},
                                         {31, 51}, {30, 120}, {64, 51}, {90, 140}};
    uint32_t seed = 99;
    auto rnd = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    QEL_PathFinder tested(Region::WINDOW_COLUMNS, Region::WINDOW_ROWS);
    QEL_PathFinder oracle(Region::WINDOW_COLUMNS, Region::WINDOW_ROWS);
    int compared = 0;
    for (auto [width, height] : sizes) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        Cells walls;
        for (int i = 0; i < width * height / 6; i++) walls.push_back({rnd(width), rnd(height)});
        SmallWorld w(width, height, walls);
        Region& region = *w.region;
        for (int i = 0; i < width * height / 8; i++) region.cellAt(rnd(width), rnd(height)).setClear(false);
        std::vector<std::unique_ptr<Hero>> heroes;
        for (int i = 0; i < 1 + width * height / 40; i++) {
            auto hero = std::make_unique<Hero>(nullptr, Location(&region, rnd(width), rnd(height)));
            region.addHero(hero.get());
            if (i % 2) hero->getPath().addStep(rnd(width), rnd(height));
            heroes.push_back(std::move(hero));
        }
        for (int i = 0; i < 1 + width * height / 60; i++)
            region.cellAt(rnd(width), rnd(height)).setOccupant(90000 + i);

        for (int round = 0; round < 60; round++) {
            // Ends near the corners and edges as often as anywhere, some off the map.
            auto coordinate = [&](int size) {
                switch (rnd(4)) {
                    case 0:
                        return rnd(3) - 1;
                    case 1:
                        return size - 2 + rnd(3);
                    default:
                        return rnd(size);
                }
            };
            const int x1 = coordinate(width), y1 = coordinate(height);
            const int x2 = x1 + rnd(21) - 10, y2 = y1 + rnd(41) - 20;
            const int extraX[] = {x1 + 1, rnd(width + 40) - 20, x2};
            const int extraY[] = {y1, rnd(height + 60) - 30, y2 + 1};
            for (int options = 0; options < 16; options++) {
                const int ignore = options & 1, moving = (options >> 1) & 1, clear = (options >> 2) & 1;
                const int extras = (options & 8) ? 3 : 0;
                int ox0 = -1, oy0 = -1, tx0 = -2, ty0 = -2;
                const int want = fillCellByCell(region, oracle, ox0, oy0, x1, y1, x2, y2, ignore, moving,
                                                extras, extraX, extraY, clear);
                const int got = region.buildPathGrid(tested, tx0, ty0, x1, y1, x2, y2, ignore, moving, extras,
                                                     extraX, extraY, clear);
                ASSERT_EQ(got, want) << x1 << "," << y1 << " to " << x2 << "," << y2;
                ASSERT_EQ(tx0, ox0);
                ASSERT_EQ(ty0, oy0);
                for (int r = 0; r < Region::WINDOW_ROWS; r++)
                    for (int c = 0; c < Region::WINDOW_COLUMNS; c++)
                        ASSERT_EQ(tested.getCost(r, c), oracle.getCost(r, c))
                            << "cell " << c << "," << r << " of the window from " << x1 << "," << y1 << " to "
                            << x2 << "," << y2 << ", options " << options;
                compared += want;
            }
            // Between fills: ground changes, an occupant moves, a hero starts or ends a walk.
            RegionCell& cell = region.cellAt(rnd(width), rnd(height));
            if (rnd(2))
                cell.setWalkable(!cell.isWalkable());
            else
                cell.setClear(!cell.isClear());
            Hero& hero = *heroes[static_cast<size_t>(rnd(static_cast<int>(heroes.size())))];
            hero.getLocation().setXY(rnd(width), rnd(height));
            if (hero.pathStepsLeft())
                hero.getPath().clear();
            else
                hero.getPath().addStep(rnd(width), rnd(height));
            region.cellAt(rnd(width), rnd(height)).setOccupant(rnd(3) ? 0 : 90000 + rnd(50));
        }
        for (auto& hero : heroes) {
            hero->getPath().clear();
            region.removeHero(hero.get());
        }
    }
    EXPECT_GT(compared, 1000);  // most windows hold both ends
}

TEST(FloodFill, RingsOutwardInOffersOrder) {
    SmallWorld w(20, 20);
    FloodFillNearby f(w.region.get());
    f.start(6, 6);
    int x, y;
    const Cells firstFour = {{6, 5}, {5, 5}, {6, 7}, {5, 7}};
    for (auto [ex, ey] : firstFour) {
        ASSERT_EQ(f.next(x, y), 1);
        EXPECT_EQ(x, ex);
        EXPECT_EQ(y, ey);
    }
    int last = 1, taken = 4;
    while (f.next(x, y) && taken < 200) {
        const int d = Region::distance(x, y, 6, 6);
        EXPECT_GE(d, last);
        last = d;
        taken++;
    }
    EXPECT_GT(taken, 20);
    EXPECT_LT(taken, 200);

    f.start(6, 0);  // top row: only the two neighbours of row 1
    ASSERT_EQ(f.next(x, y), 1);
    EXPECT_EQ(y, 1);
    ASSERT_EQ(f.next(x, y), 1);
    EXPECT_EQ(y, 1);
}

TEST(FloodFill, WalledInStartYieldsNothingAndFullRingDropsOffers) {
    SmallWorld w(20, 20, {{6, 5}, {5, 5}, {6, 7}, {5, 7}});
    FloodFillNearby f(w.region.get());
    f.start(6, 6);
    int x, y;
    EXPECT_EQ(f.next(x, y), 0);

    // A large open map: the ring never holds more than 50 cells, so the search ends.
    SmallWorld big(200, 200);
    FloodFillNearby g(big.region.get());
    g.start(100, 100);
    int n = 0;
    while (g.next(x, y) && n < 100000) n++;
    EXPECT_LT(n, 100000);
}

TEST(FreeCellNear, ACrowdGivesEachArrivalACellOfItsOwnUntilTheWalkableAreaIsFull) {
    // A room of 12 x 12 cells walled off from the rest of the map.
    Cells walls;
    for (int i = 0; i < 40; i++) walls.insert(walls.end(), {{i, 14}, {14, i}});
    SmallWorld w(40, 40, walls);
    Region& r = *w.region;
    int walkable = 0;
    for (int y = 0; y < 14; y++)
        for (int x = 0; x < 14; x++) walkable += r.isFreeCell(x, y) && r.mapWalkValueAt(x, y) != 0;
    const Location link(&r, 7, 7);
    std::set<std::pair<int, int>> taken;
    for (int i = 0; i < walkable; i++) {
        Location out;
        ASSERT_EQ(link.findArrivalCell(out, 50), 1) << "arrival " << i;
        ASSERT_EQ(out.getRegion(), &r);
        ASSERT_TRUE(r.isFreeCell(out.getX(), out.getY()));
        ASSERT_LT(out.getY(), 14);
        ASSERT_LT(out.getX(), 14);
        taken.insert({out.getX(), out.getY()});
        r.cellAt(out.getX(), out.getY()).setOccupant(1000 + i);
    }
    EXPECT_EQ(static_cast<int>(taken.size()), walkable);
    // Full: nothing found, the cell asked for comes back.
    Location out;
    EXPECT_EQ(link.findArrivalCell(out, 50), 0);
    EXPECT_EQ(out, link);
    // A reservation keeps its cell too; the nearest cell freed is found again.
    r.cellAt(2, 2).setOccupant(0);
    r.cellAt(2, 2).setMovingTo(77);
    EXPECT_EQ(link.findArrivalCell(out, 50), 0);
    r.cellAt(12, 12).setOccupant(0);
    ASSERT_EQ(link.findArrivalCell(out, 50), 1);
    EXPECT_EQ(out, Location(&r, 12, 12));
}

TEST(FreeCellNear, SkipsOccupiedAndReservedCells) {
    SmallWorld w(20, 20);
    Region& r = *w.region;
    r.cellAt(6, 5).setOccupant(5);
    r.cellAt(5, 5).setMovingTo(6);
    const Location here(&r, 6, 6);
    Location out = here;
    ASSERT_EQ(here.findFreeCellNear(out, 50), 1);
    EXPECT_EQ(out, Location(&r, 6, 7));

    Location none = Location(&r, 1, 1);
    EXPECT_EQ(here.findFreeCellNear(none, 0), 0);
    EXPECT_EQ(none, here);
}

}  // namespace
