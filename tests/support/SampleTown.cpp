#include "tests/support/SampleTown.h"

#include "server/world/Location.h"

std::vector<std::pair<int, int>> straightWalk(int fromX, int fromY, int toX, int toY) {
    std::vector<std::pair<int, int>> steps;
    int x = fromX, y = fromY;
    if ((toY - y) % 2 != 0) {
        // One row up or down moves the column by the row's parity (or one less).
        x += rowParity(y);
        y += toY > y ? 1 : -1;
        steps.emplace_back(x, y);
    }
    while (x != toX) {
        x += toX > x ? 1 : -1;
        steps.emplace_back(x, y);
    }
    while (y != toY) {
        y += toY > y ? 2 : -2;
        steps.emplace_back(x, y);
    }
    return steps;
}
