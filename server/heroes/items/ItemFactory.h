// Shop items for merchant restock: each made loose (no region), with its quality and shop roll
// drawn, except gems, which come with their random spell only. The merchant applies the kind
// bonus. The other factories are static operations of Treasure (Treasure.h).
#pragma once

#include "server/heroes/items/ItemTypes.h"

Treasure* makeShopArmor(int treasureClass);
Treasure* makeShopClothing(int treasureClass);
Treasure* makeShopJewellery(int treasureClass);
Treasure* makeShopGem(int treasureClass);
Treasure* makeShopWeapon(int treasureClass);

// The class of a kind, as every factory chooses it; subtype (when not null) goes to kinds 0..6.
// Kinds without a class give Gold; so does 17 unless questItems, and 19 unless keys.
Treasure* buildItemOfKind(int kind, int treasureClass, TreasureRegion* region, int cell, const int* subtype,
                          bool questItems = false, bool keys = true);
