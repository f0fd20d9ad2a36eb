/*
 * Builds worn items and gives them their name, picture and price from constant tables. Armour and
 * shields share one path: a constructor draws or receives a subtype, init binds the class's table,
 * and picture and price are then looked up by that subtype. The other kinds have one row and one
 * fixed price each, and a macro writes their members. Pictures that vary come from counters named
 * in the rows, so items of a kind share them.
 */
#include "server/heroes/items/BodyItem.h"

#include "server/heroes/items/ItemDraws.h"
#include "server/heroes/items/ItemGraphics.h"
#include "server/heroes/items/Weapon.h"

namespace {

using G = GraphicRow;

// One base price per quality 0 to 8, shared by armour and shields; the subtype's multiplier is
// applied to it.
const int BODY_PRICE[9] = {20, 30, 50, 70, 80, 150, 250, 300, 400};

// The subtype is the index here and in ARMOR_MULT, so both need the seven entries that ARMOR_TABLE
// states. Subtype 4, for example, is Plate with picture 67 and multiplier 2.0.
const GraphicRow ARMOR_ROWS[] = {
    {"Cloak", 70, 70, G::FIXED, 0},     {"ChainMail", 65, 65, G::FIXED, 0},
    {"ChainMail", 65, 65, G::FIXED, 0}, {"ChainMail", 66, 66, G::FIXED, 0},
    {"Plate", 67, 67, G::FIXED, 0},     {"FullPlate", 68, 68, G::FIXED, 0},
    {"PlateMail", 69, 69, G::FIXED, 0},
};
const GraphicRow ARMOR_OTHER = {"ChainMail", 65, 65, G::FIXED, 0};
const double ARMOR_MULT[] = {0.5, 1.0, 1.2, 1.7, 2.0, 2.5, 2.8};
const BodyClassTable ARMOR_TABLE = {ARMOR_ROWS, 7, &ARMOR_OTHER, ARMOR_MULT};

// Paired by index with SHIELD_MULT, four entries each. Only the Round Shield has two pictures, 12
// and 11, and so needs a counter.
const GraphicRow SHIELD_ROWS[] = {
    {"Target Shield", 15, 15, G::FIXED, 0},
    {"Round Shield", 12, 11, G::ALTERNATE, ROUND_SHIELD_COUNTER},
    {"Kite Shield", 13, 13, G::FIXED, 0},
    {"Full Shield", 14, 14, G::FIXED, 0},
};
const GraphicRow SHIELD_OTHER = {"Target Shield", 15, 15, G::FIXED, 0};
const double SHIELD_MULT[] = {0.3, 0.9, 1.2, 1.5};
const BodyClassTable SHIELD_TABLE = {SHIELD_ROWS, 4, &SHIELD_OTHER, SHIELD_MULT};

// A null name in the row means that setGraphic leaves the item's name alone.
struct PlainItem {
    int kind;
    GraphicRow row;
    int price;
};
// The ring's name comes from its constructor; its picture is all setGraphic gives.
const PlainItem BELT_ITEM = {T_BELT, {"Belt", 53, 56, G::CYCLE, BELT_COUNTER}, 10};
const PlainItem BOOT_ITEM = {T_BOOT, {"Boots", 57, 61, G::CYCLE, BOOT_COUNTER}, 20};
const PlainItem HELM_ITEM = {T_HELM, {"Helm", 43, 47, G::CYCLE, HELM_COUNTER}, 40};
const PlainItem RING_ITEM = {T_RING, {nullptr, 16, 21, G::CYCLE, RING_COUNTER}, 100};
const PlainItem NECKLACE_ITEM = {T_NECKLACE, {"Necklace", 22, 26, G::CYCLE, NECKLACE_COUNTER}, 70};
const PlainItem CLOAK_ITEM = {T_CLOAK, {"Cloak", 70, 72, G::CYCLE, CLOAK_COUNTER}, 25};

}  // namespace

BodyItem::BodyItem(int treasureClass, TreasureRegion* region, int cell)
    : Treasure(treasureClass, region, cell), ModifierItem(ModifierItem::ROLL) {}

// Table and subtype are set before setGraphic, which reads both. The table pointer is null until
// this runs, so a derived constructor has to call it before picture or price is asked for.
void TypedBodyItem::init(int kind, int subtype, const BodyClassTable& table) {
    table_ = &table;
    tType_ = kind;
    subtype_ = subtype;
    typeCopy_ = subtype;
    setGraphic();
}

void TypedBodyItem::setGraphic() {
    const GraphicRow& row = graphicRowOf(table_->rows, table_->rowCount, subtype_, *table_->other);
    displayName_ = row.name;
    graphic_ = nextGraphic(row);
}

// Worked out at each call from the current quality and subtype; no price is stored here.
int TypedBodyItem::getValue() {
    return value(tablePrice(BODY_PRICE, table_->multipliers, table_->rowCount, quality_, subtype_));
}

Armor::Armor(int treasureClass, TreasureRegion* region, int cell)
    : TypedBodyItem(treasureClass, region, cell) {
    // Class 1 can draw subtypes 0 to 4, class 2 up to 5 and class 3 up to 6; any other class gives
    // 0, the Cloak row.
    init(T_ARMOR, drawArmorSubtype(treasureClass), ARMOR_TABLE);
}

Armor::Armor(int treasureClass, TreasureRegion* region, int cell, int subtype)
    : TypedBodyItem(treasureClass, region, cell) {
    // The given subtype is not checked: 9, for example, lies outside the seven rows and takes
    // ARMOR_OTHER.
    init(T_ARMOR, subtype, ARMOR_TABLE);
}

Shield::Shield(int treasureClass, TreasureRegion* region, int cell)
    : TypedBodyItem(treasureClass, region, cell) {
    // The treasure class has no influence on which shield is drawn.
    init(T_SHIELD, drawSubtype(T_SHIELD), SHIELD_TABLE);
}

Shield::Shield(int treasureClass, TreasureRegion* region, int cell, int subtype)
    : TypedBodyItem(treasureClass, region, cell) {
    init(T_SHIELD, subtype, SHIELD_TABLE);
}

// The header undefines its one-argument macro of this name, so the name is free again here.
// Calling setGraphic again resets the name to the row's, except for a ring, which keeps the one it
// has.
#define ORRIN_PLAIN_BODY_ITEM(Class, ITEM)                            \
    Class::Class(int treasureClass, TreasureRegion* region, int cell) \
        : BodyItem(treasureClass, region, cell) {                     \
        tType_ = ITEM.kind;                                           \
        if (ITEM.row.name == nullptr) displayName_ = "Ring";          \
        setGraphic();                                                 \
    }                                                                 \
    void Class::setGraphic() {                                        \
        if (ITEM.row.name != nullptr) displayName_ = ITEM.row.name;   \
        graphic_ = nextGraphic(ITEM.row);                             \
    }                                                                 \
    int Class::getValue() {                                           \
        return value(ITEM.price);                                     \
    }
ORRIN_PLAIN_BODY_ITEM(Belt, BELT_ITEM)
ORRIN_PLAIN_BODY_ITEM(Boot, BOOT_ITEM)
ORRIN_PLAIN_BODY_ITEM(Helm, HELM_ITEM)
ORRIN_PLAIN_BODY_ITEM(Ring, RING_ITEM)
ORRIN_PLAIN_BODY_ITEM(Necklace, NECKLACE_ITEM)
ORRIN_PLAIN_BODY_ITEM(Cloak, CLOAK_ITEM)
#undef ORRIN_PLAIN_BODY_ITEM
