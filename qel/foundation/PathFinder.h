// Shortest paths on a small grid of staggered (isometric) rows, an A* search with a bucket
// queue and a budget on the number of popped cells. The caller fills the grid (a window of a
// region) with clearBlocked/setBlocked, searches, then walks back from the goal to the start.
//
// Not thread-safe: one path finder serves one search at a time. Its queue's nodes are kept by
// the path finder and reused, so a search allocates nothing once the node pool has grown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Bucket priority queue: priorities are quantised by the granularity into 300 buckets, each a
// stack, so nodes leave in ascending priority / granularity and, within a bucket, newest first.
class QEL_PathQueue {
public:
    static constexpr int BUCKETS = 300;
    static constexpr int EMPTY = 999;

    explicit QEL_PathQueue(int granularity);
    // Empties the queue and sets a new granularity, keeping the node storage.
    void reset(int granularity);
    void push(int row, int col, int priority);
    // 0 with the node's cell when a node was taken, -1 when the queue is empty.
    int pop(int& row, int& col);
    int getGranularity() const { return granularity_; }

private:
    struct Node {
        int row, col;
        int next;  // index of the next node in a bucket or in the free list; -1 at the end
    };
    int bucketOf(int priority) const;

    int granularity_ = 1;
    // priority / granularity_ as (priority * reciprocal_) >> 32, exact below BUCKETS *
    // granularity_; 0 when the granularity is too large for that and the queue divides.
    uint64_t reciprocal_ = 0;
    int lowest_ = EMPTY;
    int buckets_[BUCKETS];
    // Taken nodes go to the free list; a push takes from it first, then the node after the
    // ones used since the reset (used_), then grows the storage.
    int free_ = -1;
    int used_ = 0;
    std::vector<Node> nodes_;
};

class QEL_PathFinder {
public:
    static constexpr int BLOCKED = 0x4000;
    static constexpr uint32_t UNREACHED = 0xFFFFFFFFu;

    QEL_PathFinder(int columns, int rows);

    int getColumns() const { return w_; }
    int getRows() const { return h_; }

    void clearBlocked();
    void setBlocked(int row, int col);  // cells of the grid only
    // The row's cells (getColumns() of them), each 0 (open) or BLOCKED, for a caller that fills
    // whole rows at once; only those two values may be written.
    int* blockedRow(int row) { return cost_.data() + index(row, 0); }
    int getCost(int row, int col) const { return cost_[index(row, col)]; }

    // The cost of the cheapest path, or -1: a cell outside the grid, an unreachable goal, or
    // more than rows * columns * percent / 100 pops.
    int findPath(int fromRow, int fromCol, int toRow, int toCol, int percent);

    // The goal of the last search, made the walk-back cursor. False (outputs (-1, -1)) when
    // the last search has no goal.
    bool startWalkBack(int& row, int& col);
    // Replaces (row, col) by its predecessor; (-1, -1) past the start. False when it gives
    // (-1, -1).
    bool nextWalkBack(int& row, int& col);

    // Of the last search; (-1, -1) when there is none.
    int getGoalRow() const { return goalRow_; }
    int getGoalCol() const { return goalCol_; }
    uint32_t getBestCost(int row, int col) const { return best_[index(row, col)]; }

private:
    // The arrays hold the grid inside a frame of blocked cells, one column on either side and
    // two rows above and below (a step reaches two rows away), so that the search never checks
    // a neighbour's bounds.
    static constexpr int FRAME_COLUMNS = 1, FRAME_ROWS = 2;
    int index(int row, int col) const { return (col + FRAME_COLUMNS) + (row + FRAME_ROWS) * stride_; }
    bool inGrid(int row, int col) const { return row >= 0 && row < h_ && col >= 0 && col < w_; }
    int heuristic(int row, int col, int toRow, int toCol) const;

    int w_, h_;
    int stride_;  // w_ plus the frame's columns
    std::vector<int> cost_;
    std::vector<uint32_t> best_;
    std::vector<int> predRow_, predCol_;
    int stopAtGoal_ = 1;
    int goalRow_ = -1, goalCol_ = -1;
    int cursorRow_ = -1, cursorCol_ = -1;
    QEL_PathQueue queue_;
};
