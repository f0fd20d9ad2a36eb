// The stat-point screen: the pool's points spent one by one on the eight statistics and the
// number of spells (rows 0..7 and 9); every point goes to the server at once as ADD_STAT_POINT,
// and done applies what is left as APPLY_POINTS.
#pragma once

#include "client/screens/PointScreen.h"

class StatSkillScr : public PointScreen {
public:
    static constexpr int SPELLS_ROW = 9;

    StatSkillScr();
    void onActivate() override;

    void setPool(int n);
    int getAvailable() const { return available_; }
    void updateStats();
    void addPoint(int row, int minus) override;
    void applyPoints();
    void finish() override;
    // To the skill-point screen with the pool.
    void toSkills();
    void switchScreens() override { toSkills(); }
    int spentOn(int row) const { return isStatRow(row) ? spent_[row] : 0; }

    static bool isStatRow(int row) { return row >= 0 && row <= SPELLS_ROW && row != 8; }

protected:
    bool mayLight(int row) const override;

private:
    int spent_[SPELLS_ROW + 1] = {};
    int available_ = 0;
};
