#include "tests/support/SampleTown.h"

namespace {
constexpr int MIRA_CELL_X = 24;
}

std::vector<std::pair<int, int>> walkBesideTobin(int fromX, int fromY) {
    std::vector<std::pair<int, int>> steps;
    int x = fromX, y = fromY;
    auto step = [&](int dx, int dy) {
        x += dx, y += dy;
        steps.emplace_back(x, y);
    };
    if (x == MIRA_CELL_X) step(1, 0);
    // Two rows keep the column; so does one row, on either parity of the row.
    while (BESIDE_TOBIN_Y - y >= 2 || y - BESIDE_TOBIN_Y >= 2) step(0, BESIDE_TOBIN_Y > y ? 2 : -2);
    if (y != BESIDE_TOBIN_Y) step(0, BESIDE_TOBIN_Y > y ? 1 : -1);
    while (x != BESIDE_TOBIN_X) step(BESIDE_TOBIN_X > x ? 1 : -1, 0);
    return steps;
}
