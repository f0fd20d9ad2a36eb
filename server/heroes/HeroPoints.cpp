/*
 * Keeps one total and a counter per stat row or skill in step, so that the counters never add up
 * to more than spent_; a partial settlement clears them and leaves the rest in spent_.
 */
#include "server/heroes/HeroPoints.h"

bool PointSpending::step(int& counter, int points, int64_t pool) {
    if (points > 0 && points > left(pool)) return false;
    // Widened before it is negated, since the negative of INT_MIN does not fit an int.
    if (points < 0 && -static_cast<int64_t>(points) > counter) return false;
    counter += points;
    spent_ += points;
    return true;
}

bool PointSpending::spendOnStat(int row, int points, int64_t pool) {
    if (row < 0 || row >= STAT_ROWS) return false;
    return step(statRows_[row], points, pool);
}

bool PointSpending::spendOnSkill(int key, int points, int64_t pool) {
    auto it = skills_.find(key);
    int counter = it == skills_.end() ? 0 : it->second;
    if (!step(counter, points, pool)) return false;
    // A skill back at zero loses its entry.
    if (counter == 0) {
        if (it != skills_.end()) skills_.erase(it);
    } else {
        skills_[key] = counter;
    }
    return true;
}

bool PointSpending::settle(int64_t oldPool, int64_t newPool) {
    if (newPool > oldPool || oldPool - newPool > spent_) return false;
    spent_ -= oldPool - newPool;
    for (int& r : statRows_) r = 0;
    skills_.clear();
    return true;
}
