// What a hero sells to a merchant: the list of the items the merchant would buy, each with a
// price drawn for this list, and the sale of one of them for gold.
#include <cstdint>

#include "qel/foundation/Random.h"
#include "server/heroes/Hero.h"
#include "server/heroes/Merchant.h"
#include "server/heroes/Treasure.h"
#include "server/world/GameServer.h"

namespace {

// Equipment slots in the order the list offers them.
constexpr int SELL_ORDER[] = {EQUIP_RING, EQUIP_RING2, EQUIP_WEAPON, EQUIP_MISSILE,  EQUIP_HELM, EQUIP_SHIELD,
                              EQUIP_BELT, EQUIP_BOOTS, EQUIP_ARMOR,  EQUIP_NECKLACE, EQUIP_CLOAK};
// Sell-table codes: a backpack slot as it is, an equipment slot plus this.
constexpr int EQUIPMENT_CODE = 36;
constexpr int NO_CODE = -1;
// The buffer goes out after the 8th entry and then after every 7 more.
constexpr int FIRST_SEND = 8;
constexpr int SEND_EVERY = 7;

bool merchantBuys(int role, Treasure* item) {
    switch (role) {
        case SHOP_ARMOR:
            return item->asArmor() || item->asShield() || item->asHelm();
        case SHOP_WEAPONS:
            return item->asWeapon() != nullptr;
        case SHOP_CLOTHING:
            return item->asBelt() || item->asBoot() || item->asCloak();
        case SHOP_JEWELLERY:
            return item->asRing() || item->asNecklace();
        case SHOP_MAGIC:
            return item->getType() == T_POTION || item->getType() == T_GEM || item->getType() == T_HERB;
        default:
            return false;
    }
}

// The item's value at that percent, the fraction cut off.
int priceAt(Treasure* item, int percent) {
    return saturateToInt(static_cast<int64_t>(static_cast<double>(item->getValue()) * percent / 100.0));
}

}  // namespace

void Hero::sendSellList(int role) {
    GameServer* server = GameServer::instance();
    const int low = server ? server->buyBackMinPercent : 1;
    const int high = server ? server->buyBackMaxPercent : 100;
    for (int& code : sellTable_) code = NO_CODE;
    // A percent belongs to one list only: whatever was not offered this time cannot be sold.
    for (Treasure* t : equipment_)
        if (t) t->setSellPercent(-1);
    for (Treasure* t : backpack_)
        if (t) t->setSellPercent(-1);

    struct Entry {
        Treasure* item;
        int equipped;
    };
    Entry entries[SELL_TABLE_SIZE];
    int count = 0;
    for (int slot : SELL_ORDER) {
        Treasure* item = equipment_[slot];
        if (!item || !merchantBuys(role, item)) continue;
        sellTable_[count] = slot + EQUIPMENT_CODE;
        entries[count++] = {item, 1};
    }
    for (int slot = 0; slot < BACKPACK_SLOTS; slot++) {
        Treasure* item = backpack_[slot];
        if (!item || !merchantBuys(role, item)) continue;
        sellTable_[count] = slot;
        entries[count++] = {item, 0};
    }

    MsgBuffer* b = out();
    if (b) {
        b->putByte(MsgType::SELL_LIST_BEGIN);
        b->pushInt(count);
    }
    for (int i = 0; i < count; i++) {
        Treasure* item = entries[i].item;
        const int percent = QEL_Random::range(low, high);
        item->setSellPercent(percent);
        if (!b) continue;
        const int price = priceAt(item, percent);
        b->hold();
        b->putByte(MsgType::SELL_LIST_ITEM);
        b->pushInt(item->getGraphic());
        b->pushInt(price < 1 ? 1 : price);
        item->writeDescription(*b);
        b->pushInt(entries[i].equipped);
        b->release();
        const int n = i + 1;
        if (n == FIRST_SEND || (n > FIRST_SEND && (n - FIRST_SEND) % SEND_EVERY == 0)) b->send();
    }
    if (b) {
        b->putByte(MsgType::SELL_LIST_END);
        b->send();
    }
}

int Hero::sellItem(int position, int flag) {
    if (flag != 0 || position < 0 || position >= SELL_TABLE_SIZE) return 0;
    const int code = sellTable_[position];
    Treasure* item = nullptr;
    if (code >= 0 && code < BACKPACK_SLOTS)
        item = backpack_[code];
    else if (code > EQUIPMENT_CODE && code <= EQUIPMENT_CODE + EQUIP_CLOAK)
        item = getEquipment(code - EQUIPMENT_CODE);
    // Only what the last list offered has a percent; anything else is not for sale.
    if (!item || item->getSellPercent() < 0) return 0;
    const int price = priceAt(item, item->getSellPercent());
    releaseTreasure(item);
    delete item;
    if (price > 0) addGold(Gold::pile(price));
    return 1;
}
