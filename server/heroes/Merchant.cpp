/*
 * Keeps a shelf of goods filled and sells from it. The constructor fills the shelf through
 * restock, a sale empties one place and calls restock again, and sendStock writes what is there to
 * a client. An item and its price share one index in two arrays and have to change together. The
 * shelf owns an item until sellToHero takes its pointer off, so the destructor deletes only what
 * was not sold.
 */
#include "server/heroes/Merchant.h"

#include "qel/foundation/MapNpc.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "server/heroes/Hero.h"
#include "server/heroes/Treasure.h"
#include "server/heroes/items/ItemFactory.h"
#include "server/world/GameServer.h"

namespace {

bool isPlace(int place) {
    return place >= 0 && place < Merchant::PLACES;
}

bool hasEmptyBackpackSlot(const Hero& hero) {
    for (int slot = 0; slot < BACKPACK_SLOTS; slot++)
        if (!hero.getInventoryItem(slot)) return true;
    return false;
}

}  // namespace

Treasure* makeShopItem(int role, int treasureClass) {
    switch (role) {
        case SHOP_ARMOR:
            return makeShopArmor(treasureClass);
        case SHOP_CLOTHING:
            return makeShopClothing(treasureClass);
        case SHOP_JEWELLERY:
            return makeShopJewellery(treasureClass);
        case SHOP_MAGIC:
            return makeShopGem(treasureClass);
        default:
            return makeShopWeapon(treasureClass);
    }
}

Merchant::Merchant(const MapNpc& npc) : npc_(&npc) {
    restock();
}

Merchant::~Merchant() {
    for (Treasure*& item : items_) {
        delete item;
        item = nullptr;
    }
}

int Merchant::getNpcX() const {
    return npc_->getX();
}

int Merchant::getNpcY() const {
    return npc_->getY();
}

int Merchant::getRole() const {
    return npc_->getRole();
}

Treasure* Merchant::getItem(int place) const {
    return isPlace(place) ? items_[place] : nullptr;
}

int Merchant::getPrice(int place) const {
    return isPlace(place) && items_[place] ? prices_[place] : 0;
}

// Filled places keep their item and price, so this can be called at any time. Without a server
// instance the goods are made for level 1.
void Merchant::restock() {
    GameServer* server = GameServer::instance();
    const int level = server ? server->worldLevel : 1;
    for (int place = 0; place < PLACES; place++) {
        if (items_[place]) continue;
        Treasure* item = makeShopItem(getRole(), level);
        if (!item) continue;  // the place stays empty until the next restock
        // Gems have no block and get no bonus.
        item->fixKindBonus();
        items_[place] = item;
        // The price is read once, after the bonus step, and stays fixed while the item lies on the
        // shelf.
        prices_[place] = item->getValue();
    }
}

void Merchant::sendStock(MsgBuffer& buffer) {
    // Counted ahead of the items because the number goes out with the begin message.
    int filled = 0;
    for (Treasure* item : items_)
        if (item) filled++;
    buffer.putByte(MsgType::MERCHANT_STOCK_BEGIN);
    buffer.pushInt(filled);
    for (Treasure* item : items_) {
        if (!item) continue;
        buffer.putByte(MsgType::MERCHANT_STOCK_ITEM);
        buffer.pushInt(item->getGraphic());
        item->sendDescription(buffer);
    }
    // The list goes out whole now: a batch left for a later message would keep the player
    // waiting for the end of the list.
    buffer.putByte(MsgType::MERCHANT_STOCK_END);
    buffer.send();
}

bool Merchant::sellToHero(Hero* hero, int place) {
    if (!hero || !isPlace(place) || !items_[place]) return false;
    const int price = prices_[place];
    // Nothing is handed over for less than the price, nor dropped beside a full backpack.
    if (hero->countGold() < price || !hasEmptyBackpackSlot(*hero)) return false;
    // The place is cleared before restock, which passes over filled places. Item and price are
    // held in locals because restock may write a new pair to the same place before the hero
    // receives and pays.
    Treasure* item = items_[place];
    items_[place] = nullptr;
    prices_[place] = 0;
    restock();
    hero->takeTreasure(item);
    hero->takeGoldAmount(price);
    return true;
}
