// The item tables that "Start Server" may overwrite: the two treasure distributions and the
// armour and shield requirement tables. They are settings of the server state (GameServer
// holds one), so every server starts from the defaults and a test resets them by building a
// new server or assigning TreasureSettings(). The weapon requirement tables never change; they
// live here beside the others so that every requirement lookup goes through one checked place.
#pragma once

#include <vector>

#include "server/heroes/items/ItemTypes.h"

struct ItemRequirement {
    int minStrength;
    int minDexterity;
    int third;  // maximum extra damage for weapons, a defence value for armour and shields
};

constexpr int ARMOR_REQUIREMENT_ROWS = 7;
constexpr int SHIELD_REQUIREMENT_ROWS = 4;
// The console's distribution settings: entries 0..16, 18 and 20, in that order.
constexpr int CONSOLE_DISTRIBUTION_VALUES = 19;

struct TreasureSettings {
    int mapDistribution[TREASURE_KINDS] = {7, 2, 3, 1, 2, 6, 2, 3, 3, 3, 3, 1, 5, 1, 50, 1, 2, 0, 2, 0, 0};
    int monsterDistribution[TREASURE_KINDS] = {10, 10, 5, 2,  10, 3,  5, 2,  2, 2, 5,
                                               2,  10, 4, 15, 5,  10, 0, 10, 0, 0};
    ItemRequirement armor[ARMOR_REQUIREMENT_ROWS] = {{0, 0, 1},   {10, 0, 5},  {20, 0, 10}, {30, 0, 15},
                                                     {40, 0, 20}, {60, 0, 25}, {80, 0, 30}};
    ItemRequirement shield[SHIELD_REQUIREMENT_ROWS] = {{5, 5, 5}, {10, 10, 10}, {20, 15, 15}, {40, 20, 20}};

    // Replaces entries 0..16, 18 and 20 of a distribution with the console's 19 values; quest
    // items (17) and keys (19) stay at 0. Fewer values than 19 change nothing.
    static void applyConsoleDistribution(int* distribution, const std::vector<int>& values);

    // The requirement row of an item of kind 0..6 and that subtype; null for other kinds and
    // for a subtype the kind's table has no row for.
    const ItemRequirement* requirement(int kind, int subtype) const;
};

// The live server's settings, or the defaults when no server is built.
const TreasureSettings& treasureSettings();
