// The hero's name, nine statistics and skills on the game-screens window, and, while level-ups
// wait, the button to the stat-point screen. The screen keeps a copy of the hero's record from
// its last activation: the name and the skills' colours come from it, the values from the live
// record as HERO_STATS brings them.
#pragma once

#include "qel/foundation/ClientHeroRecord.h"
#include "qel/graphics/widgets/QEL_Screen.h"

class QEL_FilterEffect;
class QEL_ScrollWindow;
class QEL_TextLabel;
class QEL_Widget;

class ScrCharStats : public QEL_Screen {
public:
    static constexpr int STAT_ROWS = 9;
    static constexpr int MAX_SKILL_ROWS = 200;
    static constexpr int CSTAT_TABLE = 183;

    ScrCharStats();
    ~ScrCharStats() override;
    void screenHook() override {}
    void onActivate() override;

    void updateStats();
    void openStatPoints();
    void showPointsButton();
    void hidePointsButton();

    // What tests and the script driver read.
    bool isBuilt() const { return built_ != 0; }
    int skillRowCount() const { return skillRows_; }
    QEL_TextLabel* nameLabel() const { return name_; }
    QEL_TextLabel* nameShadow() const { return shadow_; }
    QEL_TextLabel* valueLabel(int i) const { return i >= 0 && i < STAT_ROWS ? values_[i] : nullptr; }
    QEL_TextLabel* skillName(int r) const { return r >= 0 && r < skillRows_ ? skills_[r].name : nullptr; }
    QEL_TextLabel* skillValue(int r) const { return r >= 0 && r < skillRows_ ? skills_[r].value : nullptr; }
    QEL_FilterEffect* skillNameFilter(int r) const {
        return r >= 0 && r < skillRows_ ? skills_[r].nameFilter : nullptr;
    }
    QEL_FilterEffect* pointsFilter() const { return pointsFilter_; }
    QEL_ScrollWindow* skillWindow() const { return skillWindow_; }

private:
    void buildSkillWindow();
    void redraw();
    static ScrCharStats* instance_;
    static void onPoints(QEL_Widget*, int, int);
    static void onPointsEnter(QEL_Widget*, int, int);
    static void onPointsLeave(QEL_Widget*, int, int);

    struct SkillRow {
        QEL_FilterEffect* nameFilter = nullptr;
        QEL_TextLabel* name = nullptr;
        QEL_FilterEffect* valueFilter = nullptr;
        QEL_TextLabel* value = nullptr;
    };
    ClientHero copy_;
    int built_ = 0;
    QEL_TextLabel* shadow_ = nullptr;
    QEL_TextLabel* name_ = nullptr;
    QEL_TextLabel* values_[STAT_ROWS] = {};
    QEL_FilterEffect* pointsFilter_ = nullptr;
    QEL_ScrollWindow* skillWindow_ = nullptr;
    SkillRow skills_[MAX_SKILL_ROWS];
    int skillRows_ = 0;
};
