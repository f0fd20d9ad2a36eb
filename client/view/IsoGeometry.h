// Line and direction geometry of the staggered fine grid, shared by the figures' shots and
// spells: the diagonal coordinates of a tile, the step between neighbours in those
// coordinates, the line of flight from tile to tile and the screen direction between two
// points. Pure functions; any thread.
#pragma once

#include <functional>

namespace iso {

struct Cell {
    int col = 0, row = 0;
    bool operator==(const Cell& o) const { return col == o.col && row == o.row; }
};

// Diagonal coordinates of a fine tile: u = col + row / 2 + row mod 2, v = col - row / 2.
void diagonalOf(int col, int row, int& u, int& v);

// The (column, row) step of a (u, v) step of -1, 0 or +1 each, taken from a tile on row.
Cell isoDiagonalStep(int row, int du, int dv);

// What a line of flight meets on a tile: 0 free, 1 blocked, 2 off the map.
using TileTest = std::function<int(int col, int row)>;

// The tile where a line of flight from start towards end ends: the first blocked tile, the
// target itself when stopAtTarget is set, or the last tile on the map before the line leaves
// it. The start tile is tested too, so a shot blocked where it starts ends there.
Cell traceLine(Cell start, Cell end, bool stopAtTarget, const TileTest& tileBlocked);

// Screen direction 0..7 (west, east, north, south, north-west, south-west, north-east,
// south-east) from point (sx, sy) to (tx, ty); a target at least twice as far sideways as
// vertically is due east or west, at least twice as far vertically is due north or south.
int directionTo(int sx, int sy, int tx, int ty);

}  // namespace iso
