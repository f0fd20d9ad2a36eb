/*
 * Shows a merchant's stock and turns a click on a row into a purchase message. setRow fills a row
 * and judges its price against gold_, so the gold has to be set before the rows. A click goes
 * through onRowClick to the Buy question, and confirmBuy then acts on selected_. The flags kept
 * per row decide what lights up and what a click may do.
 */
#include "client/screens/ScrMerchant.h"

#include "OrrinClient/ClientGlobals.h"
#include "client/screens/ScreenKit.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/graphics/QEL_Widget.h"

namespace {

constexpr int BUY_SOUND = 33;
constexpr int UNUSABLE_DARKEN = 25, UNAFFORDABLE_DARKEN = 50, PENDING_DARKEN = 50;

}  // namespace

ScrMerchant::ScrMerchant() {
    build(3, 4, clientGlobals().merchantName);
}

ScrMerchant::~ScrMerchant() = default;

void ScrMerchant::onActivate() {
    clientGlobals().currentScreenName = "ScrMerchant";
}

// usable_ starts at 0, so a row that was never filled does not light. Neither does one the hero
// cannot use, though onRowClick still lets it be bought.
bool ScrMerchant::rowLightable(int i) const {
    return !pending_[i] && !unaffordable_[i] && usable_[i];
}

void ScrMerchant::setRow(int i, int picture, const ClientTreasure& item, const char* description,
                         const char* price, int usable) {
    screen_kit::ScreensWindowScope onScreensWindow;
    if (!inRange(i)) return;
    ClientGlobals& g = clientGlobals();
    fillRow(i, picture, item.name.getText(), description, price);
    filled_[i] = 1;
    setRowTextColor(i, *g.colBlack);
    usable_[i] = usable != 0 ? 1 : 0;
    if (!usable_[i]) setRowEffect(i, 2, UNUSABLE_DARKEN);
    // Strictly greater: with 100 gold a price of 100 gives 0 and a price of 101 gives 1.
    unaffordable_[i] = priceValue(price) > gold_ ? 1 : 0;
    if (unaffordable_[i]) {
        setRowEffect(i, 2, UNAFFORDABLE_DARKEN);
        setRowTextColor(i, *g.colDarkGray);
    }
    redraw();
}

void ScrMerchant::updateGold(int n) {
    screen_kit::ScreensWindowScope onScreensWindow;
    ClientGlobals& g = clientGlobals();
    if (!g.dlgScreens || !g.dlgScreens->isOpen()) return;
    setGold(n);
    redraw();
    for (int i = 0; i < ROWS; ++i) {
        unaffordable_[i] = priceValue(rowPrice(i).c_str()) > n ? 1 : 0;
        if (unaffordable_[i]) setRowEffect(i, 2, UNAFFORDABLE_DARKEN);
    }
}

void ScrMerchant::onRowClick(int first, int i) {
    if (first != 1 || !inRange(i)) return;
    ClientGlobals& g = clientGlobals();
    // The backpack is checked before the row's state, so without an empty record the message also
    // appears for a pending or too dear row.
    if (!g.scrBackpack || !g.scrBackpack->hasEmptyRecord()) {
        screen_kit::showInformation("Buy Item", "You can't carry anymore Items.");
        return;
    }
    // A row no stock has filled yet holds nothing to buy.
    if (pending_[i] || unaffordable_[i] || !filled_[i]) return;
    askDeal(i, "Buy", 0);
}

void ScrMerchant::confirmBuy() {
    screen_kit::ScreensWindowScope onScreensWindow;
    if (!inRange(selected_)) return;
    // While this is set, onRowClick ignores the row, so a second click cannot order it again.
    pending_[selected_] = 1;
    setRowEffect(selected_, 2, PENDING_DARKEN);
    screen_kit::sendInts(ClientMsgType::BUY_ITEM, {merchantX_, merchantY_, selected_});
    clientGlobals().playSound(BUY_SOUND);
    redraw();
}

void ScrMerchant::requestSellList() {
    ClientGlobals& g = clientGlobals();
    screen_kit::sendInts(ClientMsgType::REQUEST_SELL_LIST, {g.merchantNpc, g.merchantX, g.merchantY});
}
