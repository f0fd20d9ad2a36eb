// The fine grid's line geometry: the neighbour step in diagonal coordinates, lines of flight
// and the screen direction between two points.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "client/view/IsoGeometry.h"

namespace {

TEST(IsoGeometryTest, EachDiagonalStepMovesTheDiagonalCoordinatesByExactlyThatStep) {
    for (int row : {4, 5, 10, 11}) {
        for (int du = -1; du <= 1; ++du)
            for (int dv = -1; dv <= 1; ++dv) {
                const iso::Cell step = iso::isoDiagonalStep(row, du, dv);
                int u0, v0, u1, v1;
                iso::diagonalOf(7, row, u0, v0);
                iso::diagonalOf(7 + step.col, row + step.row, u1, v1);
                EXPECT_EQ(u1 - u0, du) << row << " " << du << " " << dv;
                EXPECT_EQ(v1 - v0, dv) << row << " " << du << " " << dv;
            }
    }
    // A few rows of the table as they stand.
    EXPECT_EQ(iso::isoDiagonalStep(3, 1, 0), (iso::Cell{1, 1}));
    EXPECT_EQ(iso::isoDiagonalStep(2, 1, 0), (iso::Cell{0, 1}));
    EXPECT_EQ(iso::isoDiagonalStep(2, 0, -1), (iso::Cell{-1, 1}));
    EXPECT_EQ(iso::isoDiagonalStep(2, -1, 1), (iso::Cell{0, -2}));
}

TEST(IsoGeometryTest, DirectionsByQuadrantWithTheAtLeastTwiceRule) {
    struct Case {
        int tx, ty, direction;
    } cases[] = {
        {0, 0, 1},                                               // the same centre
        {20, 10, 1},                                             // exactly twice as far sideways: east
        {-20, 10, 0}, {20, -10, 1}, {-20, -10, 0}, {19, 10, 7},  // a little less: diagonal
        {-19, 10, 5}, {19, -10, 6}, {-19, -10, 4}, {10, 20, 3},  // exactly twice as far vertically: south
        {10, -20, 2}, {-10, 20, 3}, {-10, -20, 2}, {0, 5, 3},   {0, -5, 2}, {5, 0, 1}, {-5, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(iso::directionTo(100, 100, 100 + c.tx, 100 + c.ty), c.direction) << c.tx << "," << c.ty;
}

// A 20 × 20 grid with blocked tiles.
struct Grid {
    std::set<std::pair<int, int>> blocked;
    std::vector<iso::Cell> visited;
    int operator()(int col, int row) {
        visited.push_back({col, row});
        if (col < 0 || row < 0 || col >= 20 || row >= 20) return 2;
        return blocked.count({col, row}) ? 1 : 0;
    }
};

TEST(IsoGeometryTest, LinesStopAtTheTargetAtABlockedTileOrBeforeTheEdge) {
    Grid grid;
    auto trace = [&](iso::Cell s, iso::Cell t, bool stop) {
        grid.visited.clear();
        return iso::traceLine(s, t, stop, [&](int c, int r) { return grid(c, r); });
    };
    // Straight along u (same column, rows of one parity apart by 2 are v - 1, u + 1 steps).
    EXPECT_EQ(trace({5, 4}, {5, 12}, true), (iso::Cell{5, 12}));
    // Every tile of the way is a neighbour of the one before.
    for (size_t i = 1; i < grid.visited.size(); ++i) {
        const iso::Cell a = grid.visited[i - 1], b = grid.visited[i];
        EXPECT_LE(std::abs(a.row - b.row), 2);
        EXPECT_LE(std::abs(a.col - b.col), 1);
    }
    // Without stopping at the target the line goes on to the last tile on the map.
    const iso::Cell edge = trace({5, 4}, {5, 12}, false);
    EXPECT_TRUE(edge.row >= 18 || edge.col == 0 || edge.col == 19) << edge.col << "," << edge.row;
    // A blocked tile on the way ends the line there.
    grid.blocked = {{5, 8}};
    EXPECT_EQ(trace({5, 4}, {5, 12}, true), (iso::Cell{5, 8}));
    // A blocked start ends it at once.
    grid.blocked = {{5, 4}};
    EXPECT_EQ(trace({5, 4}, {5, 12}, true), (iso::Cell{5, 4}));
    // A target off the map: the last tile inside.
    grid.blocked.clear();
    const iso::Cell out = trace({10, 10}, {30, 10}, true);
    EXPECT_EQ(out.col, 19);
}

}  // namespace
