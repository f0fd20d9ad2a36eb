/*
 * Lists what the hero can sell and turns a confirmed click into a sale message. Nothing is built
 * in the constructor; the methods that need the widgets call ensureBuilt first, so they may run
 * before the screen was ever shown. A click leads to the Sell question, and confirmSale then acts
 * on selected_.
 */
#include "client/screens/ScrSell.h"

#include "OrrinClient/ClientGlobals.h"
#include "client/screens/ScreenKit.h"
#include "qel/foundation/ClientMsgTypes.h"

namespace {
constexpr int SELL_SOUND = 37;
constexpr int PENDING_DARKEN = 30;
}  // namespace

ScrSell::ScrSell() = default;
ScrSell::~ScrSell() = default;

void ScrSell::ensureBuilt() {
    screen_kit::ScreensWindowScope onScreensWindow;
    // A null topWidget_ means not built yet, so repeated calls cost nothing. The scope above makes
    // the tree come into being on the game-screens window's system.
    if (!topWidget_) build(1, 2, "Sell Items");
}

void ScrSell::activate() {
    ensureBuilt();
    TradeScreen::activate();
}

void ScrSell::activateOn(int window) {
    ensureBuilt();
    TradeScreen::activateOn(window);
}

QEL_Widget* ScrSell::getWidget() {
    ensureBuilt();
    return topWidget_;
}

void ScrSell::onActivate() {
    clientGlobals().currentScreenName = "ScrSell";
}

// There is no separate filled flag here as on the merchant's screen: whether the row shows a
// picture decides, both for the light and for a click.
bool ScrSell::rowLightable(int i) const {
    return !pending_[i] && rowShowsPicture(i);
}

void ScrSell::clearRows() {
    screen_kit::ScreensWindowScope onScreensWindow;
    ensureBuilt();
    for (int i = 0; i < ROWS; ++i) fillRow(i, -1, "", "", "");
    redraw();
}

void ScrSell::setRow(int i, int picture, const ClientTreasure& item, const char* count, const char* price,
                     int marked) {
    screen_kit::ScreensWindowScope onScreensWindow;
    ensureBuilt();
    if (!inRange(i)) return;
    ClientGlobals& g = clientGlobals();
    fillRow(i, picture, item.name.getText(), count, price);
    // The colour is set on both branches, so a row reused for an unmarked item loses the marking
    // colour.
    setRowTextColor(i, marked == 1 ? *g.colOrangeRed : *g.colBlack);
    redraw();
}

void ScrSell::setGold(int n) {
    ensureBuilt();
    TradeScreen::setGold(n);
}

void ScrSell::updateGold(int n) {
    setGold(n);
    redraw();
}

void ScrSell::onRowClick(int first, int i) {
    ensureBuilt();
    if (first != 1 || !inRange(i) || pending_[i] || !rowShowsPicture(i)) return;
    askDeal(i, "Sell", 1);
}

void ScrSell::confirmSale() {
    screen_kit::ScreensWindowScope onScreensWindow;
    if (!inRange(selected_)) return;
    pending_[selected_] = 1;
    setRowEffect(selected_, 2, PENDING_DARKEN);
    screen_kit::sendInts(ClientMsgType::SELL_ITEM, {0, 0, selected_, 0});
    clientGlobals().playSound(SELL_SOUND);
    redraw();
}

// Touches no widget, so it works before the tree is built; talkToMerchant relies on the globals
// being set before this call.
void ScrSell::requestStock() {
    ClientGlobals& g = clientGlobals();
    screen_kit::sendInts(ClientMsgType::REQUEST_MERCHANT_STOCK, {g.merchantNpc, g.merchantX, g.merchantY});
}
