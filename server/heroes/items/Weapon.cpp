/*
 * Gives each weapon class its name, picture, damage and price from constant tables indexed by
 * subtype. A concrete constructor calls initKind, which fixes kind, subtype and weapon index and
 * then calls the class's own setGraphic. Later getDamage and getValue go back to the same table
 * through damageFrom and valueFrom. Damage follows the weapon index, while picture and price
 * follow the subtype.
 */
#include "server/heroes/items/Weapon.h"

#include "server/heroes/items/ItemDraws.h"

namespace {

using G = GraphicRow;

// Indexed by quality; the bound checked in tablePrice is MAX_ITEM_QUALITY, so these arrays must
// reach that far.
const int MELEE_PRICE[9] = {20, 30, 50, 70, 80, 150, 250, 300, 400};
const int MISSILE_PRICE[9] = {20, 35, 50, 75, 60, 150, 250, 300, 350};

// A row's position is its subtype. Rows, damage and multipliers run in parallel, so a new subtype
// needs an entry at the same position in all three and a higher row count below. Subtype 4 is the
// Long Sword with damage 14 and multiplier 1.6.
const GraphicRow EDGED_ROWS[] = {
    {"Short Sword", 80, 80, G::FIXED, 0},
    {"Scimitar", 83, 83, G::FIXED, 0},
    {"Gladius", 86, 86, G::FIXED, 0},
    {"Sword", 81, 81, G::FIXED, 0},
    {"Long Sword", 82, 82, G::FIXED, 0},
    {"Bastard Sword", 81, 81, G::FIXED, 0},
    {"Rapier", 84, 84, G::FIXED, 0},
    {"Cutlass", 85, 85, G::FIXED, 0},
    {"Bastard Sword", 88, 88, G::FIXED, 0},
    {"Claymore", 87, 87, G::FIXED, 0},
    {"Dagger", 90, 89, G::ALTERNATE, DAGGER_COUNTER},
};
const int EDGED_DAMAGE[] = {6, 7, 8, 10, 14, 16, 9, 8, 17, 12, 4};
const double EDGED_MULT[] = {1.0, 1.2, 1.0, 1.3, 1.6, 1.8, 1.6, 1.3, 2.0, 1.9, 0.5};
const WeaponClassTable EDGED = {EDGED_ROWS,  11,        {"Short Sword", 80, 80, G::FIXED, 0}, EDGED_DAMAGE, 0,
                                MELEE_PRICE, EDGED_MULT};

const GraphicRow BLUNT_ROWS[] = {
    {"Mace", 102, 101, G::ALTERNATE, MACE_COUNTER},
    {"MorningStar", 104, 103, G::ALTERNATE, MACE_COUNTER},
    {"Club", 99, 99, G::FIXED, 0},
    {"Hammer", 100, 100, G::FIXED, 0},
    {"Staff", 38, 42, G::CYCLE, STAFF_COUNTER},
};
const int BLUNT_DAMAGE[] = {10, 15, 5, 10, 6};
const double BLUNT_MULT[] = {1.0, 1.5, 0.5, 1.3, 0.7};
// The fallback is stated twice and must agree: the Club row gives the picture, and index 2 gives
// the Club's damage of 5.
const WeaponClassTable BLUNT = {BLUNT_ROWS,  5,         {"Club", 99, 99, G::FIXED, 0}, BLUNT_DAMAGE, 2,
                                MELEE_PRICE, BLUNT_MULT};

const GraphicRow SPEAR_ROWS[] = {
    {"Spear", 91, 91, G::FIXED, 0},
    {"Halberd", 94, 94, G::FIXED, 0},
    {"Pike", 93, 92, G::ALTERNATE, PIKE_COUNTER},
    {"Halberd", 95, 95, G::FIXED, 0},
    {"BecDeCorbin", 97, 97, G::FIXED, 0},
    {"Glaive", 96, 96, G::FIXED, 0},
    {"BecDeCorbin", 98, 98, G::FIXED, 0},
};
const int SPEAR_DAMAGE[] = {10, 13, 13, 12, 12, 12, 12};
const double SPEAR_MULT[] = {1.0, 1.5, 1.2, 1.4, 1.7, 1.6, 1.9};
const WeaponClassTable SPEARS = {SPEAR_ROWS,  7,         {"Spear", 91, 91, G::FIXED, 0}, SPEAR_DAMAGE, 0,
                                 MELEE_PRICE, SPEAR_MULT};

// These pictures mirror the axe range in UniqueItem::kindFromGraphic: graphic 0 maps to subtype 1,
// whose row here has graphic 0.
const GraphicRow AXE_ROWS[] = {
    {"Hand Axe", 3, 3, G::FIXED, 0},
    {"Axe", 0, 0, G::FIXED, 0},
    {"Battle", 1, 1, G::FIXED, 0},
    {"Great Axe", 2, 2, G::FIXED, 0},
};
const int AXE_DAMAGE[] = {8, 10, 15, 20};
const double AXE_MULT[] = {0.5, 1.0, 1.5, 2.0};
const WeaponClassTable AXES = {AXE_ROWS,    4,       {"Hand Axe", 3, 3, G::FIXED, 0}, AXE_DAMAGE, 0,
                               MELEE_PRICE, AXE_MULT};

const GraphicRow MISSILE_ROWS[] = {
    {"Horse Bow", 4, 4, G::FIXED, 0}, {"Bow", 5, 5, G::FIXED, 0},       {"Long Bow", 6, 6, G::FIXED, 0},
    {"Great Bow", 7, 7, G::FIXED, 0}, {"Short Box", 8, 8, G::FIXED, 0}, {"Cross Bow", 9, 9, G::FIXED, 0},
    {"Sling", 10, 10, G::FIXED, 0},
};
const int MISSILE_DAMAGE[] = {5, 5, 7, 9, 4, 7, 3};
const double MISSILE_MULT[] = {1.2, 1.0, 1.5, 1.8, 0.7, 2.0, 0.5};
// Missile weapons have their own base prices, and their fallback is the Bow at subtype 1, not the
// first row.
const WeaponClassTable MISSILES = {MISSILE_ROWS,  7,           {"Bow", 5, 5, G::FIXED, 0}, MISSILE_DAMAGE, 1,
                                   MISSILE_PRICE, MISSILE_MULT};

}  // namespace

int tablePrice(const int* basePrice, const double* multipliers, int multiplierCount, int quality,
               int subtype) {
    // Both indexes are checked before either array is touched. A Long Bow (subtype 2) of quality 1
    // costs 35 * 1.5 = 52.5, cut to 52.
    if (quality < 0 || quality > MAX_ITEM_QUALITY || subtype < 0 || subtype >= multiplierCount) return 0;
    return static_cast<int>(basePrice[quality] * multipliers[subtype]);
}

// The kind is not set up here: during this constructor a virtual setGraphic call could not reach
// the concrete class yet.
Weapon::Weapon(int treasureClass, TreasureRegion* region, int cell)
    : Treasure(treasureClass, region, cell), ModifierItem(ModifierItem::ROLL) {}

// Must be called from the concrete class's constructor, where setGraphic resolves to that class's
// version. The subtype has to be set before that call, since the picture is chosen by it.
void Weapon::initKind(int kind, const int* subtype) {
    tType_ = kind;
    subtype_ = subtype ? *subtype : drawSubtype(kind);
    // Equal to the subtype only at the start; setWeaponIndex can change it later, which alters the
    // damage but not the picture or price.
    weaponIndex_ = subtype_;
    setGraphic();
}

void Weapon::setGraphicFrom(const WeaponClassTable& t) {
    const GraphicRow& row = graphicRowOf(t.rows, t.rowCount, subtype_, t.other);
    displayName_ = row.name;
    graphic_ = nextGraphic(row);
}

int Weapon::damageFrom(const WeaponClassTable& t) const {
    // An index outside the table is replaced, not rejected: a blunt weapon with index 7 uses entry
    // 2 and does 5 damage.
    const int i = weaponIndex_ >= 0 && weaponIndex_ < t.rowCount ? weaponIndex_ : t.otherSubtype;
    return t.damage[i];
}

int Weapon::valueFrom(const WeaponClassTable& t) {
    // Unlike damage, the price has no fallback row: an unknown subtype passes 0 to value().
    return value(tablePrice(t.basePrice, t.multipliers, t.rowCount, quality_, subtype_));
}

// The four melee classes below each override this, so the edged prices serve only a melee weapon
// that is none of them.
int MeleeWeapon::getValue() {
    return valueFrom(EDGED);
}

// The melee classes differ only in kind and table, so one macro writes their members. KIND and
// TABLE must belong together, as KIND sets the item's kind and TABLE supplies its looks, damage
// and price. The constructor without a subtype passes null, which makes initKind draw one.
#define ORRIN_WEAPON_CLASS(Class, KIND, TABLE)                                     \
    Class::Class(int treasureClass, TreasureRegion* region, int cell)              \
        : MeleeWeapon(treasureClass, region, cell) {                               \
        initKind(KIND, nullptr);                                                   \
    }                                                                              \
    Class::Class(int treasureClass, TreasureRegion* region, int cell, int subtype) \
        : MeleeWeapon(treasureClass, region, cell) {                               \
        initKind(KIND, &subtype);                                                  \
    }                                                                              \
    void Class::setGraphic() {                                                     \
        setGraphicFrom(TABLE);                                                     \
    }                                                                              \
    int Class::getValue() {                                                        \
        return valueFrom(TABLE);                                                   \
    }                                                                              \
    int Class::getDamage() const {                                                 \
        return damageFrom(TABLE);                                                  \
    }

ORRIN_WEAPON_CLASS(EdgedWeapon, T_EDGED, EDGED)
ORRIN_WEAPON_CLASS(BluntWeapon, T_BLUNT, BLUNT)
ORRIN_WEAPON_CLASS(Spear, T_SPEAR, SPEARS)
ORRIN_WEAPON_CLASS(Axe, T_AXE, AXES)
#undef ORRIN_WEAPON_CLASS

MissileWeapon::MissileWeapon(int treasureClass, TreasureRegion* region, int cell)
    : Weapon(treasureClass, region, cell) {
    // Written out by hand because the macro's constructors initialise MeleeWeapon, while this
    // class derives directly from Weapon.
    initKind(T_MISSILE, nullptr);
}

MissileWeapon::MissileWeapon(int treasureClass, TreasureRegion* region, int cell, int subtype)
    : Weapon(treasureClass, region, cell) {
    // The pointer to the parameter is read only during this call, so passing the address of a
    // local is fine.
    initKind(T_MISSILE, &subtype);
}

void MissileWeapon::setGraphic() {
    setGraphicFrom(MISSILES);
}

int MissileWeapon::getValue() {
    // MISSILES carries the missile base prices, so quality 1 starts from 35 here and from 30 for
    // melee weapons.
    return valueFrom(MISSILES);
}

int MissileWeapon::getDamage() const {
    return damageFrom(MISSILES);
}
