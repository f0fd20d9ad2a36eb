#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

// The finder as it was first written (bounds checked on every neighbour, the queue's nodes
// relinked at each reset, a division per push): the oracle that the faster one must match in
// every cost, predecessor and walk.
class PlainQueue {
public:
    void reset(int granularity) {
        granularity_ = granularity < 1 ? 1 : granularity;
        lowest_ = EMPTY;
        std::fill(std::begin(buckets_), std::end(buckets_), -1);
        free_ = -1;
        for (int i = static_cast<int>(nodes_.size()) - 1; i >= 0; --i) {
            nodes_[i].next = free_;
            free_ = i;
        }
    }
    void push(int row, int col, int priority) {
        int bucket = priority < 0 ? 0 : std::min(priority / granularity_, BUCKETS - 1);
        int n;
        if (free_ >= 0) {
            n = free_;
            free_ = nodes_[n].next;
        } else {
            n = static_cast<int>(nodes_.size());
            nodes_.push_back({});
        }
        nodes_[n] = {row, col, buckets_[bucket]};
        buckets_[bucket] = n;
        if (bucket < lowest_) lowest_ = bucket;
    }
    int pop(int& row, int& col) {
        if (lowest_ == EMPTY) return -1;
        int n = buckets_[lowest_];
        row = nodes_[n].row;
        col = nodes_[n].col;
        buckets_[lowest_] = nodes_[n].next;
        nodes_[n].next = free_;
        free_ = n;
        if (buckets_[lowest_] < 0) {
            int b = lowest_ + 1;
            while (b < BUCKETS && buckets_[b] < 0) ++b;
            lowest_ = b < BUCKETS ? b : EMPTY;
        }
        return 0;
    }

private:
    static constexpr int BUCKETS = QEL_PathQueue::BUCKETS, EMPTY = QEL_PathQueue::EMPTY;
    struct Node {
        int row, col, next;
    };
    int granularity_ = 1, lowest_ = EMPTY, buckets_[BUCKETS] = {}, free_ = -1;
    std::vector<Node> nodes_;
};

class PlainFinder {
public:
    PlainFinder(int w, int h)
        : w_(w), h_(h), cost_(w * h, 0), best_(w * h), predRow_(w * h), predCol_(w * h) {}
    void setBlocked(int row, int col) { cost_[row * w_ + col] = QEL_PathFinder::BLOCKED; }
    int findPath(int fromRow, int fromCol, int toRow, int toCol, int percent) {
        static constexpr int STEPS[2][8][3] = {{{0, 1, 14},
                                                {2, 0, 14},
                                                {0, -1, 14},
                                                {-2, 0, 14},
                                                {1, 0, 10},
                                                {-1, 0, 10},
                                                {1, -1, 10},
                                                {-1, -1, 10}},
                                               {{0, 1, 14},
                                                {2, 0, 14},
                                                {0, -1, 14},
                                                {-2, 0, 14},
                                                {1, 1, 10},
                                                {-1, 1, 10},
                                                {1, 0, 10},
                                                {-1, 0, 10}}};
        auto in = [&](int r, int c) { return r >= 0 && r < h_ && c >= 0 && c < w_; };
        auto heuristic = [&](int r, int c) {
            int x = c + r / 2 + (r & 1), y = c - r / 2;
            int gx = toCol + toRow / 2 + (toRow & 1), gy = toCol - toRow / 2;
            return std::abs(x - gx) + std::abs(y - gy);
        };
        const int64_t budget = static_cast<int64_t>(h_) * w_ * percent / 100;
        goalRow_ = goalCol_ = -1;
        std::fill(best_.begin(), best_.end(), QEL_PathFinder::UNREACHED);
        std::fill(predRow_.begin(), predRow_.end(), -1);
        std::fill(predCol_.begin(), predCol_.end(), -1);
        queue_.reset(h_ * w_ / 500);
        if (!in(fromRow, fromCol) || !in(toRow, toCol)) return -1;
        best_[fromRow * w_ + fromCol] = 0;
        queue_.push(fromRow, fromCol, heuristic(fromRow, fromCol));
        if (fromRow == toRow && fromCol == toCol) {
            goalRow_ = toRow;
            goalCol_ = toCol;
            return 0;
        }
        int64_t pops = 0;
        int row, col;
        while (queue_.pop(row, col) == 0) {
            if (++pops > budget) return -1;
            if (row == toRow && col == toCol) break;
            const uint32_t c = best_[row * w_ + col];
            for (const auto& s : STEPS[row & 1]) {
                int nr = row + s[0], nc = col + s[1];
                if (!in(nr, nc)) continue;
                int n = nr * w_ + nc;
                if (cost_[n] == QEL_PathFinder::BLOCKED) continue;
                uint32_t newCost = static_cast<uint32_t>(s[2]) + static_cast<uint32_t>(cost_[n]) + c + 1u;
                if (newCost < best_[n]) {
                    best_[n] = newCost;
                    predRow_[n] = row;
                    predCol_[n] = col;
                    queue_.push(nr, nc, static_cast<int>(newCost) + heuristic(nr, nc));
                }
            }
        }
        goalRow_ = toRow;
        goalCol_ = toCol;
        return static_cast<int>(best_[toRow * w_ + toCol]);
    }
    int w_, h_;
    std::vector<int> cost_;
    std::vector<uint32_t> best_;
    std::vector<int> predRow_, predCol_;
    int goalRow_ = -1, goalCol_ = -1;
    PlainQueue queue_;
};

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

// Random grids of every granularity the queue takes (1 under 500 cells, 2 for the client's
// window, 3 for the server's, more for large ones), densities from open to walled in, ends
// inside, outside and on walls, budgets from none to four times the grid; one finder of each
// kind reused throughout, its grid changed between searches through setBlocked, blockedRow and
// clearBlocked.
TEST(PathFinderTest, SearchesMatchThePlainFinderCellForCell) {
    uint32_t seed = 2024;
    auto rnd = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    const std::pair<int, int> sizes[] = {{1, 1}, {5, 3}, {12, 20}, {20, 50}, {30, 50}, {31, 49}, {80, 90}};
    const int percents[] = {0, 5, 40, 100, 400};
    int reached = 0;
    for (auto [w, h] : sizes) {
        QEL_PathFinder fast(w, h);
        PlainFinder plain(w, h);
        for (int round = 0; round < 40; round++) {
            SCOPED_TRACE(testing::Message() << w << " x " << h << ", round " << round);
            if (round % 5 == 0) {
                fast.clearBlocked();
                std::fill(plain.cost_.begin(), plain.cost_.end(), 0);
            }
            const int density = rnd(5);  // walls on none up to half of the cells
            for (int r = 0; r < h; r++) {
                int* row = fast.blockedRow(r);
                for (int c = 0; c < w; c++) {
                    const bool wall = density > 0 && rnd(10) < density;
                    if (wall || (round % 5 && rnd(20) == 0)) {
                        if (rnd(2))
                            row[c] = QEL_PathFinder::BLOCKED;
                        else
                            fast.setBlocked(r, c);
                        plain.setBlocked(r, c);
                    }
                }
            }
            for (int search = 0; search < 4; search++) {
                auto end = [&](int size) {
                    return rnd(12) == 0 ? size + rnd(3) - (rnd(2) ? 0 : size + 3) : rnd(size);
                };
                const int fr = end(h), fc = end(w), tr = end(h), tc = end(w);
                const int percent = percents[rnd(5)];
                const int want = plain.findPath(fr, fc, tr, tc, percent);
                ASSERT_EQ(fast.findPath(fr, fc, tr, tc, percent), want)
                    << fr << "," << fc << " -> " << tr << "," << tc << " at " << percent << "%";
                ASSERT_EQ(fast.getGoalRow(), plain.goalRow_);
                ASSERT_EQ(fast.getGoalCol(), plain.goalCol_);
                if (want >= 0) reached++;
                for (int r = 0; r < h; r++)
                    for (int c = 0; c < w; c++) {
                        ASSERT_EQ(fast.getBestCost(r, c), plain.best_[r * w + c]) << r << "," << c;
                        int pr = r, pc = c, cursorRow, cursorCol;
                        if (!fast.startWalkBack(cursorRow, cursorCol)) continue;
                        fast.nextWalkBack(pr, pc);
                        ASSERT_EQ(pr, plain.predRow_[r * w + c]) << r << "," << c;
                        ASSERT_EQ(pc, plain.predCol_[r * w + c]) << r << "," << c;
                    }
            }
        }
    }
    EXPECT_GT(reached, 100);  // most searches find their goal
}

// The bucket of a priority by a multiply instead of a division, and nodes handed out again after
// a reset: pushes and pops interleaved against buckets of plain stacks, for granularities on
// both sides of the largest that the multiply serves.
TEST(PathQueueTest, MatchesPlainBucketStacksForEveryGranularity) {
    uint32_t seed = 5;
    auto rnd = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    for (int g : {1, 2, 3, 7, 500, 3783, 3784, 20000}) {
        SCOPED_TRACE(g);
        QEL_PathQueue q(g);
        std::vector<std::vector<int>> model(QEL_PathQueue::BUCKETS);
        for (int i = 0; i < 20000; i++) {
            if (i % 5000 == 4999) {
                q.reset(g);
                for (auto& stack : model) stack.clear();
            }
            if (rnd(3)) {
                // Mostly about bucket boundaries, some negative, some past the last bucket.
                int priority =
                    rnd(4) ? (rnd(QEL_PathQueue::BUCKETS + 2) * g + rnd(3) - 1) : rnd(1 << 30) - 1000;
                q.push(i, 0, priority);
                const int bucket = priority < 0 ? 0 : std::min(priority / g, QEL_PathQueue::BUCKETS - 1);
                model[bucket].push_back(i);
            } else {
                int row = -1, col = -1;
                auto lowest = std::find_if(model.begin(), model.end(), [](auto& s) { return !s.empty(); });
                if (lowest == model.end()) {
                    ASSERT_EQ(q.pop(row, col), -1);
                    continue;
                }
                ASSERT_EQ(q.pop(row, col), 0);
                ASSERT_EQ(row, lowest->back());
                lowest->pop_back();
            }
        }
    }
}

}  // namespace
