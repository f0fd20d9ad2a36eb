/*
 * Sets up quest items; init stores the picture in questGraphic_, and setGraphic copies it to
 * graphic_.
 */
#include "server/heroes/items/QuestItem.h"

QuestItem::QuestItem(int treasureClass, TreasureRegion* region, int cell)
    : Treasure(treasureClass, region, cell) {
    tType_ = T_QUEST_ITEM;
}

void QuestItem::init(int graphic) {
    displayName_ = "Quest Item";
    questGraphic_ = graphic;
}
