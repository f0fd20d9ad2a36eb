#include "server/world/Location.h"

#include <cstdint>

#include "server/world/FloodFillNearby.h"
#include "server/world/Region.h"

// Cells from a client may lie anywhere in int's range: the differences are taken in 64 bits.
bool Location::isAdjacentXY(int x1, int y1, int x2, int y2) {
    const int64_t p = rowParity(y1);
    const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
    if (dy == 0) return dx == 1 || dx == -1;
    if (dy == 1 || dy == -1) return dx == p || dx == p - 1;
    if (dy == 2 || dy == -2) return dx == 0;
    return false;
}

bool Location::isDiagonalNeighbourXY(int x, int y) const {
    const int64_t p = rowParity(y_);
    const int64_t dx = int64_t{x} - x_, dy = int64_t{y} - y_;
    return (dy == 1 || dy == -1) && (dx == p || dx == p - 1);
}

bool Location::inRangeXY(int x, int y) const {
    return Region::distance(x_, y_, x, y) <= 20;
}

int Location::findFreeCellNear(Location& out, int count) const {
    Region* region = out.region_;
    const int startX = out.x_, startY = out.y_;
    out = *this;
    if (!region) return 0;
    FloodFillNearby search(region);
    search.start(startX, startY);
    int x, y;
    for (int i = 0; i < count && search.next(x, y); i++) {
        if (!region->contains(x, y) || region->mapWalkValueAt(x, y) == 0) continue;
        if (region->entityAt(x, y) || !region->isFreeCell(x, y)) continue;
        out.x_ = x;
        out.y_ = y;
        return 1;
    }
    return 0;
}
