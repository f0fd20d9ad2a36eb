// The modifier block that weapons, worn items, keys and gems carry: the Items table row it came
// from, ten modifiers, the row's factor and the three copies that mark the one-time kind bonus.
// A plain second base of the item classes, without virtual operations.
#pragma once

#include <cstdint>

class ModifierItem {
public:
    static constexpr int STORED_INTS = 15;
    static constexpr int NOT_BONUSED = -99;

    enum Roll { ROLL };

    // Empty block: no row, modifiers 0, factor 1 (descriptions, a hero's sums).
    ModifierItem();
    // Constructor roll: a weighted draw of an Items table row, or no row.
    explicit ModifierItem(Roll);

    // Adds the ten modifiers body..theft of other; row, factor and copies are untouched.
    void add(const ModifierItem& other);
    // The one-time bonus by kind, from subtypeCopy and qualityCopy (set them first).
    void applyKindBonus(int tType);
    // Shop and monster-drop rolls of the row and modifiers.
    void rollShop(int tType, int subtype);
    void rollDrop(int tType, int subtype, int level);
    // The modifier price rule applied to base.
    int value(int base) const;

    void setKindCopy(int v) { kindCopy = v; }
    void setSubtypeCopy(int v) { subtypeCopy = v; }
    void setQualityCopy(int v) { qualityCopy = v; }

    // The stored order: row, body..theft, factor, kindCopy, subtypeCopy, qualityCopy.
    void toInts(int* out) const;
    void fromInts(const int* in);

    int row;
    int body;
    int strength;
    int dexterity;
    int accuracy;
    int defense;
    int willPower;
    int concentration;
    int mana;
    int damage;
    int theft;
    int factor;
    int kindCopy;
    int subtypeCopy;
    int qualityCopy;

private:
    void clearForRoll();
    void fillFromRow(int r);
    int drawRow(bool dropRarity, int level) const;
    // The modifier that Items table column c fills, or null.
    int* modifierOfColumn(int c);
};

// A 64-bit result brought into int range: above it gives INT_MAX, below it INT_MIN.
int saturateToInt(int64_t v);
// target + amount, saturated: modifiers from files and tables may be as large as an int holds.
void addSaturated(int& target, int amount);
