/*
 * Lets the hero spend skill points on the skills open to his class and level. onActivate collects
 * those skills into the shared point pool's list and gives each a row, so a row number is also an
 * index into that list and into spent_. addPoint moves one step and sends it at once; finish then
 * settles the pool's total and returns to the stats screen.
 */
#include "client/screens/SkillStatScr.h"

#include <algorithm>

#include "OrrinClient/ClientGlobals.h"
#include "client/screens/HeroNumbers.h"
#include "client/screens/ScreenKit.h"
#include "platform/log/Diag.h"
#include "platform/ui/OperatorUi.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/Skill.h"
#include "qel/graphics/widgets/QEL_Containers.h"
#include "qel/graphics/widgets/QEL_ScrollWindow.h"

namespace {
constexpr int SCREENS_WINDOW = 2;
constexpr int NAME_PLATE = 6;
}  // namespace

SkillStatScr::SkillStatScr() {
    screen_kit::ScreensWindowScope onScreensWindow;
    buildBoard(1, 13, 16);
    setPointsLine(0);
}

int SkillStatScr::rowCount() const {
    return static_cast<int>(clientGlobals().points.skillPointList.size());
}

// Classes 0 to 2 use their own number, 4 to 6 use one less, 9 uses 6 and 8 uses 7; class 5, for
// example, reads value 4. A class without a value, such as 3 or 7, may learn the skill.
int SkillStatScr::classMayLearn(const CSkill& skill, int heroClass) {
    // Which of the skill's eight class values speaks for the hero's class.
    int value = -1;
    if (heroClass >= 0 && heroClass <= 2) value = heroClass;
    if (heroClass >= 4 && heroClass <= 6) value = heroClass - 1;
    if (heroClass == 9) value = 6;
    if (heroClass == 8) value = 7;
    if (value < 0) return 1;
    return skill.classAllowed[value] != 0 ? 1 : 0;
}

void SkillStatScr::addRow(CSkill* skill) {
    if (!skill) return;
    ClientGlobals& g = clientGlobals();
    std::vector<CSkill*>& list = g.points.skillPointList;
    // The cap keeps the list and the rows the same length. capReported_ limits the log to one
    // line, though onActivate tries the surplus skills again at each showing.
    if (static_cast<int>(list.size()) >= MAX_ROWS) {
        if (!capReported_) diagOut("The skill-point screen lists %d skills; the rest get no row\n", MAX_ROWS);
        capReported_ = 1;
        return;
    }
    // Taken before push_back, so it equals the index the skill is about to get.
    const int row = static_cast<int>(list.size());
    list.push_back(skill);
    addRowWidgets(row, NAME_PLATE, skill->name.getText(), "0");
}

void SkillStatScr::onActivate() {
    ClientGlobals& g = clientGlobals();
    const ClientHero& hero = *g.hero;
    g.currentScreenName = "SkillStatScr";
    selectWindow();
    if (!built_) {
        // Cleared on the first showing only, so points marked but not yet applied keep their count
        // when the player switches screens and returns.
        std::fill(std::begin(spent_), std::end(spent_), 0);
        buildScrollWindow();
        built_ = 1;
    }
    std::vector<CSkill*>& list = g.points.skillPointList;
    for (int k = 0; k < g.skillCount; ++k) {
        CSkill* skill = CSkill::at(k, CSkill::RECEIVED);
        if (!skill || !classMayLearn(*skill, hero.heroClass) || hero.stats[ClientHero::LEVEL] < skill->level)
            continue;
        // Skills are compared by key, so a later showing adds rows just for those that have become
        // available since, for instance through a higher level.
        const bool listed =
            std::any_of(list.begin(), list.end(), [&](const CSkill* s) { return s->key == skill->key; });
        if (!listed) addRow(skill);
    }
    g.points.skillPointsLeft = g.points.pointsLeft;
    updateSkills();
    setPointsLine(g.points.skillPointsLeft);
    static_cast<QEL_ManagerWidget*>(topWidget_)->doLayout();
    redrawAll();
}

void SkillStatScr::updateSkills() {
    ClientGlobals& g = clientGlobals();
    selectWindow();
    const std::vector<CSkill*>& list = g.points.skillPointList;
    // The numbers come from the hero's record, not from spent_.
    for (size_t r = 0; r < list.size(); ++r)
        setValue(static_cast<int>(r),
                 std::to_string(hero_numbers::skillValue(*g.hero, list[r]->key)).c_str());
    redrawAll();
}

void SkillStatScr::addPoint(int row, int minus) {
    ClientGlobals& g = clientGlobals();
    PointPool& pool = g.points;
    if (row < 0 || row >= static_cast<int>(pool.skillPointList.size())) return;
    const CSkill& skill = *pool.skillPointList[static_cast<size_t>(row)];
    selectWindow();
    // A skill the hero does not have yet skips the limit check.
    if (hero_numbers::hasSkill(*g.hero, skill.key) &&
        hero_numbers::skillValue(*g.hero, skill.key) >= MAX_VALUE) {
        operatorUi().messageBox("You have reached the maximum points allowed in this skill",
                                "Maximum Skill reached", BoxButtons::Ok);
        return;
    }
    int step = 0;
    if (stepPoint({pool.skillPointsLeft, pool.skillPointsSpent, pool.skillPointsAvailable}, spent_[row],
                  minus, step)) {
        if (step > 0) markRow(row, true);
        // The message carries the step times the skill's multiplier: a step of 1 with a multiplier
        // of 5 sends 5.
        screen_kit::sendInts(ClientMsgType::ADD_SKILL_POINT, {1, skill.key, step * skill.multiplier});
    }
    // Runs whether or not a step was made, so the mark goes as soon as nothing is left spent on
    // the row.
    if (spent_[row] <= 0) markRow(row, false);
    setPointsLine(pool.skillPointsLeft);
    updateSkills();
}

void SkillStatScr::clearMarks() {
    for (int r = 0; r < rowCount(); ++r) {
        markRow(r, false);
        spent_[r] = 0;
    }
    redrawAll();
}

void SkillStatScr::applyPoints() {
    applySpent(clientGlobals().points.skillPointsSpent);
    redrawAll();
}

void SkillStatScr::finish() {
    ClientGlobals& g = clientGlobals();
    // With no points left the question is skipped. Any answer but Yes returns before anything
    // changes, so the marks and the pool stay as they are.
    if (g.points.skillPointsLeft != 0 &&
        operatorUi().messageBox("You have skill points left.\nAre you sure you want to apply them now.\n",
                                "Skill Points Left", BoxButtons::YesNo) != BoxAnswer::Yes)
        return;
    g.points.fromSkillScreen = 0;
    if (g.statSkillScr) g.statSkillScr->applyPoints();
    // Clearing first does not lose the total: applyPoints passes on the pool's skillPointsSpent,
    // which clearMarks leaves alone.
    clearMarks();
    applyPoints();
    if (g.scrCharStats) g.showScreen(g.scrCharStats.get(), SCREENS_WINDOW);
}

// Applies and clears nothing, unlike finish, so the points spent so far stay pending.
void SkillStatScr::switchScreens() {
    ClientGlobals& g = clientGlobals();
    if (g.statSkillScr) g.showScreen(g.statSkillScr.get(), SCREENS_WINDOW);
}
