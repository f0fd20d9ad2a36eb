// The standing objects of the sample world. Its walls and trees stand on the upper layer of the
// coarse grid, as pictures of two tables of the client's picture set, and each picture blocks
// some fine cells of its coarse cell by its footprint codes: the client reads its walk grid from
// those codes, the server from the maps' walk values, and the two must agree. The map generator
// picks each coarse cell's picture from the fine cells it blocks on the server; the asset
// generator gives picture k the footprint that blocks the places of k's bits.
#pragma once

namespace standing_objects {

constexpr int WALL_TABLE = 76;  // "Wrld\\citywalls"
constexpr int TREE_TABLE = 77;  // "Wrld\\forest"
constexpr int PLACES = 6;
constexpr int PICTURES = 1 << PLACES;
// The footprint code that blocks a fine cell.
constexpr int BLOCKED = 6;

// A fine cell of a coarse cell, from the coarse cell's fine centre (X, Y), and the footprint
// code that blocks it: -1 for the centre code, else its index among the twelve edge codes (three
// for each of the four groups).
struct Place {
    int dx, dy, code;
};
// Centre, right corner and the two lower edges give every fine cell of a map a place; the left
// corner serves the first column of the odd coarse rows, the upper-right edge the last column of
// the odd fine rows below the even coarse rows.
constexpr Place PLACE[PLACES] = {
    {0, 0, -1},  // centre
    {1, 0, 2},   // right corner: first group, entry 2
    {-1, 1, 4},  // lower-left edge: second group, entry 1
    {0, 1, 10},  // lower-right edge: fourth group, entry 1
    {-1, 0, 3},  // left corner: second group, entry 0
    {0, -1, 1},  // upper-right edge: first group, entry 1
};

}  // namespace standing_objects
