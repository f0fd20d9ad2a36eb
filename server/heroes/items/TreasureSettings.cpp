/*
 * Answers what strength, dexterity and third value an item subtype demands, and overwrites a
 * treasure distribution with console values. Weapon rows are constants here, while armour and
 * shield rows come from the settings object, so those two follow whatever the server currently
 * holds. Callers get that object from treasureSettings and then ask it for a row, which may be
 * null.
 */
#include "server/heroes/items/TreasureSettings.h"

#include "server/world/GameServer.h"

namespace {

const ItemRequirement EDGED[] = {{10, 10, 2},  {20, 15, 4},  {15, 10, 3}, {20, 15, 4},
                                 {30, 20, 6},  {25, 20, 5},  {10, 10, 2}, {40, 30, 8},
                                 {50, 30, 10}, {60, 40, 12}, {0, 5, 0}};
const ItemRequirement BLUNT[] = {{30, 20, 6}, {30, 25, 5}, {5, 0, 1}, {20, 20, 4}, {5, 10, 1}};
const ItemRequirement MISSILE[] = {{5, 10, 1},  {20, 15, 4}, {40, 20, 8}, {50, 30, 10},
                                   {10, 10, 2}, {30, 15, 6}, {0, 5, 0}};
const ItemRequirement SPEAR_ROWS[] = {{20, 20, 4}, {50, 25, 10}, {30, 20, 6}, {35, 20, 7},
                                      {40, 25, 8}, {50, 30, 10}, {50, 40, 10}};
const ItemRequirement AXE_ROWS[] = {{10, 10, 2}, {20, 15, 4}, {40, 25, 8}, {50, 50, 10}};

// N is deduced from the array, so the bound follows the table when rows are added. EDGED has 11
// rows: subtype 10 gives {0, 5, 0}, subtype 11 gives null.
template <int N>
const ItemRequirement* rowOf(const ItemRequirement (&rows)[N], int subtype) {
    return subtype >= 0 && subtype < N ? &rows[subtype] : nullptr;
}

}  // namespace

void TreasureSettings::applyConsoleDistribution(int* distribution, const std::vector<int>& values) {
    // Checked before the first write, so a short list never leaves a distribution half replaced.
    // Values past the 19th are ignored.
    if (static_cast<int>(values.size()) < CONSOLE_DISTRIBUTION_VALUES) return;
    for (int i = 0; i <= T_NO_CLASS; ++i) distribution[i] = values[i];
    // The console list skips the two kinds held at 0, so from here on the position in values no
    // longer equals the kind: values[17] lands in entry 18.
    distribution[T_HERB] = values[17];
    distribution[T_NO_TREASURE] = values[18];
    distribution[T_QUEST_ITEM] = 0;
    distribution[T_KEY] = 0;
}

const ItemRequirement* TreasureSettings::requirement(int kind, int subtype) const {
    switch (kind) {
        case T_EDGED:
            return rowOf(EDGED, subtype);
        case T_BLUNT:
            return rowOf(BLUNT, subtype);
        case T_MISSILE:
            return rowOf(MISSILE, subtype);
        case T_SPEAR:
            return rowOf(SPEAR_ROWS, subtype);
        case T_AXE:
            return rowOf(AXE_ROWS, subtype);
        case T_ARMOR:
            return rowOf(armor, subtype);
        case T_SHIELD:
            return rowOf(shield, subtype);
        default:
            return nullptr;
    }
}

const TreasureSettings& treasureSettings() {
    // Shared fallback, built on the first call, so the function can return a reference even
    // without a server.
    static const TreasureSettings defaults;
    GameServer* gs = GameServer::instance();
    return gs ? gs->treasure : defaults;
}
