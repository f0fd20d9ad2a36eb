// The sample world's start town as a player walks it: where Tobin, the weapon merchant, stands,
// a cell beside him, and a walk of single steps there from where a hero enters the town.
#pragma once

#include <utility>
#include <vector>

// Tobin's NPC record is at half-grid (14, 26) of the start map: he stands on cell (28, 52).
constexpr int TOBIN_X = 14;
constexpr int TOBIN_Y = 26;
// A free cell beside him.
constexpr int BESIDE_TOBIN_X = 27;
constexpr int BESIDE_TOBIN_Y = 51;

// The cells of a walk from (fromX, fromY), a cell of the open ground around the start position
// (19, 47), to the cell beside Tobin, each a neighbour of the one before, the start left out:
// down or up the column (two rows a step, the last one perhaps one row), then along the row.
// The column of Mira's cell (24, 40) is left first.
std::vector<std::pair<int, int>> walkBesideTobin(int fromX, int fromY);
