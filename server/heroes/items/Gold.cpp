/*
 * Creates gold piles with a drawn or given amount and a cycling picture.
 */
#include "server/heroes/items/Gold.h"

#include "server/heroes/items/ItemDraws.h"
#include "server/heroes/items/ItemGraphics.h"

Gold::Gold(int treasureClass, TreasureRegion* region, int cell)
    : Treasure(treasureClass, region, cell), amount_(drawGoldAmount(treasureClass)) {
    tType_ = T_GOLD;
    setGraphic();
}

// The constructor still draws an amount for class 0, which setAmount then replaces.
Gold* Gold::pile(int amount) {
    auto* gold = new Gold(0, nullptr, 0);
    gold->setAmount(amount);
    return gold;
}

void Gold::setGraphic() {
    static const GraphicRow ROW = {"Gold", 48, 52, GraphicRow::CYCLE, GOLD_COUNTER};
    displayName_ = ROW.name;
    graphic_ = nextGraphic(ROW);
}
