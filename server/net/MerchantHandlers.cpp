// Trade with the merchants of the hero's current map: the stock list, a purchase, the list of
// what the merchant would buy and a sale. A merchant is named by its NPC's position on the map;
// the first request at an NPC makes it a merchant (ShapeMap::getShop).
#include "server/heroes/Hero.h"
#include "server/heroes/Merchant.h"
#include "server/net/ClientMsgHandler.h"
#include "server/net/HandlerFields.h"
#include "server/net/ServedClient.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"

namespace {

// The merchant at the half-grid position (x, y) of the hero's map, or null.
Merchant* merchantAt(Hero* hero, int x, int y) {
    Region* region = hero ? hero->getRegion() : nullptr;
    ShapeMap* map = region ? region->getShapeMap() : nullptr;
    return map ? map->getShop(x, y) : nullptr;
}

}  // namespace

int ClientMsgHandler::onRequestMerchantStock(MsgCursor& c) {
    int npc = 0, x = 0, y = 0;
    if (!readTypeAndInts(c, npc, x, y)) return c.result();
    Merchant* merchant = merchantAt(heroOf(client_), x, y);
    if (merchant && msgBuffer_) merchant->sendStock(*msgBuffer_);
    return c.result();
}

int ClientMsgHandler::onBuyItem(MsgCursor& c) {
    int x = 0, y = 0, place = 0;
    if (!readTypeAndInts(c, x, y, place)) return c.result();
    Hero* hero = heroOf(client_);
    if (Merchant* merchant = merchantAt(hero, x, y)) merchant->sellToHero(hero, place);
    return c.result();
}

int ClientMsgHandler::onRequestSellList(MsgCursor& c) {
    int npc = 0, x = 0, y = 0;
    if (!readTypeAndInts(c, npc, x, y)) return c.result();
    Hero* hero = heroOf(client_);
    if (Merchant* merchant = merchantAt(hero, x, y)) hero->sendSellList(merchant->getRole());
    return c.result();
}

int ClientMsgHandler::onSellItem(MsgCursor& c) {
    int unused1 = 0, unused2 = 0, position = 0, flag = 0;
    if (!readTypeAndInts(c, unused1, unused2, position, flag)) return c.result();
    if (Hero* hero = heroOf(client_)) hero->sellItem(position, flag);
    return c.result();
}
