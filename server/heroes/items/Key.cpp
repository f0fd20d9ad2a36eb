/*
 * Builds keys whose picture, taken from the shared key counter, doubles as their subtype.
 */
#include "server/heroes/items/Key.h"

#include "qel/foundation/Random.h"
#include "server/heroes/items/ItemGraphics.h"

Key::Key(int treasureClass, TreasureRegion* region, int cell)
    : Treasure(treasureClass, region, cell), ModifierItem(ModifierItem::ROLL) {
    tType_ = T_KEY;
    setGraphic();
}

void Key::setGraphic() {
    static const GraphicRow ROW = {"Key", 122, 129, GraphicRow::CYCLE, KEY_COUNTER};
    displayName_ = ROW.name;
    graphic_ = nextGraphic(ROW);
    subtype_ = graphic_;
}

int Key::getValue() {
    // Drawn once, since a drawn price is at least 400: a draw of 7 gives 540.
    if (price_ <= 0) price_ = 400 + 20 * QEL_Random::range(0, 10);
    return price_;
}
