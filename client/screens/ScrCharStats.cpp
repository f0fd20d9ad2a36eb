/*
 * Shows the hero's nine statistics from the start and the skill list from the first activation on.
 * The constructor builds the board, the name and the value labels; onActivate adds the skill
 * window once, takes a fresh copy of the hero's record and lets updateStats fill in the texts.
 * updateStats can run again between activations and reads both the copy and the live record, which
 * may differ by then. The points button is built out of sight and moved into view when level-ups
 * wait.
 */
#include "client/screens/ScrCharStats.h"

#include <algorithm>
#include <string>

#include "OrrinClient/ClientGlobals.h"
#include "client/screens/HeroNumbers.h"
#include "client/screens/ScreenKit.h"
#include "platform/log/Diag.h"
#include "qel/foundation/Skill.h"
#include "qel/graphics/widgets/QEL_Containers.h"
#include "qel/graphics/widgets/QEL_ScrollWindow.h"
#include "qel/graphics/widgets/QEL_TextLabel.h"
#include "qel/graphics/widgets/WidgetFactory.h"

namespace {

constexpr int SCREENS_WINDOW = 2;
constexpr int SPELLS_ROW = 8;
const char* const ROW_NAMES[ScrCharStats::STAT_ROWS] = {"Body Points", "Strength",   "Dexterity",
                                                        "Accuracy",    "Defense",    "Concentration",
                                                        "Will Power",  "Mana Power", "Number of Spells"};

QEL_BaseShape* cstat(int index) {
    return screen_kit::picture(ScrCharStats::CSTAT_TABLE, index);
}

}  // namespace

ScrCharStats* ScrCharStats::instance_ = nullptr;

// The client must already hold a hero record, since g.hero is dereferenced at once. The scope
// object stands first so that it covers every widget made here.
ScrCharStats::ScrCharStats() {
    screen_kit::ScreensWindowScope onScreensWindow;
    instance_ = this;
    ClientGlobals& g = clientGlobals();
    const ClientHero& hero = *g.hero;
    copy_ = hero;
    topWidget_ = createWidget(WIDGET_BULLETIN_BOARD, nullptr,
                              {{ATTR_WIDTH, 640}, {ATTR_HEIGHT, 480}, {ATTR_SHAPE, cstat(0)}});
    // The same name twice: the black copy sits one pixel right of and below the sienna one, which
    // gives the letters a shadow.
    shadow_ = screen_kit::textLabel(topWidget_, 170, 412, 310, 32, {g.fontGothita, g.colBlack, 2, 0});
    name_ = screen_kit::textLabel(topWidget_, 169, 411, 310, 32, {g.fontGothita, g.colSienna, 2, 0});
    screen_kit::setText(shadow_, hero.name.getText());
    screen_kit::setText(name_, hero.name.getText());
    QEL_Widget* row =
        createWidget(WIDGET_ROW_COL, topWidget_,
                     {{ATTR_PARENT_X, 101}, {ATTR_PARENT_Y, 106}, {ATTR_ORIENTATION, 0}, {ATTR_SPACING, 10}});
    QEL_Widget* names = createWidget(WIDGET_ROW_COL, row, {{ATTR_ORIENTATION, 1}});
    QEL_Widget* values = createWidget(WIDGET_ROW_COL, row, {{ATTR_ORIENTATION, 1}});
    const screen_kit::LabelLook look{g.fontTms15, g.colBlack};
    for (int i = 0; i < STAT_ROWS; ++i) {
        screen_kit::setText(screen_kit::textLabel(names, 0, 0, 120, 22, look), ROW_NAMES[i]);
        values_[i] = screen_kit::textLabel(values, 0, 0, 30, 22, look);
        // Rows 0 to 7 show the statistic of the same index. Row 8 is a sum, the magic share plus
        // the base spells: a share of 3 and a base of 2 read 5.
        const int v = i == SPELLS_ROW ? hero_numbers::magicShare(hero) + hero.stats[ClientHero::BASE_SPELLS]
                                      : hero.stats[i];
        screen_kit::setText(values_[i], std::to_string(v).c_str());
    }
    // (700, 700) lies outside the 640 by 480 board, so the button exists from the start but can't
    // be seen until showPointsButton moves its filter.
    pointsFilter_ = static_cast<QEL_FilterEffect*>(createWidget(
        WIDGET_FILTER_EFFECT, topWidget_,
        {{ATTR_PARENT_X, 700}, {ATTR_PARENT_Y, 700}, {ATTR_EFFECT, 0}, {ATTR_EFFECT_AMOUNT, 25}}));
    createWidget(WIDGET_SHAPE_BUTTON, pointsFilter_,
                 {{ATTR_SHAPE, cstat(22)},
                  {ATTR_SHAPE2, cstat(23)},
                  {ATTR_ACTIVATE_CALLBACK, onPoints},
                  {ATTR_ENTER_CALLBACK, onPointsEnter},
                  {ATTR_LEAVE_CALLBACK, onPointsLeave}});
    static_cast<QEL_ManagerWidget*>(topWidget_)->doLayout();
}

ScrCharStats::~ScrCharStats() {
    if (instance_ == this) instance_ = nullptr;
    delete topWidget_;
}

void ScrCharStats::onPoints(QEL_Widget*, int, int) {
    if (instance_) instance_->openStatPoints();
}

void ScrCharStats::onPointsEnter(QEL_Widget*, int, int) {
    screen_kit::ScreensWindowScope onScreensWindow;
    if (!instance_) return;
    instance_->pointsFilter_->setValue(ATTR_EFFECT, 1);
    instance_->redraw();
}

void ScrCharStats::onPointsLeave(QEL_Widget*, int, int) {
    screen_kit::ScreensWindowScope onScreensWindow;
    if (!instance_) return;
    instance_->pointsFilter_->setValue(ATTR_EFFECT, 0);
    instance_->redraw();
}

// Runs once, from the first onActivate, because the number of rows depends on the skills announced
// by then. Names and values are two separate columns; they line up because the filters in both are
// 22 high.
void ScrCharStats::buildSkillWindow() {
    ClientGlobals& g = clientGlobals();
    skillWindow_ = static_cast<QEL_ScrollWindow*>(createWidget(WIDGET_SCROLL_WINDOW, topWidget_,
                                                               {{ATTR_PARENT_X, 360},
                                                                {ATTR_PARENT_Y, 92},
                                                                {ATTR_WIDTH, 250},
                                                                {ATTR_HEIGHT, 269},
                                                                {ATTR_TRANSPARENT, 1}}));
    skillWindow_->setScrollBarShapes(1, cstat(18), cstat(20), cstat(19), cstat(21));
    skillWindow_->setBarOffset(-4);
    QEL_Widget* row = createWidget(WIDGET_ROW_COL, skillWindow_, {{ATTR_ORIENTATION, 0}, {ATTR_SPACING, 10}});
    QEL_Widget* names = createWidget(WIDGET_ROW_COL, row, {{ATTR_ORIENTATION, 1}});
    QEL_Widget* values = createWidget(WIDGET_ROW_COL, row, {{ATTR_ORIENTATION, 1}});
    // One row a skill the server announced (the tables hold 200); a hero without any of them
    // reads so in the first row.
    const int announced = std::max(g.skillCount, 0);
    if (announced > MAX_SKILL_ROWS)
        diagOut("The stats screen lists the first %d of %d skills\n", MAX_SKILL_ROWS, announced);
    // One row is the minimum because the no-skills text goes into skills_[0]. 0 announced skills
    // give 1 row, 35 give 35 and 250 give 200.
    skillRows_ = std::clamp(announced, 1, MAX_SKILL_ROWS);
    for (int n = 0; n < skillRows_; ++n) {
        SkillRow& r = skills_[n];
        r.nameFilter = static_cast<QEL_FilterEffect*>(
            createWidget(WIDGET_FILTER_EFFECT, names,
                         {{ATTR_WIDTH, 135}, {ATTR_HEIGHT, 22}, {ATTR_EFFECT, 0}, {ATTR_EFFECT_AMOUNT, 0}}));
        r.name = screen_kit::textLabel(r.nameFilter, 0, 2, 135, 22, {g.fontTms15, g.colBlack, 2, 0});
        r.valueFilter = static_cast<QEL_FilterEffect*>(
            createWidget(WIDGET_FILTER_EFFECT, values,
                         {{ATTR_WIDTH, 40}, {ATTR_HEIGHT, 22}, {ATTR_EFFECT, 0}, {ATTR_EFFECT_AMOUNT, 0}}));
        r.value = screen_kit::textLabel(r.valueFilter, 0, 2, 40, 22, {g.fontTms15, g.colBlack, 2, 0});
    }
    bool hasAny = false;
    for (int k = 0; k < g.skillCount && !hasAny; ++k)
        if (const CSkill* skill = CSkill::at(k, CSkill::RECEIVED))
            hasAny = hero_numbers::hasSkill(*g.hero, skill->key);
    if (!hasAny) screen_kit::setText(skills_[0].name, "You Have no Skills");
    static_cast<QEL_ManagerWidget*>(topWidget_)->doLayout();
    built_ = 1;
}

// The order matters: updateStats fills only rows that buildSkillWindow has made, and takes the
// name and the colours from copy_, so both steps come before it.
void ScrCharStats::onActivate() {
    screen_kit::ScreensWindowScope onScreensWindow;
    ClientGlobals& g = clientGlobals();
    g.currentScreenName = "ScrCharStats";
    if (!built_) buildSkillWindow();
    copy_ = *g.hero;
    updateStats();
    if (hero_numbers::levelUps(copy_) > 0) showPointsButton();
}

void ScrCharStats::updateStats() {
    screen_kit::ScreensWindowScope onScreensWindow;
    ClientGlobals& g = clientGlobals();
    const ClientHero& hero = *g.hero;
    screen_kit::setText(shadow_, copy_.name.getText());
    screen_kit::setText(name_, copy_.name.getText());
    // The values follow every HERO_STATS while the screen is shown.
    for (int i = 0; i < SPELLS_ROW; ++i)
        screen_kit::setText(values_[i], std::to_string(hero.stats[i]).c_str());
    // The two parts come from different records: the share follows the live one, the base spells
    // stay as they were at the last activation.
    const int spells = hero_numbers::magicShare(hero) + copy_.stats[ClientHero::BASE_SPELLS];
    screen_kit::setText(values_[SPELLS_ROW], std::to_string(spells).c_str());
    // k walks the announced skills and r the rows, so skills the hero lacks leave no gaps: skills
    // 0, 3 and 5 land in rows 0, 1 and 2. Before the window is built skillRows_ is 0 and the loop
    // does nothing.
    int r = 0;
    for (int k = 0; k < g.skillCount && r < skillRows_; ++k) {
        const CSkill* skill = CSkill::at(k, CSkill::RECEIVED);
        if (!skill || !hero_numbers::hasSkill(hero, skill->key)) continue;
        SkillRow& row = skills_[r++];
        screen_kit::setText(row.name, skill->name.getText());
        screen_kit::setText(row.value, std::to_string(hero_numbers::skillValue(hero, skill->key)).c_str());
        // The copy decides the colour: a skill that stood at 0 at the last activation stays black
        // until the next one, even when its live value has risen.
        const bool raised = hero_numbers::skillValue(copy_, skill->key) > 0;
        const MGL_Color& color = raised ? *g.colNavyBlue : *g.colBlack;
        row.name->setColor(ATTR_FOREGROUND, color);
        row.value->setColor(ATTR_FOREGROUND, color);
        if (raised) {
            row.nameFilter->setValue(ATTR_EFFECT, 1);
            row.valueFilter->setValue(ATTR_EFFECT, 1);
        }
    }
    redraw();
}

// Does nothing while there is no stat-point screen. The pool comes from the live record and is set
// before the screen is shown.
void ScrCharStats::openStatPoints() {
    ClientGlobals& g = clientGlobals();
    if (!g.statSkillScr) return;
    g.statSkillScr->setPool(hero_numbers::pointPool(*g.hero));
    g.showScreen(g.statSkillScr.get(), SCREENS_WINDOW);
}

// Moving the filter carries the button inside it along. The layout runs again before the redraw,
// so the board is drawn with the button in its new place.
void ScrCharStats::showPointsButton() {
    screen_kit::ScreensWindowScope onScreensWindow;
    pointsFilter_->setValue(ATTR_PARENT_X, 28);
    pointsFilter_->setValue(ATTR_PARENT_Y, 20);
    static_cast<QEL_ManagerWidget*>(topWidget_)->doLayout();
    redraw();
}

void ScrCharStats::hidePointsButton() {
    screen_kit::ScreensWindowScope onScreensWindow;
    pointsFilter_->setValue(ATTR_PARENT_X, 700);
    pointsFilter_->setValue(ATTR_PARENT_Y, 700);
    static_cast<QEL_ManagerWidget*>(topWidget_)->doLayout();
    redraw();
}

void ScrCharStats::redraw() {
    topWidget_->requestRedrawOn(SCREENS_WINDOW);
}
