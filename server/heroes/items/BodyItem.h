// Worn items: armour and shields (with a subtype) and the belts, boots, helms, rings, necklaces
// and cloaks whose pictures cycle. Each carries a modifier block that acts on its wearer.
#pragma once

#include "server/heroes/items/ItemGraphics.h"
#include "server/heroes/items/Treasure.h"

class BodyItem : public Treasure, public ModifierItem {
public:
    BodyItem(int treasureClass, TreasureRegion* region, int cell);
    ModifierItem* getModifierItem() override { return this; }
    BodyItem* asBodyItem() override { return this; }

protected:
    ModifierItem* storedBlock() override { return this; }
};

// What armour and shields look up by subtype: pictures and price multipliers; a subtype
// outside them takes the "other" row and a table price of 0.
struct BodyClassTable {
    const GraphicRow* rows;
    int rowCount;
    const GraphicRow* other;
    const double* multipliers;
};

// A worn item with a subtype, which it also keeps in an int of its own.
class TypedBodyItem : public BodyItem {
public:
    TypedBodyItem(int treasureClass, TreasureRegion* region, int cell)
        : BodyItem(treasureClass, region, cell) {}
    void setGraphic() override;
    int getValue() override;

protected:
    void init(int kind, int subtype, const BodyClassTable& table);
    int typeCopy_ = 0;

private:
    const BodyClassTable* table_ = nullptr;
};

class Armor : public TypedBodyItem {
public:
    Armor(int treasureClass, TreasureRegion* region, int cell);
    Armor(int treasureClass, TreasureRegion* region, int cell, int subtype);
    Armor* asArmor() override { return this; }
    int getArmorType() const { return typeCopy_; }
};

class Shield : public TypedBodyItem {
public:
    Shield(int treasureClass, TreasureRegion* region, int cell);
    Shield(int treasureClass, TreasureRegion* region, int cell, int subtype);
    Shield* asShield() override { return this; }
    int getShieldType() const { return typeCopy_; }
};

// A worn item without a subtype: a fixed price and a cycling picture.
#define ORRIN_PLAIN_BODY_ITEM(Class)                                \
    class Class : public BodyItem {                                 \
    public:                                                         \
        Class(int treasureClass, TreasureRegion* region, int cell); \
        void setGraphic() override;                                 \
        Class* as##Class() override { return this; }                \
        int getValue() override;                                    \
    };
ORRIN_PLAIN_BODY_ITEM(Belt)
ORRIN_PLAIN_BODY_ITEM(Boot)
ORRIN_PLAIN_BODY_ITEM(Helm)
ORRIN_PLAIN_BODY_ITEM(Ring)
ORRIN_PLAIN_BODY_ITEM(Necklace)
ORRIN_PLAIN_BODY_ITEM(Cloak)
#undef ORRIN_PLAIN_BODY_ITEM
