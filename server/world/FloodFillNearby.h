// Walkable cells around a start cell, one at a time and moving outward. There is no visited
// set: a cell is only offered when it lies farther from the start than every cell expanded so
// far, so rings come out in order of distance. The buffer holds 50 cells; offers beyond that are
// dropped until cells are taken. Occupancy is not looked at; callers test what they receive.
#pragma once

class Region;

class FloodFillNearby {
public:
    static constexpr int RING_SIZE = 50;

    explicit FloodFillNearby(Region* region);
    virtual ~FloodFillNearby() = default;

    // Restarts the search at (x, y); the start cell itself is never returned.
    void start(int x, int y);
    // 1 with the next cell, 0 when none is waiting.
    int next(int& x, int& y);

private:
    void expand(int x, int y);
    void offer(int x, int y);

    int startX_ = 0;
    int startY_ = 0;
    int ringX_[RING_SIZE] = {};
    int ringY_[RING_SIZE] = {};
    int write_ = 0;
    int read_ = 0;
    int empty_ = 1;
    int maxDistance_ = 0;
    Region* region_;
};
