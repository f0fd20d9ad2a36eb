// The sample world's start town as a player walks it: where Tobin, the weapon merchant, stands,
// a cell beside him, and a walk of single steps across the town's open ground.
#pragma once

#include <utility>
#include <vector>

// Tobin's NPC record is at half-grid (14, 26) of the start map: he stands on cell (28, 52).
constexpr int TOBIN_X = 14;
constexpr int TOBIN_Y = 26;
// A free cell beside him, reached in a straight walk from the start position (19, 47).
constexpr int BESIDE_TOBIN_X = 27;
constexpr int BESIDE_TOBIN_Y = 51;

// The cells of a walk on open ground from (fromX, fromY) to (toX, toY), each a neighbour of the
// one before, the start left out: one diagonal step first when the rows differ by an odd count,
// then along the row, then two rows at a time.
std::vector<std::pair<int, int>> straightWalk(int fromX, int fromY, int toX, int toY);
