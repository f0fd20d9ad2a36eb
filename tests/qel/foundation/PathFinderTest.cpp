#include <gtest/gtest.h>

#include <cstdint>
#include <queue>
#include <string>
#include <vector>

#include "qel/foundation/PathFinder.h"

namespace {

// The step rules, written out independently of the finder: cost of one step from (r, c) to
// (nr, nc) with empty cells, or -1 when they are not neighbours.
int stepCost(int r, int c, int nr, int nc) {
    int dr = nr - r, dc = nc - c;
    if ((dr == 0 && (dc == 1 || dc == -1)) || ((dr == 2 || dr == -2) && dc == 0)) return 15;
    int shift = r & 1;  // odd rows sit half a cell to the right
    if ((dr == 1 || dr == -1) && (dc == shift || dc == shift - 1)) return 11;
    return -1;
}

// Plain Dijkstra on the same grid, for comparison.
int shortest(const std::vector<std::string>& grid, int fr, int fc, int tr, int tc) {
    int h = static_cast<int>(grid.size()), w = static_cast<int>(grid[0].size());
    std::vector<int> dist(w * h, INT32_MAX);
    using Item = std::pair<int, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> q;
    dist[fc + fr * w] = 0;
    q.push({0, fc + fr * w});
    while (!q.empty()) {
        auto [d, i] = q.top();
        q.pop();
        if (d > dist[i]) continue;
        int r = i / w, c = i % w;
        for (int nr = r - 2; nr <= r + 2; ++nr)
            for (int nc = c - 1; nc <= c + 1; ++nc) {
                if (nr < 0 || nr >= h || nc < 0 || nc >= w || grid[nr][nc] == '#') continue;
                int s = stepCost(r, c, nr, nc);
                if (s < 0 || d + s >= dist[nc + nr * w]) continue;
                dist[nc + nr * w] = d + s;
                q.push({d + s, nc + nr * w});
            }
    }
    return dist[tc + tr * w] == INT32_MAX ? -1 : dist[tc + tr * w];
}

void load(QEL_PathFinder& pf, const std::vector<std::string>& grid) {
    pf.clearBlocked();
    for (int r = 0; r < static_cast<int>(grid.size()); ++r)
        for (int c = 0; c < static_cast<int>(grid[r].size()); ++c)
            if (grid[r][c] == '#') pf.setBlocked(r, c);
}

// A reproducible maze-like window: random walls, about a third of the cells.
std::vector<std::string> maze(int w, int h, uint32_t seed) {
    std::vector<std::string> g(h, std::string(w, '.'));
    for (auto& row : g)
        for (char& ch : row) {
            seed = seed * 1103515245u + 12345u;
            if ((seed >> 16) % 3 == 0) ch = '#';
        }
    return g;
}

TEST(PathFinderTest, OpenGridCosts) {
    QEL_PathFinder pf(30, 50);
    struct Case {
        int fr, fc, tr, tc, percent, cost;
    };
    const Case cases[] = {
        {10, 10, 10, 10, 0, 0},     // start is the goal: no pop, so even percent 0 succeeds
        {10, 10, 12, 10, 100, 15},  // one corner step
        {10, 10, 11, 10, 100, 11},  // one edge step from an even row
        {11, 10, 12, 11, 100, 11},  // from an odd row the edge neighbour is one column right
        {10, 10, 10, 11, 100, 15}, {10, 10, 12, 11, 0, -1},  // percent 0: the first pop is over budget
        {-1, 0, 5, 5, 100, -1},                              // outside the grid
        {0, 0, 5, 30, 100, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pf.findPath(c.fr, c.fc, c.tr, c.tc, c.percent), c.cost)
            << c.fr << "," << c.fc << " -> " << c.tr << "," << c.tc;
    }
    int row = 5, col = 5;
    EXPECT_FALSE(pf.startWalkBack(row, col)) << "the last search has no goal";
    EXPECT_EQ(row, -1);
    EXPECT_EQ(pf.getGoalRow(), -1);
}

TEST(PathFinderTest, SurroundedGoalIsUnreachable) {
    QEL_PathFinder pf(30, 50);
    // Every neighbour of (20, 15), an even row.
    const int around[][2] = {{20, 16}, {22, 15}, {20, 14}, {18, 15}, {21, 15}, {19, 15}, {21, 14}, {19, 14}};
    for (auto& n : around) pf.setBlocked(n[0], n[1]);
    EXPECT_EQ(pf.findPath(2, 2, 20, 15, 100), -1);
    EXPECT_EQ(pf.findPath(2, 2, 20, 15, 1000), -1) << "queue runs dry";
    pf.clearBlocked();
    EXPECT_GT(pf.findPath(2, 2, 20, 15, 100), 0);
}

TEST(PathFinderTest, WalkBackFromTheGoalReachesTheStartAlongNeighbours) {
    QEL_PathFinder pf(30, 50);
    auto grid = maze(30, 50, 7);
    grid[3][4] = grid[44][25] = '.';
    load(pf, grid);
    int cost = pf.findPath(3, 4, 44, 25, 1000);
    ASSERT_GT(cost, 0);
    int row, col;
    ASSERT_TRUE(pf.startWalkBack(row, col));
    EXPECT_EQ(row * 100 + col, 44 * 100 + 25);
    int sum = 0, steps = 0;
    for (;;) {
        int pr = row, pc = col;
        if (!pf.nextWalkBack(row, col)) break;
        int s = stepCost(row, col, pr, pc);
        ASSERT_GT(s, 0) << row << "," << col << " -> " << pr << "," << pc;
        EXPECT_NE(grid[row][col], '#');
        sum += s;
        ASSERT_LT(++steps, 1500);
    }
    EXPECT_EQ(row, -1);
    EXPECT_EQ(col, -1);
    EXPECT_EQ(sum, cost);
    EXPECT_FALSE(pf.nextWalkBack(row, col));  // past the start it stays (-1, -1)
    EXPECT_EQ(row, -1);
}

TEST(PathFinderTest, CostsStayWithinTheQueueQuantisationOfTheShortest) {
    // 30 x 50 uses granularity 3; a 12 x 20 grid (under 500 cells) must still work.
    for (auto [w, h] : {std::pair{30, 50}, std::pair{12, 20}}) {
        QEL_PathFinder pf(w, h);
        int reachable = 0;
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            auto grid = maze(w, h, seed);
            int fr = seed % h, fc = (seed * 7) % w, tr = (seed * 13) % h, tc = (seed * 3) % w;
            grid[fr][fc] = grid[tr][tc] = '.';
            load(pf, grid);
            int expected = shortest(grid, fr, fc, tr, tc);
            int got = pf.findPath(fr, fc, tr, tc, 1000);
            if (expected < 0) {
                EXPECT_EQ(got, -1) << "seed " << seed;
            } else {
                ++reachable;
                EXPECT_GE(got, expected) << "seed " << seed;
                EXPECT_LE(got, expected + 2) << "seed " << seed;
            }
        }
        EXPECT_GT(reachable, 10) << "the mazes should mostly connect";
    }
}

TEST(PathFinderTest, BudgetLimitsTheSearch) {
    QEL_PathFinder pf(30, 50);
    // A wall across the grid with one gap far to the side makes the search wander.
    for (int c = 0; c < 29; ++c) {
        pf.setBlocked(24, c);
        pf.setBlocked(25, c);
    }
    EXPECT_EQ(pf.findPath(20, 2, 30, 2, 1), -1);
    EXPECT_GT(pf.findPath(20, 2, 30, 2, 100), 0);
}

TEST(PathQueueTest, BucketsPopInOrderAndNewestFirstWithinOne) {
    QEL_PathQueue q(3);
    q.push(1, 0, 30);
    q.push(2, 0, 31);
    q.push(3, 0, 32);
    q.push(4, 0, 90000);  // beyond the last bucket: kept in it
    q.push(5, 0, 5);
    int order[] = {5, 3, 2, 1, 4};
    for (int expected : order) {
        int r = -1, c = -1;
        ASSERT_EQ(q.pop(r, c), 0);
        EXPECT_EQ(r, expected);
    }
    int r = 7, c = 7;
    EXPECT_EQ(q.pop(r, c), -1);
    EXPECT_EQ(r, 7);
    QEL_PathQueue zero(0);
    EXPECT_EQ(zero.getGranularity(), 1);
}

}  // namespace
