/*
 * Rolls, sums, prices and stores the modifier block of an item. A block starts empty or with a
 * weighted table row; a shop or drop roll may then replace most of it, and the kind bonus is added
 * on top once the subtype and quality copies are set. Prices are computed from the resulting
 * modifiers. Sums are saturated, because table and file values may be near the int limits.
 */
#include "server/heroes/items/ModifierItem.h"

#include <climits>
#include <vector>

#include "qel/foundation/Random.h"
#include "server/heroes/items/ItemDraws.h"
#include "server/heroes/items/ItemTypes.h"
#include "server/world/DataTable.h"

namespace {

constexpr int QUALITY_BONUS[MAX_ITEM_QUALITY + 1] = {0, 1, 2, 4, 6, 12, 15, 18, 20};

// Base kind bonus by tType 0..6 and subtype; a missing entry is 0.
constexpr int BASE_BONUS[7][11] = {
    {3, 15, 12, 14, 20, 17, 12, 15, 25, 30, 1},
    {10, 20, 1, 15, 3},
    {8, 15, 28, 20, 3, 23, 1},
    {2, 20, 12, 10, 17, 22, 25},
    {1, 8, 15, 25},
    {1, 4, 8, 10, 13, 25, 35},
    {2, 7, 13, 22},
};
// Used entries of each row above. baseBonus checks the subtype against it, so a longer row needs
// its count raised too, or the new subtypes give 0.
constexpr int BASE_BONUS_COUNT[7] = {11, 5, 7, 7, 4, 7, 4};

int baseBonus(int tType, int subtype) {
    switch (tType) {
        case T_BELT:
            return 2;
        case T_BOOT:
            return 5;
        case T_HELM:
            return 10;
        case T_CLOAK:
            return 4;
        default:
            break;
    }
    // Only kinds 0..6 have a table row; rings, necklaces and the rest end here with 0.
    if (tType < 0 || tType > T_SHIELD || subtype < 0 || subtype >= BASE_BONUS_COUNT[tType]) return 0;
    return BASE_BONUS[tType][subtype];
}

int shopDefenseBonus(int tType, int subtype) {
    // Armor gets 5 per subtype step, so subtype 3 gives 15; subtype 0 and those above 6 give
    // nothing.
    if (tType == T_ARMOR) return subtype >= 1 && subtype <= 6 ? 5 * subtype : 0;
    if (tType == T_SHIELD) {
        static constexpr int SHIELD_BONUS[4] = {10, 5, 15, 20};
        return subtype >= 0 && subtype < 4 ? SHIELD_BONUS[subtype] : 0;
    }
    return 0;
}

// The rarity chance of a rarity class; any other value keeps the previous try's chance.
int rarityChance(int rarity, int previous) {
    // Indexed by rarity minus 1: class 1 gives 100, class 8 gives 5.
    static constexpr int CHANCE[8] = {100, 75, 50, 25, 20, 15, 10, 5};
    return rarity >= 1 && rarity <= 8 ? CHANCE[rarity - 1] : previous;
}

}  // namespace

int saturateToInt(int64_t v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

void addSaturated(int& target, int amount) {
    // The sum is made in 64 bits, so INT_MAX + 1 is clamped instead of overflowing.
    target = saturateToInt(int64_t{target} + amount);
}

// NOT_BONUSED in kindCopy is what lets Treasure::fixKindBonus add the bonus later, once.
ModifierItem::ModifierItem()
    : row(-1),
      body(0),
      strength(0),
      dexterity(0),
      accuracy(0),
      defense(0),
      willPower(0),
      concentration(0),
      mana(0),
      damage(0),
      theft(0),
      factor(1),
      kindCopy(NOT_BONUSED),
      subtypeCopy(NOT_BONUSED),
      qualityCopy(0) {}

ModifierItem::ModifierItem(Roll) : ModifierItem() {
    // One weight per row and the no-row entry last, however long the table is.
    const int rows = itemTableRows();
    std::vector<int> weights;
    weights.reserve(static_cast<size_t>(rows) + 1);
    int64_t sum = 0;
    for (int r = 0; r < rows; ++r) {
        const int w = DataTableVal(ITEM_TABLE, r, 0);
        weights.push_back(w);
        sum += w;
    }
    // The no-row entry weighs a fifth of all rows together: rows summing to 600 give it 120 of
    // 720, a chance of one in six.
    weights.push_back(saturateToInt(sum / 5));
    const int i = drawWeighted(weights.data(), static_cast<int>(weights.size()));
    // The last index, equal to rows, is the no-row entry: the block stays empty with row -1.
    if (i < 0 || i >= rows) return;
    fillFromRow(i);
    // fillFromRow leaves defense and theft alone, so this roll sets them itself.
    defense = DataTableVal(ITEM_TABLE, i, 5);
    theft = DataTableVal(ITEM_TABLE, i, 12);
}

// Both arrays must list the modifiers in the same order, since they are paired by index.
void ModifierItem::add(const ModifierItem& o) {
    int* mine[10] = {&body,      &strength,      &dexterity, &accuracy, &defense,
                     &willPower, &concentration, &mana,      &damage,   &theft};
    const int theirs[10] = {o.body,      o.strength,      o.dexterity, o.accuracy, o.defense,
                            o.willPower, o.concentration, o.mana,      o.damage,   o.theft};
    for (int k = 0; k < 10; ++k) addSaturated(*mine[k], theirs[k]);
}

// Weapons gain strength, worn items defense; other kinds are left alone. An edged weapon of
// subtype 4 and quality 3 gains 20 + 4 = 24 strength. Nothing here stops a second call from adding
// it again: the caller checks kindCopy first.
void ModifierItem::applyKindBonus(int tType) {
    const bool weapon = tType >= T_EDGED && tType <= T_AXE;
    const bool worn = (tType >= T_ARMOR && tType <= T_HELM) || tType == T_CLOAK;
    if (!weapon && !worn) return;
    const int quality = qualityCopy >= 0 && qualityCopy <= MAX_ITEM_QUALITY ? QUALITY_BONUS[qualityCopy] : 0;
    const int bonus = baseBonus(tType, subtypeCopy) + quality;
    addSaturated(weapon ? strength : defense, bonus);
}

// Leaves defense, which the rolls have just set from the kind, and theft as they are. Unlike in an
// empty block, factor becomes 0.
void ModifierItem::clearForRoll() {
    row = -1;
    body = strength = dexterity = accuracy = willPower = concentration = mana = damage = factor = 0;
}

// Defense and theft (columns 5 and 12) are left to the callers: the constructor assigns both,
// while the shop and drop rolls add column 5 to the defense the kind already gave.
void ModifierItem::fillFromRow(int r) {
    row = r;
    body = DataTableVal(ITEM_TABLE, r, 1);
    strength = DataTableVal(ITEM_TABLE, r, 2);
    dexterity = DataTableVal(ITEM_TABLE, r, 3);
    accuracy = DataTableVal(ITEM_TABLE, r, 4);
    willPower = DataTableVal(ITEM_TABLE, r, 6);
    concentration = DataTableVal(ITEM_TABLE, r, 7);
    mana = DataTableVal(ITEM_TABLE, r, 8);
    damage = DataTableVal(ITEM_TABLE, r, 11);
    factor = DataTableVal(ITEM_TABLE, r, 13);
}

// Draws rows until one passes its rarity chance, so it returns only with a valid row index. The
// rarity is the row's own column 0, or for drops a number drawn from 1..level.
int ModifierItem::drawRow(bool dropRarity, int level) const {
    const int rows = itemTableRows();
    // Kept across tries because a rarity outside 1..8 reuses the previous chance; on the first try
    // that is 0, which only a draw of 0 passes.
    int chance = 0;
    for (;;) {
        const int r = QEL_Random::range(0, rows - 1);
        const int c = QEL_Random::range(0, 100);
        const int rarity = dropRarity ? QEL_Random::range(1, level) : DataTableVal(ITEM_TABLE, r, 0);
        chance = rarityChance(rarity, chance);
        if (c <= chance) return r;
    }
}

int* ModifierItem::modifierOfColumn(int c) {
    switch (c) {
        case 1:
            return &body;
        case 2:
            return &strength;
        case 3:
            return &dexterity;
        case 4:
            return &accuracy;
        case 5:
            return &defense;
        case 6:
            return &willPower;
        case 7:
            return &concentration;
        case 8:
            return &mana;
        case 11:
            return &damage;
        default:
            return nullptr;
    }
}

// Three times in four the item gets no table row and keeps only its kind's defense. Otherwise the
// row's defense is added to that base. The theft value from before the roll survives either way.
void ModifierItem::rollShop(int tType, int subtype) {
    defense = shopDefenseBonus(tType, subtype);
    // The draw has 100 values and 75 of them are below 75.
    if (QEL_Random::range(0, 99) < 75) {
        clearForRoll();
        return;
    }
    const int r = drawRow(false, 0);
    fillFromRow(r);
    addSaturated(defense, DataTableVal(ITEM_TABLE, r, 5));
}

// Works like rollShop, but an item without a row may still get one random modifier, and rows are
// drawn with the level's rarity.
void ModifierItem::rollDrop(int tType, int subtype, int level) {
    defense = shopDefenseBonus(tType, subtype);
    if (QEL_Random::range(0, 99) < 75) {
        clearForRoll();
        const int b = QEL_Random::range(0, 14);
        // Columns 0, 9, 10, 12, 13 and 14 have no modifier here, so 6 of the 15 draws add nothing.
        // A draw of 5 adds to the kind's defense.
        if (int* m = modifierOfColumn(b)) addSaturated(*m, QEL_Random::range(0, 25));
        return;
    }
    const int r = drawRow(true, level);
    fillFromRow(r);
    addSaturated(defense, DataTableVal(ITEM_TABLE, r, 5));
}

// Each modifier adds m * weight * (m / 2) with integer halving, so 1 adds nothing and a negative
// one raises the price too. Every positive modifier after the first adds 7500. Base 100 with body
// 10 and strength 4 gives 100 + 3500 + 360 + 7500 = 11460. Theft has no price.
int ModifierItem::value(int base) const {
    struct Weighted {
        int m, w;
    };
    const Weighted terms[] = {{body, 70},          {strength, 45}, {dexterity, 50},
                              {accuracy, 75},      {defense, 40},  {willPower, 55},
                              {concentration, 80}, {mana, 200},    {damage, 100}};
    // Each term fits 128 bits; the sum is brought back into int range before the rule for
    // negative prices, so no step of it overflows.
    __int128 price = base;
    int positive = 0;
    for (const Weighted& t : terms) {
        price += static_cast<__int128>(t.m) * t.w * (t.m / 2);
        if (t.m > 0) ++positive;
    }
    if (positive >= 2) price += static_cast<__int128>(positive - 1) * 7500;
    int64_t clamped = price > INT_MAX ? INT_MAX : price < INT_MIN ? INT_MIN : static_cast<int64_t>(price);
    const int result = saturateToInt(clamped);
    // No term is negative, so only a negative base can lead to the 100.
    return result < 0 ? 100 : result;
}

// This order is the stored format: fromInts must list the same fields in the same order, or saved
// items load with their values swapped.
void ModifierItem::toInts(int* out) const {
    const int v[STORED_INTS] = {row,     body,      strength,      dexterity,   accuracy,
                                defense, willPower, concentration, mana,        damage,
                                theft,   factor,    kindCopy,      subtypeCopy, qualityCopy};
    for (int i = 0; i < STORED_INTS; ++i) out[i] = v[i];
}

// The copies come back too, so an item saved with its kind bonus does not get it twice.
void ModifierItem::fromInts(const int* in) {
    int* f[STORED_INTS] = {&row,     &body,      &strength,      &dexterity,   &accuracy,
                           &defense, &willPower, &concentration, &mana,        &damage,
                           &theft,   &factor,    &kindCopy,      &subtypeCopy, &qualityCopy};
    for (int i = 0; i < STORED_INTS; ++i) *f[i] = in[i];
}
