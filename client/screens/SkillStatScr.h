// The skill-point screen: the pool's points spent on the skills the hero's class and level allow,
// one row a skill (listed once, never removed); every point goes to the server at once as
// ADD_SKILL_POINT with the skill's multiplier, and done applies what is left.
#pragma once

#include "client/screens/PointScreen.h"

class CSkill;

class SkillStatScr : public PointScreen {
public:
    static constexpr int MAX_ROWS = 200;

    SkillStatScr();
    void onActivate() override;

    void updateSkills();
    void addPoint(int row, int minus) override;
    void applyPoints();
    void clearMarks();
    void finish() override;
    void switchScreens() override;
    // 1 when the hero's class may learn the skill.
    static int classMayLearn(const CSkill& skill, int heroClass);
    void addRow(CSkill* skill);
    int rowCount() const;
    int spentOn(int row) const { return row >= 0 && row < MAX_ROWS ? spent_[row] : 0; }

protected:
    bool mayLight(int) const override { return true; }

private:
    int spent_[MAX_ROWS] = {};
    int built_ = 0;
    int capReported_ = 0;
};
