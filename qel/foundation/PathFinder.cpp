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
    // With m = ceil(2^32 / g) = (2^32 + e) / g, e < g, (p * m) / 2^32 is p / g plus
    // p * e / (g * 2^32), less than 1 / g whenever p * g < 2^32, so its floor is p / g's. Every
    // priority that needs the quotient is under BUCKETS * g: exact while g * g * BUCKETS < 2^32.
    const uint64_t g = static_cast<uint64_t>(granularity_);
    reciprocal_ = g * g * BUCKETS < (uint64_t{1} << 32) ? ((uint64_t{1} << 32) + g - 1) / g : 0;
    lowest_ = EMPTY;
    std::fill(std::begin(buckets_), std::end(buckets_), -1);
    // Every node is free again; the storage stays.
    free_ = -1;
    used_ = 0;
}

int QEL_PathQueue::bucketOf(int priority) const {
    if (priority < 0) return 0;
    if (priority >= BUCKETS * granularity_) return BUCKETS - 1;
    if (reciprocal_ == 0) return priority / granularity_;
    return static_cast<int>((static_cast<uint64_t>(priority) * reciprocal_) >> 32);
}

void QEL_PathQueue::push(int row, int col, int priority) {
    const int bucket = bucketOf(priority);
    int n;
    if (free_ >= 0) {
        n = free_;
        free_ = nodes_[n].next;
    } else if (used_ < static_cast<int>(nodes_.size())) {
        n = used_++;
    } else {
        n = static_cast<int>(nodes_.size());
        nodes_.push_back({});
        used_++;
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
      stride_(w_ + 2 * FRAME_COLUMNS),
      cost_(static_cast<size_t>(stride_) * (h_ + 2 * FRAME_ROWS), BLOCKED),
      best_(cost_.size(), 0),
      predRow_(cost_.size(), 0),
      predCol_(cost_.size(), 0),
      queue_(std::max(1, w_ * h_ / 500)) {
    clearBlocked();
}

void QEL_PathFinder::clearBlocked() {
    for (int r = 0; r < h_; ++r) std::fill_n(blockedRow(r), w_, 0);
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
    // The neighbours' offsets in the framed arrays, in the order of the step tables.
    int evenOffset[8], oddOffset[8];
    for (int k = 0; k < 8; ++k) {
        evenOffset[k] = EVEN_ROW[k].dr * stride_ + EVEN_ROW[k].dc;
        oddOffset[k] = ODD_ROW[k].dr * stride_ + ODD_ROW[k].dc;
    }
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
        const int at = index(row, col);
        const uint32_t c = best_[at];
        const Step* steps = (row & 1) ? ODD_ROW : EVEN_ROW;
        const int* offsets = (row & 1) ? oddOffset : evenOffset;
        for (int k = 0; k < 8; ++k) {
            // The frame is blocked: a neighbour outside the grid stops here.
            const int n = at + offsets[k];
            if (cost_[n] == BLOCKED) continue;
            const int nr = row + steps[k].dr, nc = col + steps[k].dc;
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
