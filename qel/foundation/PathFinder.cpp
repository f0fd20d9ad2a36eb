#include "qel/foundation/PathFinder.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct Step {
    int dr, dc, cost;
};

// Neighbours in the order they are tried; odd rows are shifted half a cell to the right.
// 0..3 share a corner with the cell, 4..7 an edge.
constexpr Step EVEN_ROW[8] = {{0, 1, 14}, {2, 0, 14},  {0, -1, 14}, {-2, 0, 14},
                              {1, 0, 10}, {-1, 0, 10}, {1, -1, 10}, {-1, -1, 10}};
constexpr Step ODD_ROW[8] = {{0, 1, 14}, {2, 0, 14},  {0, -1, 14}, {-2, 0, 14},
                             {1, 1, 10}, {-1, 1, 10}, {1, 0, 10},  {-1, 0, 10}};

}  // namespace

QEL_PathQueue::QEL_PathQueue(int granularity) {
    reset(granularity);
}

void QEL_PathQueue::reset(int granularity) {
    granularity_ = granularity < 1 ? 1 : granularity;
    lowest_ = EMPTY;
    std::fill(std::begin(buckets_), std::end(buckets_), -1);
    // Every node goes back to the free list; the storage stays.
    free_ = -1;
    for (int i = static_cast<int>(nodes_.size()) - 1; i >= 0; --i) {
        nodes_[i].next = free_;
        free_ = i;
    }
}

void QEL_PathQueue::push(int row, int col, int priority) {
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

int QEL_PathQueue::pop(int& row, int& col) {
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

QEL_PathFinder::QEL_PathFinder(int columns, int rows)
    : w_(columns < 0 ? 0 : columns),
      h_(rows < 0 ? 0 : rows),
      cost_(static_cast<size_t>(w_) * h_, 0),
      best_(static_cast<size_t>(w_) * h_, 0),
      predRow_(static_cast<size_t>(w_) * h_, 0),
      predCol_(static_cast<size_t>(w_) * h_, 0),
      queue_(std::max(1, w_ * h_ / 500)) {}

void QEL_PathFinder::clearBlocked() {
    std::fill(cost_.begin(), cost_.end(), 0);
}

void QEL_PathFinder::setBlocked(int row, int col) {
    cost_[index(row, col)] = BLOCKED;
}

int QEL_PathFinder::heuristic(int row, int col, int toRow, int toCol) const {
    int x = col + row / 2 + (row & 1), y = col - row / 2;
    int gx = toCol + toRow / 2 + (toRow & 1), gy = toCol - toRow / 2;
    return std::abs(x - gx) + std::abs(y - gy);
}

int QEL_PathFinder::findPath(int fromRow, int fromCol, int toRow, int toCol, int percent) {
    const int64_t budget = static_cast<int64_t>(h_) * w_ * percent / 100;
    goalRow_ = goalCol_ = -1;
    cursorRow_ = cursorCol_ = -1;
    std::fill(best_.begin(), best_.end(), UNREACHED);
    std::fill(predRow_.begin(), predRow_.end(), -1);
    std::fill(predCol_.begin(), predCol_.end(), -1);
    // Grids under 500 cells would get granularity 0; the queue makes it at least 1.
    queue_.reset(h_ * w_ / 500);

    if (!inGrid(fromRow, fromCol) || !inGrid(toRow, toCol)) return -1;

    best_[index(fromRow, fromCol)] = 0;
    queue_.push(fromRow, fromCol, heuristic(fromRow, fromCol, toRow, toCol));
    if (fromRow == toRow && fromCol == toCol) {
        goalRow_ = toRow;
        goalCol_ = toCol;
        return 0;
    }

    int64_t pops = 0;
    int row, col;
    while (queue_.pop(row, col) == 0) {
        if (++pops > budget) return -1;
        if (row == toRow && col == toCol && stopAtGoal_) break;
        // An outdated entry is expanded again with the cell's current best cost.
        const uint32_t c = best_[index(row, col)];
        const Step* steps = (row & 1) ? ODD_ROW : EVEN_ROW;
        for (int k = 0; k < 8; ++k) {
            int nr = row + steps[k].dr, nc = col + steps[k].dc;
            if (!inGrid(nr, nc)) continue;
            int n = index(nr, nc);
            if (cost_[n] == BLOCKED) continue;
            uint32_t newCost =
                static_cast<uint32_t>(steps[k].cost) + static_cast<uint32_t>(cost_[n]) + c + 1u;
            if (newCost < best_[n]) {
                best_[n] = newCost;
                predRow_[n] = row;
                predCol_[n] = col;
                queue_.push(nr, nc, static_cast<int>(newCost) + heuristic(nr, nc, toRow, toCol));
            }
        }
    }
    goalRow_ = toRow;
    goalCol_ = toCol;
    return static_cast<int>(best_[index(toRow, toCol)]);
}

bool QEL_PathFinder::startWalkBack(int& row, int& col) {
    if (goalRow_ < 0 || goalCol_ < 0) {
        row = col = -1;
        return false;
    }
    row = cursorRow_ = goalRow_;
    col = cursorCol_ = goalCol_;
    return true;
}

bool QEL_PathFinder::nextWalkBack(int& row, int& col) {
    if (cursorRow_ < 0 || cursorCol_ < 0 || !inGrid(row, col)) {
        row = col = cursorRow_ = cursorCol_ = -1;
        return false;
    }
    int n = index(row, col);
    row = cursorRow_ = predRow_[n];
    col = cursorCol_ = predCol_[n];
    return row >= 0;
}
