/*
 * Works out which cells of the staggered grid neighbour each other and where a figure can stand.
 * The neighbour tests are arithmetic on row parity alone, while the searches ask the region about
 * walkable ground and occupants. findArrivalCell tries the short findFreeCellNear first and
 * searches the whole walkable area around the cell only when that fails.
 */
#include "server/world/Location.h"

#include <cstdint>
#include <vector>

#include "server/world/FloodFillNearby.h"
#include "server/world/Region.h"

// Cells from a client may lie anywhere in int's range: the differences are taken in 64 bits.
bool Location::isAdjacentXY(int x1, int y1, int x2, int y2) {
    const int64_t p = rowParity(y1);
    const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
    if (dy == 0) return dx == 1 || dx == -1;
    // From an odd row p is 1, so the neighbours lie at dx 1 and 0; from an even row they lie at 0
    // and -1. Cell (5,3) thus touches columns 6 and 5 of rows 2 and 4.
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

namespace {

bool placeable(const Region& region, int x, int y) {
    return region.contains(x, y) && region.mapWalkValueAt(x, y) != 0 && region.isFreeCell(x, y) &&
           !region.entityAt(x, y);
}

}  // namespace

int Location::findFreeCellNear(Location& out, int count) const {
    // The search region and start cell arrive in out, so they must be read before out is
    // overwritten.
    Region* region = out.region_;
    const int startX = out.x_, startY = out.y_;
    out = *this;
    if (!region) return 0;
    FloodFillNearby search(region);
    search.start(startX, startY);
    int x, y;
    // Blocked cells count against the limit too.
    for (int i = 0; i < count && search.next(x, y); i++) {
        if (!region->contains(x, y) || region->mapWalkValueAt(x, y) == 0) continue;
        if (region->entityAt(x, y) || !region->isFreeCell(x, y)) continue;
        out.x_ = x;
        out.y_ = y;
        return 1;
    }
    return 0;
}

int Location::findArrivalCell(Location& out, int count) const {
    Location near(region_, x_, y_);
    if (findFreeCellNear(near, count)) {
        out = near;
        return 1;
    }
    out = *this;
    if (!region_ || !region_->contains(x_, y_)) return 0;
    const Region& region = *region_;
    if (placeable(region, x_, y_)) return 1;
    // The nearby search holds no more than its ring and has no visited set, so it gives up
    // around a crowd. Breadth first over the edge-sharing neighbours, each cell once.
    const int width = region.getWidth();
    std::vector<bool> seen(static_cast<size_t>(width) * region.getHeight());
    std::vector<int> queue;
    // A cell's key is y * width + x: at width 20, key 47 is column 7 of row 2. The index holds
    // only because the start was checked to lie in the region.
    queue.push_back(y_ * width + x_);
    seen[queue.back()] = true;
    for (size_t head = 0; head < queue.size(); head++) {
        const int x = queue[head] % width, y = queue[head] / width;
        const int p = rowParity(y);
        const int nx[4] = {x + p, x + p - 1, x + p, x + p - 1};
        const int ny[4] = {y - 1, y - 1, y + 1, y + 1};
        for (int i = 0; i < 4; i++) {
            if (!region.contains(nx[i], ny[i]) || region.mapWalkValueAt(nx[i], ny[i]) == 0) continue;
            const int key = ny[i] * width + nx[i];
            if (seen[key]) continue;
            seen[key] = true;
            if (placeable(region, nx[i], ny[i])) {
                out.x_ = nx[i];
                out.y_ = ny[i];
                return 1;
            }
            // Occupied cells are searched through as well; only unwalkable ones stop the spread,
            // so a free cell behind a crowd is still reached.
            queue.push_back(key);
        }
    }
    return 0;
}
