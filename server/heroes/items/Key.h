// A key; its colour (the subtype) is its picture. It carries a rolled modifier block that it
// stores but never shows, and a price drawn at the first request.
#pragma once

#include "server/heroes/items/Treasure.h"

class Key : public Treasure, public ModifierItem {
public:
    Key(int treasureClass, TreasureRegion* region, int cell);
    void setGraphic() override;
    ModifierItem* getModifierItem() override { return nullptr; }
    Key* asKey() override { return this; }
    int getValue() override;

protected:
    ModifierItem* storedBlock() override { return this; }

private:
    int price_ = 0;
};
