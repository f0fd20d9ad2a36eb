/*
 * Pure integer arithmetic on a grid whose odd rows sit half a tile to the side. traceLine converts
 * both ends with diagonalOf, walks in (u, v), and has isoDiagonalStep turn each step back into
 * columns and rows. directionTo stands apart and works on points.
 */
#include "client/view/IsoGeometry.h"

#include <cstdlib>

namespace iso {

void diagonalOf(int col, int row, int& u, int& v) {
    u = col + row / 2 + row % 2;
    v = col - row / 2;
}

Cell isoDiagonalStep(int row, int du, int dv) {
    // On odd rows a one-row step lands one column further on. From (2, 3), where u = 4 and v = 1,
    // du = 1 gives (3, 4), where u = 5 and v = 1.
    const int o = (row & 1) ? 1 : 0;
    if (du > 0) {
        if (dv > 0) return {1, 0};
        if (dv == 0) return {o, 1};
        return {0, 2};
    }
    if (du == 0) {
        if (dv > 0) return {o, -1};
        if (dv == 0) return {0, 0};
        return {o - 1, 1};
    }
    if (dv > 0) return {0, -2};
    if (dv == 0) return {o - 1, -1};
    return {-1, 0};
}

Cell traceLine(Cell start, Cell end, bool stopAtTarget, const TileTest& tileBlocked) {
    int uS = 0, vS = 0, uT = 0, vT = 0;
    diagonalOf(start.col, start.row, uS, vS);
    diagonalOf(end.col, end.row, uT, vT);
    const int du = std::abs(uT - uS), dv = std::abs(vT - vS);
    int err, incA, incB, aU, aV;
    if (du >= dv) {
        // With du = 3 and dv = 1, err runs -1, 1, -3, -1, so the second of three steps is diagonal
        // and the pattern repeats beyond the target.
        err = 2 * dv - du, incA = 2 * dv, incB = 2 * (dv - du), aU = 1, aV = 0;
    } else {
        err = 2 * du - dv, incA = 2 * du, incB = 2 * (du - dv), aU = 0, aV = 1;
    }
    int bU = 1, bV = 1;
    if (uS > uT) aU = -aU, bU = -bU;
    if (vS > vT) aV = -aV, bV = -bV;

    Cell at = start, previous = start;
    int u = uS, v = vS;
    int blocked = 0;
    // Every step moves u or v by one, so the line leaves any map; the bound only keeps a test
    // that never answers "off the map" from running for ever.
    for (int steps = 0; steps < (1 << 20); ++steps) {
        blocked = tileBlocked(at.col, at.row);
        if (blocked != 0) break;
        if (stopAtTarget && u == uT && v == vT) break;
        previous = at;
        int su, sv;
        if (err < 0) {
            su = aU, sv = aV, err += incA;
        } else {
            su = bU, sv = bV, err += incB;
        }
        const Cell step = isoDiagonalStep(at.row, su, sv);
        at.col += step.col, at.row += step.row;
        u += su, v += sv;
    }
    return blocked == 2 ? previous : at;
}

int directionTo(int sx, int sy, int tx, int ty) {
    const int dx = std::abs(tx - sx), dy = std::abs(ty - sy);
    const bool right = tx >= sx;
    if (ty >= sy) {
        // Identical points give 1, since 0 >= 0 and right is true.
        if (dx >= 2 * dy) return right ? 1 : 0;
        if (dy >= 2 * dx) return 3;
        return right ? 7 : 5;
    }
    if (dx >= 2 * dy) return right ? 1 : 0;
    if (dy >= 2 * dx) return 2;
    return right ? 6 : 4;
}

}  // namespace iso
