// What the brains that organise their groups share across the whole server: the lizcanth
// chiefs' route home, point by point in bands of 15 cells from home, and the number the next
// pair of hammets takes. World thread only, so without a lock.
#pragma once

#include "qel/foundation/Path.h"

class GroupRoles {
public:
    static constexpr int ROUTE_POINTS = 20;
    static constexpr int ROUTE_BAND = 15;
    static constexpr int LAST_PAIR_NUMBER = 1000000;

    static GroupRoles& shared();

    // The route point of the band (0..ROUTE_POINTS - 1); (0, 0) until a chief recorded it.
    const QEL_Pair& routePoint(int band) const { return route_[band]; }
    // The band of a distance from home.
    static int bandOf(int distanceFromHome);
    void recordRoutePoint(int distanceFromHome, int x, int y);
    // The next pair number, then the counter advances (after the last, 1 again).
    int takePairNumber();
    int peekPairNumber() const { return nextPair_; }
    void setPairNumberForTests(int n) { nextPair_ = n; }
    // Everything as when the program starts.
    void reset();

private:
    QEL_Pair route_[ROUTE_POINTS];
    int nextPair_ = 1;
};
