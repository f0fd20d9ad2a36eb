/*
 * Holds one table of route points and one wrapping pair counter for the whole process, reached
 * through shared().
 */
#include "server/ai/GroupRoles.h"

GroupRoles& GroupRoles::shared() {
    static GroupRoles roles;
    return roles;
}

int GroupRoles::bandOf(int distanceFromHome) {
    const int band = distanceFromHome / ROUTE_BAND;
    // Distances 0..14 give band 0, 15..29 band 1, and 285 or more the last band, 19; negative ones
    // give 0.
    return band < ROUTE_POINTS - 1 ? (band < 0 ? 0 : band) : ROUTE_POINTS - 1;
}

void GroupRoles::recordRoutePoint(int distanceFromHome, int x, int y) {
    QEL_Pair& p = route_[bandOf(distanceFromHome)];
    p.x = x;
    p.y = y;
}

int GroupRoles::takePairNumber() {
    const int n = nextPair_;
    if (++nextPair_ > LAST_PAIR_NUMBER) nextPair_ = 1;
    return n;
}

void GroupRoles::reset() {
    for (QEL_Pair& p : route_) p.x = p.y = 0;
    nextPair_ = 1;
}
