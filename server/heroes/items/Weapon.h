// Weapons: the melee classes (edged, blunt, spear, axe) and missile weapons. Each carries a
// modifier block and its weapon index, the subtype it was made with, which picks its damage.
#pragma once

#include "server/heroes/items/ItemGraphics.h"
#include "server/heroes/items/Treasure.h"

// What one weapon class looks up by subtype: its pictures, damage and price tables. A subtype
// outside the tables takes the class's "other" row (pictures and damage) and a table price of 0.
struct WeaponClassTable {
    const GraphicRow* rows;
    int rowCount;
    GraphicRow other;
    const int* damage;
    int otherSubtype;           // the subtype whose damage the "other" row has
    const int* basePrice;       // by quality 0..8
    const double* multipliers;  // by subtype, rowCount of them
};

// Base price by quality times the subtype's multiplier, the fraction cut off; 0 for a quality
// or subtype outside the tables.
int tablePrice(const int* basePrice, const double* multipliers, int multiplierCount, int quality,
               int subtype);

class Weapon : public Treasure, public ModifierItem {
public:
    Weapon(int treasureClass, TreasureRegion* region, int cell);

    ModifierItem* getModifierItem() override { return this; }
    Weapon* asReservedWeapon() override { return nullptr; }
    Weapon* asWeapon() override { return this; }
    // Base damage of the weapon.
    virtual int getDamage() const { return 1; }

    int getWeaponIndex() const { return weaponIndex_; }
    void setWeaponIndex(int i) { weaponIndex_ = i; }

protected:
    ModifierItem* storedBlock() override { return this; }
    // tType, subtype (drawn when subtype is null) and weapon index, then the picture.
    void initKind(int kind, const int* subtype);
    void setGraphicFrom(const WeaponClassTable& t);
    int damageFrom(const WeaponClassTable& t) const;
    int valueFrom(const WeaponClassTable& t);

    int weaponIndex_ = 0;
};

class MeleeWeapon : public Weapon {
public:
    using Weapon::Weapon;
    MeleeWeapon* asMeleeWeapon() override { return this; }
    int getValue() override;
};

class EdgedWeapon : public MeleeWeapon {
public:
    EdgedWeapon(int treasureClass, TreasureRegion* region, int cell);
    EdgedWeapon(int treasureClass, TreasureRegion* region, int cell, int subtype);
    void setGraphic() override;
    EdgedWeapon* asEdgedWeapon() override { return this; }
    int getValue() override;
    int getDamage() const override;
};

class BluntWeapon : public MeleeWeapon {
public:
    BluntWeapon(int treasureClass, TreasureRegion* region, int cell);
    BluntWeapon(int treasureClass, TreasureRegion* region, int cell, int subtype);
    void setGraphic() override;
    BluntWeapon* asBluntWeapon() override { return this; }
    int getValue() override;
    int getDamage() const override;
};

class Spear : public MeleeWeapon {
public:
    Spear(int treasureClass, TreasureRegion* region, int cell);
    Spear(int treasureClass, TreasureRegion* region, int cell, int subtype);
    void setGraphic() override;
    Spear* asSpear() override { return this; }
    int getValue() override;
    int getDamage() const override;
};

class Axe : public MeleeWeapon {
public:
    Axe(int treasureClass, TreasureRegion* region, int cell);
    Axe(int treasureClass, TreasureRegion* region, int cell, int subtype);
    void setGraphic() override;
    Axe* asAxe() override { return this; }
    int getValue() override;
    int getDamage() const override;
};

class MissileWeapon : public Weapon {
public:
    MissileWeapon(int treasureClass, TreasureRegion* region, int cell);
    MissileWeapon(int treasureClass, TreasureRegion* region, int cell, int subtype);
    void setGraphic() override;
    MissileWeapon* asMissileWeapon() override { return this; }
    MeleeWeapon* asMeleeWeapon() override { return nullptr; }
    int getValue() override;
    int getDamage() const override;
};
