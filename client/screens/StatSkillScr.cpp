/*
 * Spends stat points from the pool kept in the client globals. A click reaches addPoint, which
 * tests the limits, lets the base class's stepPoint do the counting, sends the step to the server
 * and refreshes the texts from the hero. The row number is also the index into the hero's stats,
 * the spent counts and the names; row 8 is a gap that is stepped over. Finishing settles the skill
 * screen's points together with this screen's own.
 */
#include "client/screens/StatSkillScr.h"

#include "OrrinClient/ClientGlobals.h"
#include "client/screens/HeroNumbers.h"
#include "client/screens/ScreenKit.h"
#include "platform/ui/OperatorUi.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/graphics/widgets/QEL_Containers.h"
#include "qel/graphics/widgets/QEL_ScrollWindow.h"

namespace {

constexpr int SCREENS_WINDOW = 2;
// The null entry holds place 8 so that the spells text sits at index 9; no row is built for it, so
// the null never reaches a label.
const char* const ROW_NAMES[StatSkillScr::SPELLS_ROW + 1] = {
    "Body Points",   "Strength",   "Dexterity",  "Accuracy", "Defense",
    "Concentration", "Will Power", "Mana Power", nullptr,    "Spells: % to New Spell"};
// The name plates of the nine rows in order.
const int PLATES[9] = {6, 7, 8, 9, 10, 6, 7, 8, 9};

}  // namespace

StatSkillScr::StatSkillScr() {
    screen_kit::ScreensWindowScope onScreensWindow;
    const ClientHero& hero = *clientGlobals().hero;
    buildBoard(0, 12, 15);
    buildScrollWindow();
    int plate = 0;
    for (int i = 0; i <= SPELLS_ROW; ++i) {
        if (!isStatRow(i)) continue;
        const std::string value =
            i == SPELLS_ROW ? hero_numbers::spellsText(hero) : std::to_string(hero.stats[i]);
        // Plates are counted apart from the rows because row 8 is skipped: the spells row is row 9
        // but takes PLATES[8]. Indexing with i would read past the nine entries.
        addRowWidgets(i, PLATES[plate++], ROW_NAMES[i], value.c_str());
    }
    setPointsLine(0);
    static_cast<QEL_ManagerWidget*>(topWidget_)->doLayout();
}

void StatSkillScr::setPool(int n) {
    available_ = n;
    clientGlobals().points.pointsLeft = n;
}

bool StatSkillScr::mayLight(int row) const {
    return isStatRow(row) && clientGlobals().hero->stats[row] < MAX_VALUE;
}

void StatSkillScr::updateStats() {
    selectWindow();
    const ClientHero& hero = *clientGlobals().hero;
    for (int i = 0; i < 8; ++i) setValue(i, std::to_string(hero.stats[i]).c_str());
    setValue(SPELLS_ROW, hero_numbers::spellsText(hero).c_str());
    redrawAll();
}

void StatSkillScr::onActivate() {
    ClientGlobals& g = clientGlobals();
    g.currentScreenName = "StatSkillScr";
    if (g.scrCharStats) g.scrCharStats->hidePointsButton();
    PointPool& pool = g.points;
    // toSkills sets this flag on the way out, so it is found set on the way back. The points the
    // skill screen left over then replace the count here, since both screens draw on one pool.
    if (pool.fromSkillScreen == 1) pool.pointsLeft = pool.skillPointsLeft;
    updateStats();
    setPointsLine(pool.pointsLeft);
    redrawAll();
}

void StatSkillScr::addPoint(int i, int minus) {
    if (!isStatRow(i)) return;
    ClientGlobals& g = clientGlobals();
    const ClientHero& hero = *g.hero;
    PointPool& pool = g.points;
    selectWindow();
    // The spells row has a second limit: its stat plus the magic share must stay below maxSpells.
    // With 10 and a share of 5, a maxSpells of 15 is already reached.
    const bool atMaximum =
        hero.stats[i] >= MAX_VALUE ||
        (i == SPELLS_ROW && hero.stats[SPELLS_ROW] + hero_numbers::magicShare(hero) >= hero.maxSpells);
    if (atMaximum) {
        operatorUi().messageBox("You have reached the maximum points allowed in this stat",
                                "Maximum Stat reached", BoxButtons::Ok);
        return;
    }
    int step = 0;
    // stepPoint reports the change in step and says whether there is anything to send. Only a
    // positive step marks the row, but the server is sent whatever step came out.
    if (stepPoint({pool.pointsLeft, pool.statPointsSpent, available_}, spent_[i], minus, step)) {
        if (step > 0) markRow(i, true);
        screen_kit::sendInts(ClientMsgType::ADD_STAT_POINT, {1, i, step});
    }
    // The mark goes when nothing spent remains on the row, for instance after a single point has
    // been spent and taken back.
    if (spent_[i] <= 0) markRow(i, false);
    setPointsLine(pool.pointsLeft);
    updateStats();
}

void StatSkillScr::applyPoints() {
    selectWindow();
    for (int i = 0; i <= SPELLS_ROW; ++i)
        if (isStatRow(i) && spent_[i] > 0) {
            markRow(i, false);
            spent_[i] = 0;
        }
    applySpent(clientGlobals().points.statPointsSpent);
    redrawAll();
}

void StatSkillScr::finish() {
    ClientGlobals& g = clientGlobals();
    // The question appears only while points are left, and an answer other than Yes keeps the
    // screen open with nothing applied.
    if (g.points.pointsLeft != 0 &&
        operatorUi().messageBox("You have stat points left.\nAre you sure you want to continue?",
                                "Stat Points Left", BoxButtons::YesNo) != BoxAnswer::Yes)
        return;
    // Points may have been spent on both screens, so the skill screen is settled and its marks
    // cleared before this one applies its own.
    if (g.skillStatScr) {
        g.skillStatScr->applyPoints();
        g.skillStatScr->clearMarks();
    }
    applyPoints();
    if (g.scrCharStats) g.showScreen(g.scrCharStats.get(), SCREENS_WINDOW);
}

void StatSkillScr::toSkills() {
    ClientGlobals& g = clientGlobals();
    g.points.fromSkillScreen = 1;
    g.points.skillPointsAvailable = available_;
    if (g.skillStatScr) g.showScreen(g.skillStatScr.get(), SCREENS_WINDOW);
}
