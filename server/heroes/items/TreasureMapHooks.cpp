#include "server/heroes/items/TreasureMapHooks.h"

#include "server/heroes/Merchant.h"
#include "server/heroes/items/Treasure.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"

void installTreasureMapHooks() {
    MapLoadHooks& hooks = MapLoadHooks::get();
    // The region's treasure list owns what the factories put there.
    hooks.placeRandomTreasure = [](Region& region, int cell, int treasureClass) {
        Treasure::create(treasureClass, &region, cell);
    };
    hooks.placeUniqueItem = [](Region& region, int cell, int uniqueNumber, int treasureClass) {
        Treasure::createUnique(treasureClass, &region, cell, uniqueNumber);
    };
    // A map's merchants, with their stock, go with the map.
    hooks.createMerchant = [](const MapNpc& npc) { return new Merchant(npc); };
    hooks.deleteMerchant = [](Merchant* merchant) { delete merchant; };
}
