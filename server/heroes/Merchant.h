// A merchant: the shop of one NPC of a map, a shelf of 18 places, each holding an item of the
// merchant's trade and the price it was given when it was put there. The map keeps its merchants
// in its shop list (ShapeMap::getShop makes one on the first stock request at the NPC) and
// deletes them with itself through the map-load hooks; a merchant owns its shelf's items, which
// are loose (no region, no holder) until a hero buys them. World thread only.
#pragma once

class Hero;
class MapNpc;
class MsgBuffer;
class Treasure;

// Trade roles (the NPC's role number). Every other role trades in weapons.
enum ShopRole {
    SHOP_ARMOR = 17,
    SHOP_WEAPONS = 18,
    SHOP_CLOTHING = 19,
    SHOP_JEWELLERY = 20,
    SHOP_MAGIC = 21,
};

class Merchant {
public:
    static constexpr int PLACES = 18;

    // The shop of that NPC record (the map owns the record), with a full shelf.
    explicit Merchant(const MapNpc& npc);
    ~Merchant();
    Merchant(const Merchant&) = delete;
    Merchant& operator=(const Merchant&) = delete;

    // Every empty place gets a new item of the trade, with the kind bonus, and its price.
    void restock();
    // MERCHANT_STOCK_BEGIN, one MERCHANT_STOCK_ITEM per filled place, MERCHANT_STOCK_END.
    void sendStock(MsgBuffer& buffer);
    // The hero buys the item of the place, which is refilled at once. Refused (false, nothing
    // changes) for a place outside 0..PLACES - 1 or empty, a hero whose gold is below the price
    // or whose backpack has no empty slot.
    bool sellToHero(Hero* hero, int place);

    int getNpcX() const;
    int getNpcY() const;
    int getRole() const;
    // The item and price of a place; null and 0 outside the shelf or for an empty place.
    Treasure* getItem(int place) const;
    int getPrice(int place) const;

private:
    const MapNpc* npc_;
    int prices_[PLACES] = {};
    Treasure* items_[PLACES] = {};
};

// The shop item maker of a trade role, as restock calls it with the world level.
Treasure* makeShopItem(int role, int treasureClass);
