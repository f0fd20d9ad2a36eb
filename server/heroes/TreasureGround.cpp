/*
 * Moves an item between a region's ground and a carrier, keeping the region's treasure list, the
 * cell's picture and the item's own place in step. Both kinds of take lift the item first, hand it
 * over next and tell the guards last; the region is kept from the lift because the item no longer
 * knows it afterwards. A drop runs the other way and detaches the item from its old region and
 * holder before placing it. The remaining calls only show or locate an item.
 */
#include "server/heroes/TreasureGround.h"

#include "qel/foundation/MsgTypes.h"
#include "server/ai/AI_Group.h"
#include "server/heroes/Hero.h"
#include "server/heroes/Treasure.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"

namespace {

constexpr int HIGHLIGHT_SHAPE_TABLE = 281;
constexpr int HIGHLIGHT_QUEST_SHAPE_TABLE = 283;

// A highlighted quest item gives 283 and any other highlighted item 281; without the highlight the
// choice is between the two ordinary tables.
int shapeTableOf(const Treasure* item, bool highlight) {
    const bool quest = item->getType() == T_QUEST_ITEM;
    if (highlight) return quest ? HIGHLIGHT_QUEST_SHAPE_TABLE : HIGHLIGHT_SHAPE_TABLE;
    return quest ? QUEST_ITEM_SHAPE_TABLE : ITEM_SHAPE_TABLE;
}

// One layer of the item's cell for every hero of the region, as the entity changed it.
void changeCell(Entity* entity, TreasureRegion* where, int cell, int table, int shape) {
    // Without a Region or its shape map the change still goes out through the plain region call,
    // where the entity plays no part.
    auto* region = dynamic_cast<Region*>(where);
    ShapeMap* map = region ? region->getShapeMap() : nullptr;
    if (map)
        map->updateTileBy(entity, region, cell, ITEM_OBJECT_LAYER, table, shape, 1);
    else if (where)
        where->updateTile(cell, ITEM_OBJECT_LAYER, table, shape, 1);
}

// Takes the item off its cell; the region it lay in, or null when it lay in none.
TreasureRegion* liftFromGround(Treasure* item, Entity* entity) {
    TreasureRegion* region = item->getRegion();
    if (!region) return nullptr;
    const int cell = item->getCell();
    region->removeTreasure(item);
    changeCell(entity, region, cell, -1, -1);
    // The cell number stays on the item; the null region alone marks it as off the ground.
    item->setGround(nullptr, cell);
    return region;
}

// A group whose own region is another one is left out, so it hears of neither takes nor drops
// here.
AI_Group* guardsIn(const Treasure* item, const TreasureRegion* region) {
    AI_Group* group = item->getGuardGroup();
    return group && region && static_cast<TreasureRegion*>(group->getRegion()) == region ? group : nullptr;
}

}  // namespace

void giveTreasureTo(Treasure* item, Entity* entity) {
    if (!item || !entity) return;
    TreasureRegion* region = liftFromGround(item, entity);
    if (!region) return;
    // The comma expression hands over anything but gold and yields false, so only a pile merged
    // whole counts as gone.
    const bool mergedAway = item->asGold() ? entity->addGold(item) != 0 : (entity->takeTreasure(item), false);
    if (mergedAway || !entity->isPlayer()) return;
    if (AI_Group* group = guardsIn(item, region)) group->treasureTaken(item, entity);
}

void pickUpTreasure(Treasure* item, Hero* hero) {
    if (!item || !hero || !item->getRegion()) return;
    if (item->getType() == T_GEM) {
        bool full = true;
        // Stops at the first empty slot, so full stays true only when every slot is taken.
        for (int slot = 0; slot < BACKPACK_SLOTS && full; slot++)
            full = hero->getInventoryItem(slot) != nullptr;
        ServedClient* client = hero->getClient();
        if (full && client) {
            QEL_String text = "You can't carry anymore ";
            text += "treasure.";
            client->msgBuffer()->putByte(MsgType::BACKPACK_FULL);
            client->msgBuffer()->pushString(text);
            client->msgBuffer()->send();
        }
    }
    TreasureRegion* region = liftFromGround(item, hero);
    const bool mergedWhole = item->asGold() ? hero->pickUpGold(item) != 0 : (hero->takeTreasure(item), false);
    // Once per take, and while a pile merged whole still exists.
    if (AI_Group* group = guardsIn(item, region)) group->treasureTaken(item, hero);
    if (mergedWhole) delete item;
}

void dropTreasureAt(Treasure* item, Entity* entity, Region* region, int cell, bool send) {
    if (!item || !region) return;
    // The old region's list lets go first, so the item is not listed in two regions at once.
    if (TreasureRegion* from = item->getRegion()) from->removeTreasure(item);
    if (entity) entity->releaseTreasure(item);
    item->setHolder(nullptr);
    item->setGround(region, cell);
    region->addTreasure(item);
    if (send) changeCell(entity, region, cell, shapeTableOf(item, false), item->getGraphic());
    if (AI_Group* group = guardsIn(item, region)) group->treasureDropped(item);
}

void sendTreasureTile(Treasure* item, Hero* hero, bool highlight) {
    ServedClient* client = hero ? hero->getClient() : nullptr;
    if (!item || !client || !item->getRegion()) return;
    MsgBuffer* b = client->msgBuffer();
    b->putByte(MsgType::MAP_TILE_UPDATE);
    // The values go out in this order: cell, layer, shape table, graphic and a final 1.
    for (int v : {item->getCell(), ITEM_OBJECT_LAYER, shapeTableOf(item, highlight), item->getGraphic(), 1})
        b->pushInt(v);
    // The pointer is on the item now: the tile must not wait in a batch.
    b->send();
}

void repeatTreasureTile(Treasure* item) {
    if (TreasureRegion* region = item ? item->getRegion() : nullptr)
        region->updateTile(item->getCell(), ITEM_OBJECT_LAYER, shapeTableOf(item, false), item->getGraphic(),
                           1);
}

// An item whose region is not a Region also gives false, since the conversion from cell to x and y
// is asked of a Region.
bool treasureXY(const Treasure* item, int& x, int& y) {
    auto* region = item ? dynamic_cast<Region*>(item->getRegion()) : nullptr;
    if (!region) return false;
    region->indexToXY(item->getCell(), x, y);
    return true;
}
