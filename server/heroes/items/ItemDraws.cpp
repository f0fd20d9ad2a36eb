/*
 * Turns treasure classes and item kinds into random qualities, subtypes and gold amounts. The
 * weighted choices all end in one cumulative draw over a constant table, where the position of a
 * weight is the result. Gold instead picks a row of ranges and then an amount within it.
 */
#include "server/heroes/items/ItemDraws.h"

#include <cstdint>

#include "qel/foundation/Random.h"
#include "server/heroes/items/ItemTypes.h"
#include "server/heroes/items/ModifierItem.h"
#include "server/world/GameServer.h"

const int QUALITY_WEIGHTS[9] = {40, 50, 40, 30, 20, 10, 10, 10, 10};

namespace {

// Weights are relative and need not add up to 100: the spear weights sum to 95. A new entry also
// needs a matching subtype row where the item class is defined.
const int EDGED_WEIGHTS[] = {15, 5, 5, 15, 10, 18, 5, 5, 5, 2, 15};
const int BLUNT_WEIGHTS[] = {25, 15, 25, 10, 25};
const int MISSILE_WEIGHTS[] = {10, 20, 10, 5, 25, 10, 20};
const int SPEAR_WEIGHTS[] = {20, 15, 15, 15, 10, 10, 10};
const int AXE_WEIGHTS[] = {30, 35, 25, 10};
const int SHIELD_WEIGHTS[] = {30, 35, 15, 5};
const int ARMOR_WEIGHTS[] = {40, 40, 30, 15, 10, 5, 1};

struct GoldRange {
    int low, high;
};
const GoldRange GOLD_RANGES[10] = {{1, 15},    {11, 25},   {25, 50},   {41, 65},    {51, 100},
                                   {101, 150}, {130, 200}, {175, 500}, {500, 1000}, {1000, 2000}};

template <int N>
int drawFrom(const int (&weights)[N]) {
    return drawWeighted(weights, N);
}

}  // namespace

// With the blunt weights (sum 100), r = 24 gives index 0, r = 25 gives 1 and r = 100 falls through
// to 4. A count of 0 would return -1.
int drawWeighted(const int* weights, int count) {
    int64_t sum = 0;
    for (int i = 0; i < count; ++i) sum += weights[i];
    const int r = QEL_Random::range(0, saturateToInt(sum));
    int64_t running = 0;
    for (int i = 0; i < count; ++i) {
        running += weights[i];
        if (running > r) return i;
    }
    return count - 1;
}

// Classes other than 2 and 3 therefore never reach a quality above 4.
int qualityDrawCount(int treasureClass) {
    return treasureClass == 2 ? 8 : treasureClass == 3 ? 9 : 5;
}

int drawQuality(int treasureClass) {
    return drawWeighted(QUALITY_WEIGHTS, qualityDrawCount(treasureClass));
}

int drawSubtype(int kind) {
    switch (kind) {
        case T_EDGED:
            return drawFrom(EDGED_WEIGHTS);
        case T_BLUNT:
            return drawFrom(BLUNT_WEIGHTS);
        case T_MISSILE:
            return drawFrom(MISSILE_WEIGHTS);
        case T_SPEAR:
            return drawFrom(SPEAR_WEIGHTS);
        case T_AXE:
            return drawFrom(AXE_WEIGHTS);
        case T_SHIELD:
            return drawFrom(SHIELD_WEIGHTS);
        // Armour also ends here with 0; its draw needs the treasure class and has its own
        // function.
        default:
            return 0;
    }
}

int drawArmorSubtype(int treasureClass) {
    if (treasureClass < 1 || treasureClass > 3) return 0;
    // Class 3 uses all seven weights, so a higher class must not get past the check above.
    return drawWeighted(ARMOR_WEIGHTS, 4 + treasureClass);
}

// Classes 0 and 1 give 1 to 150 pieces, class 2 gives 41 to 1000 and any other class 51 to 2000.
int drawGoldAmount(int treasureClass) {
    int index;
    if (treasureClass == 0 || treasureClass == 1) {
        index = QEL_Random::range(0, 5);
    } else if (treasureClass == 2) {
        index = QEL_Random::range(3, 8);
    } else {
        index = QEL_Random::range(4, 9);
    }
    // An override may answer outside the asked range; the table is never read outside.
    if (index < 0 || index > 9) index = 0;
    return QEL_Random::range(GOLD_RANGES[index].low, GOLD_RANGES[index].high);
}

int itemTableRows() {
    GameServer* gs = GameServer::instance();
    return gs ? gs->dataTables.rowCount(ITEM_TABLE) : 0;
}
