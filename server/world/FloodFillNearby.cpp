/*
 * start() empties the ring and offers the neighbours of the start cell; each next() then takes the
 * oldest waiting cell and expands it in turn.
 */
#include "server/world/FloodFillNearby.h"

#include "server/world/Region.h"

FloodFillNearby::FloodFillNearby(Region* region) : region_(region) {}

void FloodFillNearby::start(int x, int y) {
    startX_ = x;
    startY_ = y;
    write_ = read_ = 0;
    empty_ = 1;
    maxDistance_ = 0;
    expand(x, y);
}

int FloodFillNearby::next(int& x, int& y) {
    if (empty_) return 0;
    x = ringX_[read_];
    y = ringY_[read_];
    read_ = (read_ + 1) % RING_SIZE;
    if (read_ == write_) empty_ = 1;
    expand(x, y);
    return 1;
}

void FloodFillNearby::expand(int x, int y) {
    const int d = Region::distance(x, y, startX_, startY_);
    if (d > maxDistance_) maxDistance_ = d;
    // Rows are staggered: with p = 0 the neighbours above and below are at x and x - 1, with p = 1
    // at x + 1 and x.
    const int p = rowParity(y);
    const int nx[4] = {x + p, x + p - 1, x + p, x + p - 1};
    const int ny[4] = {y - 1, y - 1, y + 1, y + 1};
    for (int i = 0; i < 4; i++)
        if (Region::distance(nx[i], ny[i], startX_, startY_) > maxDistance_) offer(nx[i], ny[i]);
}

void FloodFillNearby::offer(int x, int y) {
    if (!region_ || !region_->contains(x, y) || region_->mapWalkValueAt(x, y) == 0) return;
    // Equal indexes mean either empty or full; empty_ tells which.
    if (!empty_ && write_ == read_) return;
    ringX_[write_] = x;
    ringY_[write_] = y;
    write_ = (write_ + 1) % RING_SIZE;
    empty_ = 0;
}
