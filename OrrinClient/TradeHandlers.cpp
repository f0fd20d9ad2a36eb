// A merchant's stock and the list of the hero's items a merchant buys: a begin message, one
// message per item, an end message. The lists are kept in ClientGlobals; the first 18 of each
// fill the rows of the merchant and sell screens. The merchant's rows come one by one with the
// answers to the usability queries sent at the end of the stock.
#include <algorithm>
#include <string>

#include "OrrinClient/ClientGlobals.h"
#include "OrrinClient/ServerMessageHandlers.h"
#include "platform/log/Diag.h"
#include "qel/foundation/ClientMsgTypes.h"

namespace {

constexpr int SHOWN_ROWS = TradeScreen::ROWS;
constexpr int TRADE_WINDOW = 2;

int backpackGold(const ClientGlobals& g) {
    return g.scrBackpack ? g.scrBackpack->totalGold() : 0;
}

// A record of a list message: its 17 ints from `first` and its text.
std::unique_ptr<ClientTreasure> listRecord(const MsgFields& f, int first) {
    auto item = std::make_unique<ClientTreasure>();
    item->setRecord(f.ints.data() + first, f.strings[0]);
    return item;
}

}  // namespace

void ServerMessageHandlers::merchantStockBegin(ClientGlobals& g, const MsgFields&) {
    g.merchantStock.clear();
}

void ServerMessageHandlers::merchantStockItem(ClientGlobals& g, const MsgFields& f) {
    std::unique_ptr<ClientTreasure> item = listRecord(f, 1);
    item->picture = f.ints[0];
    g.merchantStock.push_back(std::move(item));
}

void ServerMessageHandlers::merchantStockEnd(ClientGlobals& g, const MsgFields&) {
    const ClientHero* hero = g.hero.get();
    const int shown = std::min(static_cast<int>(g.merchantStock.size()), SHOWN_ROWS);
    for (int k = 0; k < shown; ++k) {
        const ClientTreasure& item = *g.merchantStock[static_cast<size_t>(k)];
        g.outBuffer.putByte(ClientMsgType::ITEM_USABLE_QUERY);
        g.outBuffer.pushInt(item.kind);
        g.outBuffer.pushInt(item.subtype);
        g.outBuffer.pushInt(hero ? hero->heroClass : 0);
        g.outBuffer.pushInt(hero ? hero->stats[ClientHero::STRENGTH] : 0);
        g.outBuffer.pushInt(hero ? hero->stats[ClientHero::DEXTERITY] : 0);
        g.outBuffer.pushInt(0);
        g.outBuffer.pushInt(k);
        g.outBuffer.send();
    }
}

void ServerMessageHandlers::itemUsable(ClientGlobals& g, const MsgFields& f) {
    const int usable = f.ints[0], index = f.ints[1];
    ScrMerchant* screen = g.scrMerchant.get();
    if (!screen) return;
    g.showScreen(screen, TRADE_WINDOW);
    screen->setHeading(g.merchantName.getText());
    screen->setGold(backpackGold(g));
    if (index < 0 || index >= SHOWN_ROWS || index >= static_cast<int>(g.merchantStock.size())) {
        diagOut("ITEM_USABLE with index %d out of range: no row filled\n", index);
        return;
    }
    const ClientTreasure& item = *g.merchantStock[static_cast<size_t>(index)];
    screen->setRow(index, item.picture, item, item.line1.getText(), std::to_string(item.value).c_str(),
                   usable);
}

void ServerMessageHandlers::sellListBegin(ClientGlobals& g, const MsgFields&) {
    g.sellList.clear();
    if (g.scrSell) g.scrSell->clearRows();
}

void ServerMessageHandlers::sellListItem(ClientGlobals& g, const MsgFields& f) {
    std::unique_ptr<ClientTreasure> item = listRecord(f, 2);
    item->picture = f.ints[0];
    item->value = f.ints[1];
    item->marked = f.ints[2 + ClientTreasure::RECORD_INTS];
    g.sellList.push_back(std::move(item));
}

void ServerMessageHandlers::sellListEnd(ClientGlobals& g, const MsgFields&) {
    ScrSell* screen = g.scrSell.get();
    if (!screen) return;
    g.showScreen(screen, TRADE_WINDOW);
    screen->setGold(backpackGold(g));
    const int shown = std::min(static_cast<int>(g.sellList.size()), SHOWN_ROWS);
    for (int k = 0; k < shown; ++k) {
        const ClientTreasure& item = *g.sellList[static_cast<size_t>(k)];
        screen->setRow(k, item.picture, item, item.line1.getText(), std::to_string(item.value).c_str(),
                       item.marked);
    }
}
