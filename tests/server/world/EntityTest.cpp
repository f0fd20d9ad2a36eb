// Entities: sprite ids, cell claims and reservations, paths and reroutes, neighbour cells, drop
// cells, and the messages to the heroes of a region.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock/FakeClock.h"
#include "qel/foundation/ByteOrder.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/PathFinder.h"
#include "server/heroes/Hero.h"
#include "server/net/ServedClient.h"
#include "server/world/GameServer.h"
#include "server/world/Monster.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"
#include "tests/support/CapturingSender.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/WorldFixture.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;

// A monster that walks as the tests say: clearing the path is what its stop does, and a
// continued walk is counted.
class Walker : public Monster {
public:
    // Ten body points keep it alive for reroute, which returns early for an entity that has none
    // left.
    explicit Walker(const Location& at) : Monster(at) { bodyPoints_ = 10; }
    void stopAndClearPath() override { clearPath(); }
    void continuePath() override { continued++; }
    // The entity's own search budget, not a monster's.
    int pathSearchLimit() override { return 100; }
    // Points are given destination first and the step next to the walker last, and setSteps turns
    // them round. So {{10, 10}, {10, 11}, {11, 12}} is walked as (11, 12), (10, 11), (10, 10),
    // with (10, 10) reserved as the destination.
    void walkTo(const Cells& points) {
        QEL_Path p;
        for (auto [x, y] : points) p.addTail(x, y);
        getPath().setSteps(p);
    }
    // Leaves the path and its reservation as they are, so a test can tell reroute's early return
    // from a path that was cleared.
    void kill() { bodyPoints_ = 0; }
    int continued = 0;
};

// A region of open ground (walls where asked) with its monsters in the region's list, so that
// path windows find them.
struct Ground {
    // Cells are numbered row by row: on a ground 30 wide, the wall cell (10, 4) is number 130.
    // Walls are set before the region is built over the map.
    Ground(int width, int height, const Cells& walls = {}) : map(width * height, width, 3) {
        for (auto [x, y] : walls) map.cell(x + y * width).setWalkable(0);
        region = std::make_unique<Region>(&map, "Ground");
    }
    // The region's list holds plain pointers, so the walkers leave it before they are destroyed.
    // Their own destructors run after this body, while the region still stands, and release their
    // cells and reservations there.
    ~Ground() {
        for (auto& w : walkers) region->removeMonster(w.get());
    }
    // Being made with a location claims the cell, if it is free; the list entry is a separate
    // step. The reference stays good when the vector grows, since the vector holds pointers and
    // the walkers themselves do not move.
    Walker& add(int x, int y) {
        walkers.push_back(std::make_unique<Walker>(Location(region.get(), x, y)));
        region->addMonster(walkers.back().get());
        return *walkers.back();
    }
    // Gives the sprite id of the holder, or 0 for a free cell; this works because ids start at 1.
    // movingTo reads reservations the same way.
    int occupant(int x, int y) const { return region->occupantAt(x, y); }
    int movingTo(int x, int y) const { return region->movingToAt(x, y); }

    // The order of these three matters: members are destroyed from the last to the first, so the
    // walkers go before the region they release cells in, and the region before the map it points
    // to.
    ShapeMap map;
    std::unique_ptr<Region> region;
    std::vector<std::unique_ptr<Walker>> walkers;
};

// Lists the path in walking order, next step first and destination last, which is the reverse of
// what walkTo takes.
Cells pathOf(const Entity& e) {
    Cells out;
    for (QEL_Pair* p = e.getPath().getPoints().firstNode(); p; p = QEL_Path::nextNode(p))
        out.push_back({p->x, p->y});
    return out;
}

TEST(EntityIds, CountFromOneAndNeverComeBack) {
    // The counter is shared by the whole process; without the reset the ids would depend on which
    // tests ran before.
    Entity::resetSpriteIds();
    Ground g(10, 10);
    auto a = std::make_unique<Walker>(Location(g.region.get(), 2, 2));
    auto b = std::make_unique<Walker>(Location(g.region.get(), 3, 3));
    EXPECT_EQ(a->getSpriteId(), 1);
    EXPECT_EQ(b->getSpriteId(), 2);
    // Gives up the holder of id 2, so a counter that reused ids would hand 2 to the hero instead
    // of 3.
    b.reset();
    Hero h;
    EXPECT_EQ(h.getSpriteId(), 3);
    EXPECT_EQ(Entity::peekNextSpriteId(), 4);
    EXPECT_EQ(a->getSpriteGraphic(), 86);
    EXPECT_EQ(a->getSpriteVariant(), 1);
}

// A cell has one holder, and the first to claim it keeps it. The second walker stands on (4, 4)
// without a claim, so its leaving must not wipe the first one's.
TEST(EntityCells, AnEntityMadeOnAnOccupiedCellDoesNotTakeIt) {
    Ground g(10, 10);
    Walker& first = g.add(4, 4);
    Walker& second = g.add(4, 4);
    EXPECT_EQ(g.occupant(4, 4), first.getSpriteId());
    second.moveToCell(5, 5);
    EXPECT_EQ(g.occupant(4, 4), first.getSpriteId());  // the other's claim stays
    EXPECT_EQ(g.occupant(5, 5), second.getSpriteId());

    second.setLocation(Location(g.region.get(), 6, 6));
    EXPECT_EQ(g.occupant(5, 5), 0);
    EXPECT_EQ(g.occupant(6, 6), second.getSpriteId());
    // Changes the position alone: the claim stays behind on (6, 6) and (7, 7) gets none.
    second.setLocationNoRefs(Location(g.region.get(), 7, 7));
    EXPECT_EQ(g.occupant(6, 6), second.getSpriteId());
    EXPECT_EQ(g.occupant(7, 7), 0);
    // Brings position and claim together again, so that the next move starts from the cell the
    // walker really holds.
    second.setLocationNoRefs(Location(g.region.get(), 6, 6));

    // Cells off the grid are left alone.
    second.moveToCell(-3, 40);
    // The old cell is released even though the target (-3, 40) is outside the 10 by 10 grid and
    // cannot be claimed. Coming back on the grid claims normally.
    EXPECT_EQ(g.occupant(6, 6), 0);
    second.moveToCell(6, 6);
    EXPECT_EQ(g.occupant(6, 6), second.getSpriteId());
}

// Claims and reservations belong to the entity whose id is in the cell. Here b tries to add to and
// remove from what a holds, and after each pair of attempts a must still be the holder.
TEST(EntityCells, BookkeepingProblemsAreReportedAndChangeNothing) {
    Ground g(10, 10);
    Walker& a = g.add(1, 1);
    Walker& b = g.add(2, 2);
    DiagCapture diag;
    b.addTileRef(Location(g.region.get(), 1, 1));
    EXPECT_EQ(g.occupant(1, 1), a.getSpriteId());
    // Silent, unlike the other three attempts: the expected output below has no line for
    // removeTileRef.
    b.removeTileRef(Location(g.region.get(), 1, 1));
    EXPECT_EQ(g.occupant(1, 1), a.getSpriteId());
    a.addMovingToRef(3, 4);
    b.addMovingToRef(3, 4);
    b.removeMovingToRef(3, 4);
    EXPECT_EQ(g.movingTo(3, 4), a.getSpriteId());
    EXPECT_EQ(diag.out(), "ERROR: addTileRef\nERROR: addMovingToRef\n    3,4 spriteId = " +
                              std::to_string(b.getSpriteId()) + "\nERROR: removeMovingToRef\n");
    // The holder's own removal is the one that frees the cell.
    a.removeMovingToRef(3, 4);
    EXPECT_EQ(g.movingTo(3, 4), 0);
}

TEST(EntityPath, SetStepsReservesTheDestinationAndAvoidsOthersReservations) {
    Ground g(20, 20);
    Walker& w = g.add(9, 14);
    w.walkTo({{10, 10}, {10, 11}, {11, 12}});
    EXPECT_EQ(pathOf(w), (Cells{{11, 12}, {10, 11}, {10, 10}}));
    EXPECT_EQ(g.movingTo(10, 10), w.getSpriteId());
    // Cells passed on the way are not reserved, only the last one is.
    EXPECT_EQ(g.movingTo(10, 11), 0);

    Walker& other = g.add(1, 1);
    w.clearPath();
    EXPECT_EQ(g.movingTo(10, 10), 0);
    // This reservation is made by hand, with no path behind it, so no path's end will release it;
    // the last line of the test does.
    other.addMovingToRef(10, 10);
    w.walkTo({{10, 10}, {10, 11}, {11, 12}});
    int x, y;
    ASSERT_TRUE(w.getDestination(x, y));
    // The walk is cut back from its far end to the first point nobody else has reserved: (10, 10)
    // is taken by the other walker, so (10, 11) becomes the destination.
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(10, 11));
    EXPECT_EQ(g.movingTo(10, 11), w.getSpriteId());
    EXPECT_EQ(g.movingTo(10, 10), other.getSpriteId());

    // Advancing a longer path changes no reservation; the last point's release comes first.
    w.getPath().advance();
    EXPECT_EQ(g.movingTo(10, 11), w.getSpriteId());
    EXPECT_EQ(w.getPathLength(), 1);
    w.getPath().advance();
    EXPECT_EQ(g.movingTo(10, 11), 0);
    EXPECT_FALSE(w.isMoving());
    w.getPath().advance();  // empty: nothing
    other.removeMovingToRef(10, 10);
}

TEST(EntityPath, AWalkingEntityThatGoesFreesItsReservation) {
    Ground g(20, 20);
    {
        // Made directly and not through add, so that it is destroyed at the end of this block
        // while the region is still there to be looked at.
        Walker w(Location(g.region.get(), 2, 2));
        w.walkTo({{8, 8}, {7, 7}});
        EXPECT_EQ(g.movingTo(8, 8), w.getSpriteId());
    }
    EXPECT_EQ(g.movingTo(8, 8), 0);
    EXPECT_EQ(g.occupant(2, 2), 0);
}

// Both ways of changing the location must drop the path when the region changes. A reservation
// left behind would hold a cell for an entity that is no longer in that region.
TEST(EntityPath, AWalkingEntityMovedToAnotherRegionReleasesItsReservationThere) {
    using Move = void (*)(Walker&, const Location&);
    const std::pair<const char*, Move> moves[] = {
        {"setLocation", [](Walker& w, const Location& l) { w.setLocation(l); }},
        {"setLocationNoRefs", [](Walker& w, const Location& l) { w.setLocationNoRefs(l); }},
    };
    for (auto [what, move] : moves) {
        Ground from(20, 20), to(20, 20);
        DiagCapture diag;
        {
            Walker w(Location(from.region.get(), 2, 2));
            w.walkTo({{8, 8}, {7, 7}});
            // The arrival cell has the same coordinates as the reserved one, so a release made in
            // the new region by mistake would leave (8, 8) held in the old one.
            move(w, Location(to.region.get(), 8, 8));
            EXPECT_EQ(from.movingTo(8, 8), 0) << what;
            EXPECT_FALSE(w.isMoving()) << what;
            // A path in the new region reserves there, and its end releases there.
            w.walkTo({{12, 12}});
            EXPECT_EQ(to.movingTo(12, 12), w.getSpriteId()) << what;
        }
        // By now the walker is destroyed, still walking to (12, 12), so this checks the release by
        // its destructor. The empty capture shows that no claim or release was refused on the way.
        EXPECT_EQ(to.movingTo(12, 12), 0) << what;
        EXPECT_EQ(diag.out(), "") << what;
    }
}

// Step 0 is the walker's own cell, step 1 the next point, and so on. The path here runs (7, 7),
// (8, 8), (9, 9), so step 2 is (8, 8).
TEST(EntityPath, StepsAndTheDormantHelpers) {
    Ground g(20, 20);
    Walker& w = g.add(5, 5);
    int x, y;
    w.getStepAt(1, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(5, 5));  // not moving: the own cell
    w.walkTo({{9, 9}, {8, 8}, {7, 7}});
    w.getStepAt(0, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(5, 5));
    w.getStepAt(2, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(8, 8));
    DiagCapture diag;
    // Matches the destination and prints nothing. The next two calls give the two different
    // reports: a walk to another cell, and no walk at all.
    w.checkMovingTo(9, 9);
    w.checkMovingTo(4, 4);
    w.clearPath();
    w.checkMovingTo(4, 4);
    EXPECT_EQ(diag.out(),
              "ERROR: entity not moving to correct location\nError - entity moving to 9,9  NOT 4,4\n"
              "ERROR: entity not moving to correct location\n"
              "Error - entity not moving to 4,4, current path is empty\n");
}

class Reroute : public testing::Test {
protected:
    void SetUp() override { world.buildServer(); }
    WorldFixture world;
};

// The wall fills column 10 from row 4 to row 16, between the walker at (5, 10) and its goal at
// (15, 10), so the new path must go round one of its ends. The destination and its reservation
// must survive the search.
TEST_F(Reroute, AroundAWallToTheSameDestination) {
    Cells wall;
    for (int y = 4; y <= 16; y++) wall.push_back({10, y});
    Ground g(30, 30, wall);
    Walker& w = g.add(5, 10);
    w.walkTo({{15, 10}, {14, 10}});
    Walker& blocker = g.add(14, 10);
    (void)blocker;
    // Cells the search must treat as blocked. They lie in a far corner, off any sensible route, so
    // they test that the arguments are accepted without shaping the result.
    const int ex[] = {29, 29}, ey[] = {29, 28};
    ASSERT_EQ(w.reroute(2, ex, ey), 0);
    EXPECT_EQ(w.continued, 1);
    EXPECT_EQ(w.getNoPathFound(), 0);
    int x, y;
    ASSERT_TRUE(w.getDestination(x, y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(15, 10));
    EXPECT_EQ(g.movingTo(15, 10), w.getSpriteId());
    for (auto [px, py] : pathOf(w)) {
        EXPECT_TRUE(g.region->cellAt(px, py).isWalkable()) << px << "," << py;
        // The path must hold steps to take, not the cell the walker already stands on.
        EXPECT_FALSE(px == 5 && py == 10);
    }
    // Each point is a neighbour of the one before, starting next to the walker.
    Location at(g.region.get(), 5, 10);
    // Follows the path with a moving position; a gap or a jump anywhere would fail at the point
    // after it.
    for (auto [px, py] : pathOf(w)) {
        EXPECT_TRUE(at.isAdjacent(Location(g.region.get(), px, py))) << px << "," << py;
        at.set(g.region.get(), px, py);
    }
}

TEST_F(Reroute, TowardAnOccupiedDestinationTrimsAndSearchesAgain) {
    Ground g(30, 30);
    Walker& stander = g.add(12, 10);
    Walker& w = g.add(5, 10);
    w.walkTo({{12, 10}, {11, 10}, {10, 10}});
    // Taking the path looks at reservations, not at who stands there, so an occupied cell can be a
    // destination until reroute finds it so.
    ASSERT_EQ(g.movingTo(12, 10), w.getSpriteId());
    // With a count of 0 the arrays are not needed and may be null.
    ASSERT_EQ(w.reroute(0, nullptr, nullptr), 0);
    int x, y;
    ASSERT_TRUE(w.getDestination(x, y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(11, 10));
    EXPECT_EQ(g.movingTo(11, 10), w.getSpriteId());
    EXPECT_EQ(g.movingTo(12, 10), 0);
    EXPECT_EQ(g.occupant(12, 10), stander.getSpriteId());

    // Nothing left after trimming: done, with an empty path.
    w.walkTo({{12, 10}});
    // The only point is cut off because the stander is on it. That counts as success, not as a
    // failed search, and the reservation goes with the point.
    EXPECT_EQ(w.reroute(0, nullptr, nullptr), 0);
    EXPECT_FALSE(w.isMoving());
    EXPECT_EQ(g.movingTo(12, 10), 0);

    // Dead or standing: nothing to do.
    EXPECT_EQ(w.reroute(0, nullptr, nullptr), 0);
    w.walkTo({{20, 20}});
    w.kill();
    EXPECT_EQ(w.reroute(0, nullptr, nullptr), 0);
    // The path is left standing, which shows that a dead entity returns before anything is trimmed
    // or searched.
    EXPECT_TRUE(w.isMoving());
}

TEST_F(Reroute, OccupiedFirstStepsBlockEightCellsInAllThenFail) {
    // Walking entities stand on seven of the eight neighbours of (10, 10); the eighth, away
    // from the goal, is free. Walkers do not block the window, so each search first leads
    // through one of them and the reroute blocks that cell and searches again.
    Ground g(30, 30);
    // Rows are staggered: on an even row the diagonal neighbours have x and x - 1 in the rows
    // above and below. With the cells two rows away and those on either side, (10, 10) has eight
    // neighbours, and (9, 10) is the one not listed.
    const Cells around = {{11, 10}, {10, 9}, {10, 11}, {10, 8}, {10, 12}, {9, 9}, {9, 11}};
    int far = 0;
    for (auto [x, y] : around) {
        Walker& o = g.add(x, y);
        // A path makes the walker count as moving. Each gets its own goal, (0, 29) to (6, 29),
        // because two of them cannot reserve the same cell.
        o.walkTo({{far++, 29}});
    }
    Walker& w = g.add(10, 10);
    // Corner cells that no route needs; their use is to fill places among the eight blocked cells
    // reroute can work with.
    const int ex[] = {0, 1}, ey[] = {0, 0};

    // One cell given: seven added make eight, the next search leads through the free cell.
    w.walkTo({{25, 10}});
    ASSERT_EQ(w.reroute(1, ex, ey), 0);
    int x, y;
    ASSERT_TRUE(w.getPath().getFirstStep(x, y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(9, 10));
    EXPECT_EQ(g.movingTo(25, 10), w.getSpriteId());

    // Two given: six added make eight, and the seventh occupied first step fails the reroute.
    w.walkTo({{25, 10}});
    EXPECT_EQ(w.reroute(2, ex, ey), -1);
    EXPECT_FALSE(w.isMoving());
    // The no-path count stays at 0, since the searches did find paths; reroute gave up because the
    // first steps were occupied.
    EXPECT_EQ(w.getNoPathFound(), 0);
    EXPECT_EQ(g.movingTo(25, 10), 0);
    // Still 1 from the successful reroute above: a failed one clears the path and does not
    // continue the walk.
    EXPECT_EQ(w.continued, 1);

    // A caller with more cells than that gives only its own: the first occupied step fails.
    std::vector<int> many(20, 29);
    std::vector<int> rows(20);
    for (int i = 0; i < 20; i++) rows[i] = i;
    w.walkTo({{25, 10}});
    EXPECT_EQ(w.reroute(20, many.data(), rows.data()), -1);
}

TEST_F(Reroute, UnreachableOrOutsideTheWindowFails) {
    Cells ring;
    for (auto [x, y] : Cells{{20, 9}, {19, 9}, {20, 11}, {19, 11}, {20, 8}, {20, 12}, {21, 10}, {19, 10}})
        ring.push_back({x, y});
    // The ring closes all eight neighbours of (20, 10), so that goal cannot be reached. The ground
    // is 100 by 100 so that (90, 90) is a real cell, yet 85 columns away from the walker.
    Ground g(100, 100, ring);
    Walker& w = g.add(5, 10);
    DiagCapture diag;
    w.walkTo({{20, 10}});
    EXPECT_EQ(w.reroute(0, nullptr, nullptr), -1);
    EXPECT_EQ(w.getNoPathFound(), 1);
    EXPECT_FALSE(w.isMoving());
    EXPECT_EQ(g.movingTo(20, 10), 0);

    w.walkTo({{90, 90}});
    EXPECT_EQ(w.reroute(0, nullptr, nullptr), -1);
    // The capture covers both failures but holds the line once, so one of the two returns -1
    // without a message.
    EXPECT_EQ(diag.out(), "ERROR - Cannot re-route entity!!!!! - might be no path...\n");
    EXPECT_EQ(g.movingTo(90, 90), 0);

    // A search that never ran cannot become a path.
    QEL_PathFinder fresh(30, 50);
    // Drops the earlier line, so the next check sees what extractNewPath alone reports.
    diag.clear();
    EXPECT_FALSE(w.extractNewPath(fresh, 0, 0));
    EXPECT_EQ(diag.out(), "ERROR - extractNewPath failed\n");
}

TEST(EntityNeighbours, FreeCellsCountTheOwnCellsAndSkipTheOuterRing) {
    Ground g(10, 10, {{5, 3}});
    Walker& w = g.add(5, 4);
    Walker& other = g.add(4, 5);
    // Four slots are enough, as the candidates are the four diagonal cells: the row above first,
    // then the row below, the higher x first in each.
    QEL_Pair out[4];
    // (5, 4), even row: (5, 3) wall, (4, 3), (5, 5), (4, 5) the other's.
    ASSERT_EQ(w.freeNeighbourCells(out), 2);
    EXPECT_EQ(std::make_pair(out[0].x, out[0].y), std::make_pair(4, 3));
    EXPECT_EQ(std::make_pair(out[1].x, out[1].y), std::make_pair(5, 5));

    // Its own cell and its destination count as free, and are claimed again afterwards.
    w.walkTo({{6, 6}});
    other.moveToCell(8, 8);
    ASSERT_EQ(w.freeNeighbourCellsOf(6, 5, out), 4);  // odd row: (7, 4) (6, 4) (7, 6) (6, 6)
    EXPECT_EQ(std::make_pair(out[3].x, out[3].y), std::make_pair(6, 6));
    // The walker's own claim and reservation have to be back after the count; a lost one would let
    // another entity take the cell.
    EXPECT_EQ(g.occupant(5, 4), w.getSpriteId());
    EXPECT_EQ(g.movingTo(6, 6), w.getSpriteId());

    // A cell in the second row never lists row 0, nor the edge columns.
    ASSERT_EQ(w.freeNeighbourCellsOf(3, 1, out), 2);
    EXPECT_EQ(out[0].y, 2);
    EXPECT_EQ(out[1].y, 2);
    EXPECT_EQ(w.freeNeighbourCellsOf(0, 4, out), 0);  // (0, 3) (-1, 3) (0, 5) (-1, 5)

    int ids[4];
    other.moveToCell(4, 5);
    ASSERT_EQ(w.adjacentOccupants(ids), 1);
    EXPECT_EQ(ids[0], other.getSpriteId());
    // Walkable is not the same as free: of the four diagonal cells only the wall at (5, 3) is left
    // out, while (4, 5) counts although the other walker stands on it.
    EXPECT_EQ(w.countWalkableNeighbours(), 3);
    EXPECT_TRUE(w.isAdjacentTo(&other));
    EXPECT_TRUE(w.isAdjacentToCell(4, 3));
    // The cell beside it in the same row is not adjacent in this sense, though a path may step
    // there, as the reroute above does from (10, 10) to (9, 10).
    EXPECT_FALSE(w.isAdjacentToCell(6, 4));
    EXPECT_TRUE(w.isNeighbourOf(&other));
    EXPECT_EQ(w.findInRegion(other.getSpriteId()), &other);
    EXPECT_EQ(w.findInRegion(999), nullptr);
}

TEST(EntityNeighbours, DropCellsAvoidItemsAndWalls) {
    Ground g(20, 20);
    Walker& w = g.add(10, 10);
    // The nearest free cell of the search; an item or a wall there moves the choice on.
    const int first = w.findDropCell(10, 10);
    EXPECT_NE(first, g.region->cellIndex(10, 10));
    g.map.cell(first).setLayer(1, 3, 7);
    const int second = w.findDropCell(10, 10);
    EXPECT_NE(second, first);
    g.map.cell(second).setWalkable(0);
    EXPECT_NE(w.findDropCell(10, 10), second);

    // Surrounded by items: the start cell itself.
    for (int i = 0; i < g.map.getCellCount(); i++) g.map.cell(i).setLayer(1, 3, 7);
    EXPECT_EQ(w.findDropCell(10, 10), g.region->cellIndex(10, 10));
    EXPECT_EQ(w.findDropCellHere(), g.region->cellIndex(10, 10));
}

// The messages one client received, split by their layouts.
struct Msg {
    int type;
    std::vector<int> ints;
    std::string text;
    bool operator==(const Msg& o) const { return type == o.type && ints == o.ints && text == o.text; }
};

// Lets a failed comparison show the messages in readable form. It sits in the same namespace as
// Msg, where the test library can find it.
std::ostream& operator<<(std::ostream& os, const Msg& m) {
    os << "{" << m.type << ":";
    for (int v : m.ints) os << " " << v;
    return os << (m.text.empty() ? "" : " '" + m.text + "'") << "}";
}

// A message is one type byte and then its fields, in the order of its layout. An 'i' is a
// four-byte little-endian number; an 's' is a length of the same form and then that many bytes,
// the last of which is not part of the text. "Anna" thus comes as length 5 and five bytes.
std::vector<Msg> split(const std::vector<unsigned char>& s) {
    static const std::map<int, std::string> layouts = {
        {MsgType::SPRITE_MOVE, "iii"},  {MsgType::SPRITE_REMOVE, "i"}, {MsgType::SPRITE_APPEAR, "iiiiiiisii"},
        {MsgType::REGION_NOTICE, "si"}, {MsgType::SPRITE_SPEED, "ii"}, {MsgType::SPRITE_STOP, "i"},
        {MsgType::FREEZE_END, ""},
    };
    std::vector<Msg> out;
    size_t at = 0;
    while (at < s.size()) {
        Msg m{s[at++], {}, {}};
        auto layout = layouts.find(m.type);
        if (layout == layouts.end()) {
            ADD_FAILURE() << "unexpected message type " << m.type;
            // Without a layout the length of the message is unknown, so nothing after it could be
            // split correctly.
            break;
        }
        for (char f : layout->second) {
            const uint32_t v = loadLE32(&s[at]);
            at += 4;
            if (f == 'i') {
                m.ints.push_back(static_cast<int>(v));
            } else {
                // A length of 0 gives empty text; the unsigned v - 1 would otherwise wrap to
                // 4294967295.
                m.text.assign(reinterpret_cast<const char*>(&s[at]), v ? v - 1 : 0);
                at += v;
            }
        }
        out.push_back(m);
    }
    return out;
}

// A hero whose client's frames are kept.
struct Player {
    // The capturing sender is in place before the hero joins the region, so no frame can get past
    // it.
    Player(Region* region, int clientId, const char* name, int x, int y) : client(clientId) {
        client.msgBuffer()->setSender(&sent);
        hero = std::make_unique<Hero>(&client, Location(region, x, y));
        hero->setName(name);
        region->addHero(hero.get());
    }
    // Reading empties the capture, so every check sees just what was sent since the one before.
    std::vector<Msg> received() {
        auto msgs = split(sent.allPayloads());
        sent.clear();
        return msgs;
    }
    // The hero points to the client and the client to the sender, so they are declared in the
    // opposite order of their destruction.
    CapturingSender sent;
    ServedClient client;
    std::unique_ptr<Hero> hero;
};

class Broadcasts : public testing::Test {
protected:
    // Ground takes out its walkers but knows nothing of heroes, so they leave the region here,
    // before the members are destroyed.
    void TearDown() override {
        for (Player* p : {&anna, &bert}) g.region->removeHero(p->hero.get());
        g.region->removeHero(&silent);
    }
    Ground g{20, 20};
    Player anna{g.region.get(), 11, "Anna", 3, 4};
    Player bert{g.region.get(), 12, "Bert", 6, 7};
    Hero silent{nullptr, Location(g.region.get(), 9, 9)};  // no client: skipped
    void SetUp() override { g.region->addHero(&silent); }
};

// Position, appearance and stop go to the other heroes and not to the one they are about. Removal
// goes to that hero too when its argument is 1, and not when it is 0.
TEST_F(Broadcasts, EachMessageReachesItsRecipients) {
    const int a = anna.hero->getSpriteId();
    anna.hero->broadcastPosition();
    EXPECT_TRUE(anna.received().empty());
    EXPECT_EQ(bert.received(), (std::vector<Msg>{{MsgType::SPRITE_MOVE, {a, 3, 4}, ""}}));

    anna.hero->broadcastRemoval(1);
    EXPECT_EQ(anna.received(), (std::vector<Msg>{{MsgType::SPRITE_REMOVE, {a}, ""}}));
    EXPECT_EQ(bert.received(), (std::vector<Msg>{{MsgType::SPRITE_REMOVE, {a}, ""}}));
    anna.hero->broadcastRemoval(0);
    EXPECT_TRUE(anna.received().empty());
    EXPECT_EQ(bert.received().size(), 1u);

    // Here every client is told about itself: each gets its own client id and its own hero's name,
    // whoever started the notice.
    anna.hero->sendRegionNotice();
    EXPECT_EQ(anna.received(), (std::vector<Msg>{{MsgType::REGION_NOTICE, {11}, "Anna"}}));
    EXPECT_EQ(bert.received(), (std::vector<Msg>{{MsgType::REGION_NOTICE, {12}, "Bert"}}));

    anna.hero->setSprite(120, 2);
    anna.hero->broadcastAppearance();
    EXPECT_TRUE(anna.received().empty());
    // A hero is shown with its walk period (250 - Dexterity 0 + Level 1), its name, Level and body points.
    EXPECT_EQ(bert.received(),
              (std::vector<Msg>{{MsgType::SPRITE_APPEAR, {a, 3, 4, 120, 2, 251, 0, 1, 0}, "Anna"}}));

    anna.hero->broadcastStop();
    EXPECT_TRUE(anna.received().empty());
    EXPECT_EQ(bert.received(), (std::vector<Msg>{{MsgType::SPRITE_STOP, {a}, ""}}));
}

// No hero is the subject of a monster's message, so none is left out.
TEST_F(Broadcasts, MonstersReachEveryHero) {
    Walker& m = g.add(10, 10);
    m.broadcastPosition();
    const std::vector<Msg> move{{MsgType::SPRITE_MOVE, {m.getSpriteId(), 10, 10}, ""}};
    EXPECT_EQ(anna.received(), move);
    EXPECT_EQ(bert.received(), move);
    // An entity outside any region tells nobody.
    Walker nowhere{Location()};
    nowhere.broadcastPosition();
    EXPECT_TRUE(anna.received().empty());
}

TEST_F(Broadcasts, SpeedChangesReachEveryoneAndComeBack) {
    // Timed requests outlive the test that made them; the reset keeps older ones from coming due
    // when this test runs the queue.
    QEL_TimeReq::resetForTests();
    FakeClock clock;
    Hero& h = *anna.hero;
    h.setSpeedPercent(50, 1000);  // 300 ms * 100 / 50
    EXPECT_EQ(h.getMoveDelay().getMillis(), 600u);
    // The number sent follows the delay: 600 ms goes out as 24 and the normal 300 ms as 12, one
    // twenty-fifth in both cases. The hero itself is told as well.
    const std::vector<Msg> slow{{MsgType::SPRITE_SPEED, {h.getSpriteId(), 24}, ""}};
    EXPECT_EQ(anna.received(), slow);
    EXPECT_EQ(bert.received(), slow);
    // A percentage of 0 would mean dividing by zero, so the call changes nothing and the running
    // slowdown keeps its end time.
    h.setSpeedPercent(0, 1000);  // ignored
    EXPECT_EQ(h.getMoveDelay().getMillis(), 600u);

    // One millisecond short of the 1000 given, nothing may happen yet; the next millisecond
    // restores the old delay and tells everyone.
    clock.advance(999);
    QEL_TimeReq::runDue();
    EXPECT_TRUE(anna.received().empty());
    clock.advance(1);
    QEL_TimeReq::runDue();
    EXPECT_EQ(h.getMoveDelay().getMillis(), 300u);
    EXPECT_EQ(anna.received(), (std::vector<Msg>{{MsgType::SPRITE_SPEED, {h.getSpriteId(), 12}, ""}}));
}

TEST_F(Broadcasts, AFreezeEndsWithAMessageToAHeroOnly) {
    Hero& h = *anna.hero;
    h.setFrozen(1);
    // Called directly in place of waiting for the timer. It unfreezes the entity and, if that is a
    // hero, tells its own client and nobody else.
    h.getFreezeCallback()->callback(0);
    EXPECT_EQ(h.getFrozen(), 0);
    EXPECT_EQ(anna.received(), (std::vector<Msg>{{MsgType::FREEZE_END, {}, ""}}));
    EXPECT_TRUE(bert.received().empty());

    Walker& m = g.add(10, 10);
    m.setFrozen(1);
    m.getFreezeCallback()->callback(0);
    EXPECT_EQ(m.getFrozen(), 0);
    EXPECT_TRUE(anna.received().empty());
}

}  // namespace
