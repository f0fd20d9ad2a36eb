// Plain types of the item tree that the world, the heroes, the map loader and the monster groups
// share: the item kinds, the map shapes items show with, and the two small interfaces through
// which an item reaches the region it lies in and the monster groups and sources that guard it.
// Regions, groups and sources implement them.
#pragma once

class Treasure;

// Item kinds (tType). Kinds 16 and 20 have no class; 20 appears only in the distributions.
enum TreasureKind {
    T_EDGED = 0,
    T_BLUNT = 1,
    T_MISSILE = 2,
    T_SPEAR = 3,
    T_AXE = 4,
    T_ARMOR = 5,
    T_SHIELD = 6,
    T_BELT = 7,
    T_BOOT = 8,
    T_HELM = 9,
    T_RING = 10,
    T_NECKLACE = 11,
    T_POTION = 12,
    T_GEM = 13,
    T_GOLD = 14,
    T_CLOAK = 15,
    T_NO_CLASS = 16,
    T_QUEST_ITEM = 17,
    T_HERB = 18,
    T_KEY = 19,
    T_NO_TREASURE = 20,
};
constexpr int TREASURE_KINDS = 21;
constexpr int MAX_ITEM_QUALITY = 8;

// How an item shows on its map cell: object layer 1, shape table 192 (282 for a quest item).
constexpr int ITEM_OBJECT_LAYER = 1;
constexpr int ITEM_SHAPE_TABLE = 192;
constexpr int QUEST_ITEM_SHAPE_TABLE = 282;

// The region side of an item on the ground: the region's treasure list and its map cells.
class TreasureRegion {
public:
    virtual ~TreasureRegion() = default;
    // The region's treasure list (the region does not take ownership away from the list's
    // rules: the list owns what it holds).
    virtual void addTreasure(Treasure* item) = 0;
    virtual void removeTreasure(Treasure* item) = 0;
    // Sets one layer of a map cell and sends MAP_TILE_UPDATE to every hero of the region.
    virtual void updateTile(int cell, int layer, int shapeTable, int shape, int walkable) = 0;
};

// Anything that keeps a pointer to an item it guards: a monster group, a monster source.
// An item tells its guards when it leaves the world (Treasure::leaveGuards); a guard that goes
// first tells the item (Treasure::dropGuard). Neither side keeps a dangling pointer.
class TreasureGuard {
public:
    virtual ~TreasureGuard() = default;
    // The item leaves the world; the guard must not use the pointer any more.
    virtual void guardedTreasureGone(Treasure* item) = 0;
};
