// A cell of a region: the region and the cell's column and row. A plain, copyable value used by
// entities, monster sources and every caller that names a place on a map. The cell helpers work
// on the staggered rows of Region (see Region.h for the geometry).
#pragma once

class Region;

class Location {
public:
    Location() = default;
    Location(Region* region, int x, int y) : region_(region), x_(x), y_(y) {}

    void set(Region* region, int x, int y) {
        region_ = region;
        x_ = x;
        y_ = y;
    }
    const Location& get() const { return *this; }
    Region* getRegion() const { return region_; }
    Region* region() const { return region_; }
    int getX() const { return x_; }
    int getY() const { return y_; }
    void setX(int x) { x_ = x; }
    void setY(int y) { y_ = y; }
    // The region pointer as a key for comparing regions.
    const void* getRegionKey() const { return region_; }
    const void* regionKey() const { return region_; }

    bool operator==(const Location& o) const { return region_ == o.region_ && x_ == o.x_ && y_ == o.y_; }

    // One of the eight neighbours of the staggered grid (never the cell itself).
    bool isAdjacent(const Location& other) const { return isAdjacentXY(x_, y_, other.x_, other.y_); }
    static bool isAdjacentXY(int x1, int y1, int x2, int y2);
    // One of the four edge-sharing neighbours only.
    bool isDiagonalNeighbour(const Location& other) const {
        return isDiagonalNeighbourXY(other.x_, other.y_);
    }
    bool isDiagonalNeighbourXY(int x, int y) const;
    // Region::distance to the other cell is at most 20 (this location's region is used).
    bool inRange(const Location& other) const { return inRangeXY(other.x_, other.y_); }
    bool inRangeXY(int x, int y) const;

    // Searches outward from out's cell (on out's region) for a free cell, taking at most count
    // cells of the search. out first receives this location; on success its x and y become the
    // free cell and the result is 1, else 0 and out equals this location.
    int findFreeCellNear(Location& out, int count) const;
    // Where a figure arriving at this cell can stand: the cell findFreeCellNear (count cells)
    // finds; when a crowd holds all of those, the nearest free cell walkable from here (every
    // walkable cell of the region is looked at if need be), or this cell itself when it is free.
    // 1 with out set to the cell; 0 when no cell is free, out then equals this location.
    int findArrivalCell(Location& out, int count) const;

private:
    Region* region_ = nullptr;
    int x_ = 0;
    int y_ = 0;
};

// Row parity of the staggered grid: 1 for odd rows, also negative ones.
inline int rowParity(int y) {
    return (y % 2) != 0 ? 1 : 0;
}
