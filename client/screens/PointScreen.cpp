/*
 * Runs the shared part of two screens on which a player spends points on rows. A derived screen
 * calls buildBoard, then buildScrollWindow, then addRowWidgets for its rows, since each step hangs
 * its widgets on those of the step before. A click arrives in a static callback, ownerOf finds the
 * screen from the widget, and the row number goes to the derived addPoint, which can use stepPoint
 * for the arithmetic. Spent points stay local until applySpent writes the remaining pool to the
 * hero and sends it.
 */
#include "client/screens/PointScreen.h"

#include <algorithm>

#include "OrrinClient/ClientGlobals.h"
#include "client/screens/HeroNumbers.h"
#include "client/screens/ScreenKit.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/widgets/QEL_Containers.h"
#include "qel/graphics/widgets/QEL_ScrollWindow.h"
#include "qel/graphics/widgets/QEL_TextLabel.h"
#include "qel/graphics/widgets/WidgetFactory.h"

namespace {

constexpr int SCREENS_WINDOW = 2;
constexpr int HOVER_AMOUNT = 25;

QEL_BaseShape* points(int index) {
    return screen_kit::picture(PointScreen::POINT_TABLE, index);
}

QEL_FilterEffect* filterAt(QEL_Widget* parent, int x, int y) {
    return static_cast<QEL_FilterEffect*>(createWidget(
        WIDGET_FILTER_EFFECT, parent,
        {{ATTR_PARENT_X, x}, {ATTR_PARENT_Y, y}, {ATTR_EFFECT, 0}, {ATTR_EFFECT_AMOUNT, HOVER_AMOUNT}}));
}

// Expects the button to sit directly inside a filter. With a null button or another kind of parent
// it does nothing.
void light(QEL_Widget* button, bool on) {
    if (auto* filter = dynamic_cast<QEL_FilterEffect*>(button ? button->getParent() : nullptr)) {
        filter->setValue(ATTR_EFFECT, on ? 1 : 0);
        filter->setValue(ATTR_EFFECT_AMOUNT, HOVER_AMOUNT);
    }
}

}  // namespace

// The registry that ownerOf searches. A function-local static exists from its first use, so a
// screen can register however early it is constructed.
std::vector<PointScreen*>& PointScreen::live() {
    static std::vector<PointScreen*> screens;
    return screens;
}

PointScreen::PointScreen() {
    live().push_back(this);
}

PointScreen::~PointScreen() {
    std::vector<PointScreen*>& screens = live();
    // Leaves the registry before the widgets are deleted, so a callback fired during the deletion
    // finds no owner and cannot reach a half-destroyed screen.
    screens.erase(std::remove(screens.begin(), screens.end(), this), screens.end());
    delete topWidget_;
}

// Climbs to the root of the widget tree and compares it with each live screen's top widget. Null
// means that the widget belongs to no live point screen, and the callbacks then do nothing.
PointScreen* PointScreen::ownerOf(QEL_Widget* w) {
    while (w && w->getParent()) w = w->getParent();
    for (PointScreen* s : live())
        if (s->topWidget_ == w) return s;
    return nullptr;
}

void PointScreen::selectWindow() {
    setGraphicsSystem(SCREENS_WINDOW);
}

void PointScreen::buildBoard(int background, int switchNormal, int switchPressed) {
    screen_kit::ScreensWindowScope onScreensWindow;
    ClientGlobals& g = clientGlobals();
    topWidget_ = createWidget(WIDGET_BULLETIN_BOARD, nullptr,
                              {{ATTR_WIDTH, 640}, {ATTR_HEIGHT, 480}, {ATTR_SHAPE, points(background)}});
    // Each button gets its own filter at height 405, because light works on the button's parent; a
    // shared filter would brighten both.
    auto button = [&](int x, int normal, int pressed, QEL_WidgetCallback activate) {
        return createWidget(WIDGET_SHAPE_BUTTON, filterAt(topWidget_, x, 405),
                            {{ATTR_SHAPE, points(normal)},
                             {ATTR_SHAPE2, points(pressed)},
                             {ATTR_ACTIVATE_CALLBACK, activate},
                             {ATTR_ENTER_CALLBACK, onBoardButtonEnter},
                             {ATTR_LEAVE_CALLBACK, onBoardButtonLeave}});
    };
    done_ = button(57, 11, 14, onDone);
    switch_ = button(475, switchNormal, switchPressed, onSwitch);
    pointsLabel_ = screen_kit::textLabel(topWidget_, 220, 400, 250, 55, {g.fontGothita, g.colBlack, 0, 0});
    static_cast<QEL_ManagerWidget*>(topWidget_)->doLayout();
}

// Needs the topWidget_ made by buildBoard as its parent, and creates column_, without which
// addRowWidgets has nowhere to put its rows.
void PointScreen::buildScrollWindow() {
    screen_kit::ScreensWindowScope onScreensWindow;
    scroll_ = static_cast<QEL_ScrollWindow*>(createWidget(WIDGET_SCROLL_WINDOW, topWidget_,
                                                          {{ATTR_PARENT_X, 85},
                                                           {ATTR_PARENT_Y, 94},
                                                           {ATTR_WIDTH, 525},
                                                           {ATTR_HEIGHT, 275},
                                                           {ATTR_TRANSPARENT, 1}}));
    auto bar = [](int index) { return screen_kit::picture(CSTAT_TABLE, index); };
    scroll_->setScrollBarShapes(1, bar(18), bar(20), bar(19), bar(21));
    scroll_->setBarOffset(-4);
    column_ = createWidget(WIDGET_ROW_COL, scroll_, {{ATTR_ORIENTATION, 1}});
}

void PointScreen::addRowWidgets(int row, int namePicture, const char* name, const char* value) {
    screen_kit::ScreensWindowScope onScreensWindow;
    ClientGlobals& g = clientGlobals();
    // Row numbers may arrive in any order or with gaps: adding row 4 first makes five entries, and
    // 0 to 3 keep null widgets until they are added. The readers below therefore check for null as
    // well as for range.
    if (row >= static_cast<int>(rows_.size())) rows_.resize(static_cast<size_t>(row) + 1);
    QEL_Widget* line = createWidget(WIDGET_ROW_COL, column_, {{ATTR_ORIENTATION, 0}});
    QEL_Widget* nameFrame = createWidget(
        WIDGET_FRAME, line, {{ATTR_SHAPE, points(namePicture)}, {ATTR_MARGIN_X, 10}, {ATTR_MARGIN_Y, 15}});
    screen_kit::setText(screen_kit::textLabel(nameFrame, 0, 0, 350, 30, {g.fontGothita, g.colSienna, 0, 0}),
                        name);
    QEL_Widget* valueFrame =
        createWidget(WIDGET_FRAME, line, {{ATTR_SHAPE, points(17)}, {ATTR_MARGIN_X, 0}, {ATTR_MARGIN_Y, 5}});
    // Taken after the resize, which may move the rows and would leave an earlier reference
    // dangling.
    Row& r = rows_[static_cast<size_t>(row)];
    r.value = screen_kit::textLabel(valueFrame, 0, 0, 90, 55, {g.fontGothita, g.colSienna, 2, 0});
    screen_kit::setText(r.value, value);
    QEL_Widget* buttons = createWidget(
        WIDGET_ROW_COL, createWidget(WIDGET_FRAME, line, {{ATTR_MARGIN_X, 0}, {ATTR_MARGIN_Y, 0}}),
        {{ATTR_ORIENTATION, 1}});
    // The row number is given three times, as data for the click, the enter and the leave, because
    // each callback receives its own data. The filter is returned, not the button, since the row
    // keeps what gets lit.
    auto button = [&](int normal, int pressed, QEL_WidgetCallback activate) {
        auto* filter = static_cast<QEL_FilterEffect*>(createWidget(
            WIDGET_FILTER_EFFECT, buttons,
            {{ATTR_WIDTH, 34}, {ATTR_HEIGHT, 27}, {ATTR_EFFECT, 0}, {ATTR_EFFECT_AMOUNT, HOVER_AMOUNT}}));
        createWidget(WIDGET_SHAPE_BUTTON, filter,
                     {{ATTR_SHAPE, points(normal)},
                      {ATTR_SHAPE2, points(pressed)},
                      {ATTR_ACTIVATE_CALLBACK, activate},
                      {ATTR_USER_DATA, row},
                      {ATTR_ENTER_CALLBACK, onButtonEnter},
                      {ATTR_ENTER_DATA, row},
                      {ATTR_LEAVE_CALLBACK, onButtonLeave},
                      {ATTR_LEAVE_DATA, row}});
        return filter;
    };
    r.plus = button(3, 5, onPlus);
    r.minus = button(2, 4, onMinus);
}

QEL_TextLabel* PointScreen::rowValue(int row) const {
    // Null for a number out of range and for a gap in the rows, so one check covers both.
    return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(row)].value : nullptr;
}

QEL_Widget* PointScreen::rowButton(int row, int minus) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    const Row& r = rows_[static_cast<size_t>(row)];
    QEL_FilterEffect* f = minus ? r.minus : r.plus;
    // The row stores filters; the clickable button is the filter's child.
    return f ? f->getChild() : nullptr;
}

void PointScreen::setPointsLine(int left) {
    screen_kit::ScreensWindowScope onScreensWindow;
    screen_kit::setText(pointsLabel_, (std::to_string(left) + " Points Left").c_str());
}

void PointScreen::setValue(int row, const char* text) {
    screen_kit::ScreensWindowScope onScreensWindow;
    screen_kit::setText(rowValue(row), text);
}

void PointScreen::markRow(int row, bool spent) {
    screen_kit::ScreensWindowScope onScreensWindow;
    ClientGlobals& g = clientGlobals();
    if (QEL_TextLabel* v = rowValue(row)) v->setColor(ATTR_FOREGROUND, spent ? *g.colGreen : *g.colSienna);
}

// The pool is passed by value but holds references, so changes to left and spent reach the caller.
// With 7 available, 5 left and 1 spent on the row, a minus gives 6 left, 0 on the row and step -1;
// a second minus returns false. A plus with nothing left returns true with step 0, so the caller
// must check the step and not only the result.
bool PointScreen::stepPoint(PoolView pool, int& rowSpent, int minus, int& step) {
    step = 0;
    if (minus == 0) {
        if (pool.left <= 0) {
            pool.left = 0;
        } else {
            --pool.left, ++pool.spent, ++rowSpent;
            step = 1;
        }
        return true;
    }
    if (rowSpent == 0) return false;
    // Keeps left from rising above what was available, even when the row still counts spent
    // points.
    if (pool.left >= pool.available) {
        pool.left = pool.available;
    } else {
        ++pool.left, --pool.spent, --rowSpent;
        step = -1;
    }
    return true;
}

// Needs a hero, and a spent that is no larger than the pool. Points are regrouped in threes: with
// a pool of 7 and 2 spent, 5 remain, so ups is 5 / 3 = 1 and the leftover is 7 - 3 - 2 = 2.
void PointScreen::applySpent(int& spent) {
    ClientGlobals& g = clientGlobals();
    ClientHero& hero = *g.hero;
    const int total = hero_numbers::pointPool(hero);
    g.points.fromSkillScreen = 0;
    const int ups = (total - spent) / 3;
    hero_numbers::setLevelUps(hero, ups, total - ups * 3 - spent);
    // Sent after setLevelUps, because the leftover is read back from the hero's updated record.
    screen_kit::sendInts(ClientMsgType::APPLY_POINTS, {ups, hero_numbers::leftoverPoints(hero)});
    spent = 0;
    if (g.scrMain) g.scrMain->updateExperience();
}

void PointScreen::redrawAll() {
    if (topWidget_) topWidget_->requestRedrawOn(SCREENS_WINDOW);
}

void PointScreen::onPlus(QEL_Widget* w, int row, int) {
    if (PointScreen* s = ownerOf(w)) s->addPoint(row, 0);
}

void PointScreen::onMinus(QEL_Widget* w, int row, int) {
    if (PointScreen* s = ownerOf(w)) s->addPoint(row, 1);
}

// Lighting is refused when mayLight says no for the row, but onButtonLeave dims without asking. A
// row that reaches its limit under the pointer would otherwise stay lit.
void PointScreen::onButtonEnter(QEL_Widget* w, int row, int) {
    screen_kit::ScreensWindowScope onScreensWindow;
    PointScreen* s = ownerOf(w);
    if (!s || !s->mayLight(row)) return;
    selectWindow();
    light(w, true);
    s->redrawAll();
}

void PointScreen::onButtonLeave(QEL_Widget* w, int, int) {
    screen_kit::ScreensWindowScope onScreensWindow;
    PointScreen* s = ownerOf(w);
    if (!s) return;
    selectWindow();
    light(w, false);
    s->redrawAll();
}

// The done and switch buttons belong to no row, so they light without asking mayLight.
void PointScreen::onBoardButtonEnter(QEL_Widget* w, int, int) {
    screen_kit::ScreensWindowScope onScreensWindow;
    if (PointScreen* s = ownerOf(w)) {
        light(w, true);
        s->redrawAll();
    }
}

void PointScreen::onBoardButtonLeave(QEL_Widget* w, int, int) {
    screen_kit::ScreensWindowScope onScreensWindow;
    if (PointScreen* s = ownerOf(w)) {
        light(w, false);
        s->redrawAll();
    }
}

void PointScreen::onDone(QEL_Widget* w, int, int) {
    if (PointScreen* s = ownerOf(w)) s->finish();
}

void PointScreen::onSwitch(QEL_Widget* w, int, int) {
    if (PointScreen* s = ownerOf(w)) s->switchScreens();
}
