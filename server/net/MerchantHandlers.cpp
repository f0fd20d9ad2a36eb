// Trade with the merchants of the hero's current map: the stock list, a purchase, the list of
// what the merchant would buy and a sale. A merchant is named by its NPC's position on the map;
// the first request at an NPC makes it a merchant (ShapeMap::getShop). A player trades only
// with a merchant the hero stands beside: a request for one farther away is dropped with a line.
#include "platform/log/DiagGate.h"
#include "server/heroes/Hero.h"
#include "server/heroes/Merchant.h"
#include "server/net/ClientMsgHandler.h"
#include "server/net/HandlerFields.h"
#include "server/net/NpcReach.h"
#include "server/net/ServedClient.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"

namespace {

DiagGate farMerchantLines;

// The merchant at the half-grid position (x, y) of the hero's map, or null.
Merchant* merchantAt(Hero* hero, int x, int y) {
    Region* region = hero ? hero->getRegion() : nullptr;
    ShapeMap* map = region ? region->getShapeMap() : nullptr;
    return map ? map->getShop(x, y) : nullptr;
}

}  // namespace

Merchant* ClientMsgHandler::merchantInReach(Hero* hero, int x, int y, const char* what) {
    Merchant* merchant = merchantAt(hero, x, y);
    if (!merchant || withinNpcReach(*hero, x, y)) return merchant;
    int hx = 0, hy = 0;
    hero->getXY(hx, hy);
    farMerchantLines.out("%s - client %d names the merchant at (%d, %d) from cell (%d, %d); refused\n", what,
                         client_->getId(), x, y, hx, hy);
    return nullptr;
}

int ClientMsgHandler::onRequestMerchantStock(MsgCursor& c) {
    int npc = 0, x = 0, y = 0;
    if (!readTypeAndInts(c, npc, x, y)) return c.result();
    Merchant* merchant = merchantInReach(heroOf(client_), x, y, "REQUEST_MERCHANT_STOCK");
    if (merchant && msgBuffer_) merchant->sendStock(*msgBuffer_);
    return c.result();
}

int ClientMsgHandler::onBuyItem(MsgCursor& c) {
    int x = 0, y = 0, place = 0;
    if (!readTypeAndInts(c, x, y, place)) return c.result();
    Hero* hero = heroOf(client_);
    if (Merchant* merchant = merchantInReach(hero, x, y, "BUY_ITEM")) merchant->sellToHero(hero, place);
    return c.result();
}

int ClientMsgHandler::onRequestSellList(MsgCursor& c) {
    int npc = 0, x = 0, y = 0;
    if (!readTypeAndInts(c, npc, x, y)) return c.result();
    Hero* hero = heroOf(client_);
    Merchant* merchant = merchantInReach(hero, x, y, "REQUEST_SELL_LIST");
    if (!merchant) return c.result();
    hero->sendSellList(merchant->getRole());
    sellList_ = {true, x, y};
    return c.result();
}

int ClientMsgHandler::onSellItem(MsgCursor& c) {
    int unused1 = 0, unused2 = 0, position = 0, flag = 0;
    if (!readTypeAndInts(c, unused1, unused2, position, flag)) return c.result();
    Hero* hero = heroOf(client_);
    // SELL_ITEM names no merchant: the sale goes to the one of the last sell list, which the
    // hero must still stand beside.
    if (!hero || !sellList_.sent || !merchantInReach(hero, sellList_.x, sellList_.y, "SELL_ITEM"))
        return c.result();
    hero->sellItem(position, flag);
    return c.result();
}
