// The stat and skill points a hero has spent since its pool was last settled. The pool is the
// hero's Levels Up x 3 plus its pending points; the client spends from it one step at a time
// (ADD_STAT_POINT, ADD_SKILL_POINT) and then reports the pool's new figures (APPLY_POINTS). The
// server holds the client to what it has seen: a step spends only what is left, a step back
// returns only what that stat row or skill took since the last settlement, and a settlement may
// lower the pool by no more than was spent. World thread only, with the hero.
#pragma once

#include <cstdint>
#include <map>

class PointSpending {
public:
    // Stat rows of ADD_STAT_POINT: 0..7 and 9 (8 has no stat).
    static constexpr int STAT_ROWS = 10;

    // Points of a pool of `pool` not yet spent.
    int64_t left(int64_t pool) const { return pool - spent_; }
    // Points spent and not yet settled.
    int64_t spent() const { return spent_; }

    // A step of `points` on a stat row or a skill: above 0 it spends from what is left of the
    // pool, below 0 it gives back at most what that row or skill took since the last
    // settlement. False (nothing changes) when the step does not fit.
    bool spendOnStat(int row, int points, int64_t pool);
    bool spendOnSkill(int key, int points, int64_t pool);

    // APPLY_POINTS: the pool becomes newPool. Allowed when it lowers the pool by at most the
    // points spent; the lowering counts as settled. Every row and skill starts afresh then.
    bool settle(int64_t oldPool, int64_t newPool);

private:
    bool step(int& counter, int points, int64_t pool);

    int64_t spent_ = 0;
    int statRows_[STAT_ROWS] = {};
    std::map<int, int> skills_;  // skill key -> points taken; keys of the loaded skill table only
};
