/*
 * Runs the board that a derived screen fills with goods. The derived class calls build first,
 * since the rows' widgets do not exist before that, then fills rows and answers clicks and the
 * switch button through virtual methods. The widget callbacks are static, so a list of live
 * screens leads from a widget's topmost parent back to its screen. Row texts are kept in the
 * labels and read back from them, also for the question askDeal puts to the player.
 */
#include "client/screens/TradeScreen.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "OrrinClient/ClientGlobals.h"
#include "client/screens/DlgBuy.h"
#include "client/screens/ScreenKit.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/widgets/QEL_Buttons.h"
#include "qel/graphics/widgets/QEL_Containers.h"
#include "qel/graphics/widgets/QEL_TextLabel.h"
#include "qel/graphics/widgets/WidgetFactory.h"

namespace {

constexpr int TRADE_WINDOW = 2;

QEL_BaseShape* buySellPicture(int index) {
    return screen_kit::picture(TradeScreen::BUYSELL_TABLE, index);
}

// The row's enter, leave and activate callbacks with their data.
void rowCallbacks(QEL_Widget* w, int i, QEL_WidgetCallback enter, QEL_WidgetCallback leave,
                  QEL_WidgetCallback click) {
    // The enter and leave callbacks receive the row as their first number. The click receives 1
    // first and the row second, which is why onClick takes its row from the last parameter.
    w->setCallback(ATTR_ENTER_CALLBACK, enter);
    w->setValue(ATTR_ENTER_DATA, i);
    w->setCallback(ATTR_LEAVE_CALLBACK, leave);
    w->setValue(ATTR_LEAVE_DATA, i);
    w->setCallback(ATTR_ACTIVATE_CALLBACK, click);
    w->setValue(ATTR_USER_DATA, 1);
    w->setValue(ATTR_USER_DATA2, i);
}

}  // namespace

namespace {
// Being local to the function, the list is created on first use and so exists before the first
// screen registers, whatever the order in which globals are set up.
std::vector<TradeScreen*>& liveScreens() {
    static std::vector<TradeScreen*> screens;
    return screens;
}
}  // namespace

TradeScreen::TradeScreen() {
    liveScreens().push_back(this);
}

TradeScreen::~TradeScreen() {
    std::vector<TradeScreen*>& screens = liveScreens();
    // The screen leaves the list before its widgets are deleted, so a callback fired during the
    // deletion finds no owner and does nothing.
    screens.erase(std::remove(screens.begin(), screens.end(), this), screens.end());
    delete topWidget_;
}

// Climbs to the topmost parent and compares it with each live screen's board. A widget outside
// these boards gives null, which the callbacks treat as nothing to do.
TradeScreen* TradeScreen::ownerOf(QEL_Widget* w) {
    while (w && w->getParent()) w = w->getParent();
    for (TradeScreen* s : liveScreens())
        if (s->topWidget_ == w) return s;
    return nullptr;
}

void TradeScreen::onEnter(QEL_Widget* w, int i, int) {
    if (TradeScreen* s = ownerOf(w)) s->highlightRow(i);
}

void TradeScreen::onLeave(QEL_Widget* w, int i, int) {
    if (TradeScreen* s = ownerOf(w)) s->unhighlightRow(i);
}

void TradeScreen::onClick(QEL_Widget* w, int first, int i) {
    if (TradeScreen* s = ownerOf(w)) s->onRowClick(first, i);
}

void TradeScreen::onSwitch(QEL_Widget* w, int, int) {
    if (TradeScreen* s = ownerOf(w)) s->switchList();
}

int TradeScreen::priceValue(const char* text) {
    if (!text) return 0;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an older ERANGE would
    // otherwise be taken for this conversion's.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    // No digits were read, as with "gold" or an empty text. A text such as "120 gold" passes and
    // gives 120.
    if (end == text) return 0;
    // Both tests are needed: where long has 64 bits, 3000000000 converts without ERANGE and still
    // exceeds int. On ERANGE the sign of strtol's result tells which end of the range to return.
    if (errno == ERANGE || v > INT_MAX) return v < 0 ? INT_MIN : INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

void TradeScreen::build(int switchNormal, int switchPressed, const QEL_String& heading) {
    screen_kit::ScreensWindowScope onScreensWindow;
    ClientGlobals& g = clientGlobals();
    const MGL_Color& black = *g.colBlack;
    // The board has no parent, which makes it the root that ownerOf looks for.
    topWidget_ = createWidget(WIDGET_BULLETIN_BOARD, nullptr, {{ATTR_SHAPE, buySellPicture(0)}});
    switch_ = createWidget(WIDGET_SHAPE_BUTTON, topWidget_,
                           {{ATTR_PARENT_X, 40},
                            {ATTR_PARENT_Y, 14},
                            {ATTR_SHAPE, buySellPicture(switchNormal)},
                            {ATTR_SHAPE2, buySellPicture(switchPressed)},
                            {ATTR_ACTIVATE_CALLBACK, onSwitch}});
    const screen_kit::LabelLook title{g.fontTms15, &black, 2, 0};
    heading_ = screen_kit::textLabel(topWidget_, 234, 31, 170, 20, title);
    heading_->setString(ATTR_LABEL, &heading);
    goldLabel_ = screen_kit::textLabel(topWidget_, 234, 51, 170, 20, title);
    QEL_Widget* columns =
        createWidget(WIDGET_ROW_COL, topWidget_,
                     {{ATTR_PARENT_X, 75}, {ATTR_PARENT_Y, 86}, {ATTR_ORIENTATION, 0}, {ATTR_SPACING, 8}});
    QEL_Widget* column = nullptr;
    for (int i = 0; i < ROWS; ++i) {
        // A new column begins at rows 0 and 9, so rows 0 to 8 stand in the first and 9 to 17 in
        // the second; row 12 is the fourth of the second column.
        if (i % COLUMN_ROWS == 0) column = createWidget(WIDGET_ROW_COL, columns, {{ATTR_ORIENTATION, 1}});
        Row& r = rows_[i];
        // The filter is the parent of the row's whole content, so one effect value lights or
        // darkens the picture and all three texts together.
        r.highlight = static_cast<QEL_FilterEffect*>(
            createWidget(WIDGET_FILTER_EFFECT, column, {{ATTR_EFFECT, 0}, {ATTR_EFFECT_AMOUNT, 160}}));
        QEL_Widget* line = createWidget(WIDGET_ROW_COL, r.highlight, {{ATTR_ORIENTATION, 0}});
        r.picture = static_cast<QEL_ShapeLabel*>(
            createWidget(WIDGET_SHAPE_LABEL, line, {{ATTR_WIDTH, 36}, {ATTR_HEIGHT, 36}}));
        QEL_Widget* text = createWidget(WIDGET_ROW_COL, line, {{ATTR_ORIENTATION, 1}});
        r.name = screen_kit::textLabel(text, 0, 0, 170, 21, {g.fontNcen13, &black, 0, 2});
        r.detail = screen_kit::textLabel(text, 0, 0, 170, 15, {g.fontNcen13, &black, 0, 1, 1});
        r.price = screen_kit::textLabel(line, 0, 0, 30, 36, {g.fontTms15, g.colIndianRed1, 0, 0, 1});
        // The callbacks hang on the four innermost widgets, each with the same row number, so it
        // makes no difference which part of the row the pointer meets.
        for (QEL_Widget* w : {static_cast<QEL_Widget*>(r.picture), static_cast<QEL_Widget*>(r.name),
                              static_cast<QEL_Widget*>(r.detail), static_cast<QEL_Widget*>(r.price)})
            rowCallbacks(w, i, onEnter, onLeave, onClick);
    }
    static_cast<QEL_ManagerWidget*>(topWidget_)->doLayout();
}

void TradeScreen::setGold(int n) {
    screen_kit::ScreensWindowScope onScreensWindow;
    screen_kit::setText(goldLabel_, ("You have " + std::to_string(n) + " gold pieces.").c_str());
    gold_ = n;
}

void TradeScreen::setHeading(const char* text) {
    screen_kit::ScreensWindowScope onScreensWindow;
    screen_kit::setText(heading_, text);
}

// Needs a row in range and a finished build, as neither is checked here. Clearing the pending flag
// and the effect is what brings a row back after a confirmed deal.
void TradeScreen::fillRow(int i, int picture, const char* name, const char* detail, const char* price) {
    screen_kit::ScreensWindowScope onScreensWindow;
    Row& r = rows_[i];
    // Negative numbers are all stored as -1, so rowPicture has a single value for no picture.
    picture_[i] = picture < 0 ? -1 : picture;
    r.picture->setShape(ATTR_SHAPE, screen_kit::picture(ITEM_TABLE, picture));
    screen_kit::setText(r.name, name);
    screen_kit::setText(r.detail, detail);
    screen_kit::setText(r.price, price);
    pending_[i] = 0;
    setRowEffect(i, 0, 160);
}

void TradeScreen::setRowEffect(int i, int effect, int amount) {
    rows_[i].highlight->setValue(ATTR_EFFECT, effect);
    rows_[i].highlight->setValue(ATTR_EFFECT_AMOUNT, amount);
}

// The price label is left out and keeps the colour given to it in build.
void TradeScreen::setRowTextColor(int i, const QEL_Color& color) {
    rows_[i].name->setColor(ATTR_FOREGROUND, color);
    rows_[i].detail->setColor(ATTR_FOREGROUND, color);
}

void TradeScreen::highlightRow(int i) {
    screen_kit::ScreensWindowScope onScreensWindow;
    if (!inRange(i) || !rowLightable(i)) return;
    setRowEffect(i, 1, 160);
    lastHighlighted_ = i;
    redraw();
}

void TradeScreen::unhighlightRow(int i) {
    screen_kit::ScreensWindowScope onScreensWindow;
    // The same test as on entering: without it, the pointer moving off a darkened row would take
    // its filter away.
    if (!inRange(i) || !rowLightable(i)) return;
    rows_[i].highlight->setValue(ATTR_EFFECT, 0);
    redraw();
}

void TradeScreen::askDeal(int i, const char* verb, int mode) {
    screen_kit::ScreensWindowScope onScreensWindow;
    ClientGlobals& g = clientGlobals();
    // Without the dialog nothing changes, and the selected row stays what it was.
    if (!g.dlgBuy) return;
    setGraphicsSystem(TRADE_WINDOW);
    g.dlgBuy->popUp(DIALOG_X, DIALOG_Y);
    selected_ = i;
    // With the verb "Buy", a row named "Short Sword" and the price "120", the dialog reads "Buy
    // the Short Sword" and "for 120 gold pieces?".
    const std::string first = std::string(verb) + " the " + rowName(i);
    const std::string second = "for " + rowPrice(i) + " gold pieces?";
    g.dlgBuy->setTexts(first.c_str(), second.c_str());
    if (lastHighlighted_ >= 0) {
        // The number is forgotten before the row is unlit, so the next dialog does not handle it
        // again. Leaving a row does not reset it, so the pointer may be off the row already;
        // setting effect 0 once more then changes nothing.
        const int last = lastHighlighted_;
        lastHighlighted_ = -1;
        unhighlightRow(last);
    }
    g.dlgBuy->setMode(mode);
    redraw();
}

void TradeScreen::redraw() {
    // The rows are transparent over the board's picture: only a redraw from the board puts a
    // row's filter over freshly drawn text.
    if (topWidget_) topWidget_->requestRedrawOn(TRADE_WINDOW);
}

// This and the readers below accept a bad row number or a board not yet built, and answer with a
// neutral value: 0, an empty text, a default colour or false.
int TradeScreen::rowEffect(int i) const {
    if (!inRange(i) || !rows_[i].highlight) return 0;
    return rows_[i].highlight->getFilter();
}

int TradeScreen::rowEffectAmount(int i) const {
    if (!inRange(i) || !rows_[i].highlight) return 0;
    return rows_[i].highlight->getEffectAmount();
}

std::string TradeScreen::rowName(int i) const {
    return inRange(i) && rows_[i].name ? rows_[i].name->getText().getText() : "";
}

std::string TradeScreen::rowDetail(int i) const {
    return inRange(i) && rows_[i].detail ? rows_[i].detail->getText().getText() : "";
}

std::string TradeScreen::rowPrice(int i) const {
    return inRange(i) && rows_[i].price ? rows_[i].price->getText().getText() : "";
}

QEL_Color TradeScreen::rowNameColor(int i) const {
    return inRange(i) && rows_[i].name ? QEL_Color(rows_[i].name->getForeground().getValue()) : QEL_Color();
}

bool TradeScreen::rowShowsPicture(int i) const {
    return inRange(i) && rows_[i].picture && rows_[i].picture->getShape() != nullptr;
}

void TradeScreen::rowBounds(int i, int& x, int& y, int& width, int& height) const {
    // The results are zeroed first, so a caller gets an empty area when the row does not exist.
    x = y = width = height = 0;
    if (!inRange(i) || !rows_[i].highlight) return;
    rows_[i].highlight->getPosition(x, y);
    width = rows_[i].highlight->getWidth();
    height = rows_[i].highlight->getHeight();
}

QEL_Widget* TradeScreen::headingLabel() const {
    return heading_;
}

QEL_Widget* TradeScreen::goldLine() const {
    return goldLabel_;
}
