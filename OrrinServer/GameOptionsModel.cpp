/*
 * Translates the server options between their stored integers and the texts an operator sees. The
 * LISTS table drives this: push() uses a row's position function to pick an entry, and pull() uses
 * its fromText function to turn the control's text back into the field, so the two have to undo
 * each other for the listed values. Two smaller tables do the same for the number edits and the
 * check boxes. The grids travel separately: whole records go in, single cells come out.
 */
#include "OrrinServer/GameOptionsModel.h"

#include <cstdio>

#include "OrrinServer/GridControl.h"
#include "platform/files/PathLayer.h"
#include "platform/ui/OperatorUi.h"

using namespace options_ids;

namespace {

// Both ends are included: numbers(0, 100, 5) gives 21 entries, "0" to "100". The step has to be
// positive, or the loop does not advance towards its end.
std::vector<std::string> numbers(int from, int to, int step = 1, const char* format = "%d") {
    std::vector<std::string> out;
    char buf[32];
    for (int v = from; v <= to; v += step) {
        std::snprintf(buf, sizeof buf, format, v);
        out.emplace_back(buf);
    }
    return out;
}

// The position in a list that starts at 1 and counts by 1: value 3 is at position 2. A value of 0
// gives -1, which push() shows as no selection.
int minusOne(int v) {
    return v - 1;
}
int number(const std::string& t) {
    return leadingNumber(t);
}
// Any text but an exact "Yes" counts as no, the empty text of a list without a selection included.
int yesNo(const std::string& t) {
    return t == "Yes" ? 1 : 0;
}

// Each row pairs a control with a field and two conversions. Where the division drops a remainder,
// a visit to the page rounds the field: a buy-back of 37 selects position 7, "35", and is stored
// as 35 on leaving. A change to a row's entries needs both of its functions changed to match.
const std::vector<OptionsList> LISTS = {
    {START_X, "Start Map X Location", numbers(1, 200), &OptionsFields::startX, minusOne, number},
    {START_Y, "Start Map Y Location", numbers(1, 200), &OptionsFields::startY, minusOne, number},
    {WORLD_LEVEL, "World Level", numbers(1, 3), &OptionsFields::worldLevel, minusOne, number},
    {MIN_LEVEL, "Min Level Allowed", numbers(1, 500), &OptionsFields::minLevel, minusOne, number},
    {MAX_LEVEL, "Max Level Allowed", numbers(1, 500), &OptionsFields::maxLevel, minusOne, number},
    {BUY_BACK_MAX, "Buy Back Item Max %", numbers(0, 100, 5), &OptionsFields::buyBackMaxPercent,
     [](int v) { return v / 5; }, number},
    {BUY_BACK_MIN, "Buy Back Item Min %", numbers(0, 100, 5), &OptionsFields::buyBackMinPercent,
     [](int v) { return v / 5; }, number},
    {PLAYER_KILLERS,
     "Allow Player Killers",
     {"No", "Yes"},
     &OptionsFields::playerKilling,
     [](int v) { return v != 0 ? 1 : 0; },
     yesNo},
    {HERO_ATTACK_TIME,
     "Hero Starting AtkTime",
     {"1/2 Sec", "1 Sec", "1 1/2 Sec", "2 Sec"},
     &OptionsFields::heroAttackTime,
     [](int v) { return v / 500 - 1; },
     [](const std::string& t) {
         return t == "1/2 Sec" ? 500 : t == "1 Sec" ? 1000 : t == "1 1/2 Sec" ? 1500 : 2000;
     }},
    {HERO_SPEED,
     "Hero Starting Speed",
     {"Slow", "Med", "Fast"},
     &OptionsFields::heroSpeed,
     [](int v) { return v == 350   ? 0
                        : v == 200 ? 1
                                   : 2; },
     [](const std::string& t) { return t == "Slow"  ? 350
                                       : t == "Med" ? 200
                                                    : 100; }},
    {HERO_BP_REGEN, "Hero BP Regen Secs", numbers(1, 15), &OptionsFields::bpRegenSeconds, minusOne, number},
    {HERO_MANA_REGEN, "Hero Mana Regen Secs", numbers(1, 15), &OptionsFields::manaRegenSeconds, minusOne,
     number},
    {MONSTER_MOVE1, "Monster Move Time#1", numbers(1, 15), &OptionsFields::monsterMoveTime1, minusOne,
     number},
    {MONSTER_MOVE2, "Monster Move Time#2", numbers(1, 15), &OptionsFields::monsterMoveTime2, minusOne,
     number},
    {MONSTER_MULTIPLIER, "# Monsters Multiplyer ", numbers(1, 5), &OptionsFields::monsterMultiplier,
     [](int v) { return v / 100 - 1; }, [](const std::string& t) { return leadingNumber(t) * 100; }},
    {MONSTER_HEAL,
     "Monters use Healing Spells",
     {"No", "Yes"},
     &OptionsFields::monstersHeal,
     [](int v) { return v; },
     yesNo},
    {PANIC_LEVEL, "Panic Button Penalty Level", numbers(1, 100), &OptionsFields::panicPenaltyLevel, minusOne,
     number},
    // The clean-up list shows minutes; the field counts units of 5 minutes.
    {CLEANUP, "Map Clean Up Time", numbers(5, 60, 5, "%d Min"), &OptionsFields::cleanupPeriod, minusOne,
     [](const std::string& t) { return leadingNumber(t) / 5; }},
};

// Pairs a control with the field it edits through a member pointer, so push() and pull() walk the
// same table and a new edit needs just one new row.
struct IntEdit {
    int id;
    int OptionsFields::*field;
};
const IntEdit INT_EDITS[] = {{JOIN_REWARD, &OptionsFields::joinFamilyReward},
                             {LEAVE_COST, &OptionsFields::leaveFamilyCost},
                             {DROP_MIN_LEVEL, &OptionsFields::killedDropSetting}};
// Check boxes store 1 or 0; a nonzero field shows as ticked and comes back as 1.
const IntEdit CHECKS[] = {{DROP_ALL, &OptionsFields::dropAllWhenKilled},
                          {DROP_RANDOM, &OptionsFields::dropRandomWhenKilled},
                          {SAVE_KILLED, &OptionsFields::saveWhenKilled},
                          {SAVE_DISCONNECT, &OptionsFields::saveOnDisconnect}};

}  // namespace

const std::vector<OptionsList>& GameOptionsModel::lists() {
    return LISTS;
}

void GameOptionsModel::fillLists(PageControls& c) {
    for (const OptionsList& l : LISTS) c.entries[l.controlId] = l.entries;
}

void GameOptionsModel::push(const OptionsFields& f, PageControls& c) {
    for (const OptionsList& l : LISTS) {
        const int pos = l.position(f.*(l.field));
        // The position functions do no range check of their own, so a position outside the entries
        // is turned into -1, no selection, here.
        c.choose(l.controlId, pos >= 0 && pos < static_cast<int>(l.entries.size()) ? pos : -1);
    }
    c.text[MAPS_LABEL] = "Maps Directory [" + f.baseDirText + "]";
    c.text[MAPS_DIR] = f.mapsDir;
    c.text[START_MAP] = f.startMap;
    for (const IntEdit& e : INT_EDITS) c.text[e.id] = std::to_string(f.*(e.field));
    for (const IntEdit& e : CHECKS) c.checked[e.id] = f.*(e.field) ? 1 : 0;
}

void GameOptionsModel::pull(const PageControls& c, OptionsFields& f) {
    f.startMap = c.textOf(START_MAP);
    f.mapsDir = c.textOf(MAPS_DIR);
    // Lists are read by their text and not by their position, so the entry texts are part of the
    // conversion: renaming "Slow" in the table alone would make it store 100.
    for (const OptionsList& l : LISTS) f.*(l.field) = l.fromText(c.textOf(l.controlId));
    for (const IntEdit& e : INT_EDITS) f.*(e.field) = leadingNumber(c.textOf(e.id));
    for (const IntEdit& e : CHECKS) f.*(e.field) = c.checkOf(e.id) ? 1 : 0;
}

void GameOptionsModel::fillTreasureGrid(GridControl& grid, const std::array<int, TREASURE_ROWS>& values) {
    // Built at the first call and shared by both treasure grids, which differ just in their
    // values.
    static const GridLayout layout = namesAndNumbers("Treasure Name", {"% Chance"});
    setUpGrid(grid, layout);
    for (int r = 0; r < TREASURE_ROWS; ++r) {
        GridRecord rec(layout.columns);
        // Fields have to be added in column order, since GridRecord places each one straight after
        // the last.
        rec.text(TREASURE_ROW_NAMES[r]).integer(values[static_cast<size_t>(r)]);
        grid.setCursor(r, -2);
        grid.setRowData(rec.data());
    }
}

// Expects both grids to have been filled by fillTreasureGrid(), with the chance in column 1 and
// the rows in the order of the arrays.
void GameOptionsModel::readTreasureGrids(GridControl& game, GridControl& monster, OptionsFields& f) {
    // Both edits are ended before the first read, so a chance still being typed in either grid is
    // counted.
    game.finishEditing(2);
    monster.finishEditing(2);
    for (int r = 0; r < TREASURE_ROWS; ++r) {
        game.setCursor(1, r);
        monster.setCursor(1, r);
        game.getCellValue(0, &f.gameTreasure[static_cast<size_t>(r)]);
        monster.getCellValue(0, &f.monsterTreasure[static_cast<size_t>(r)]);
    }
}

// Both arrays need at least count elements; names[r] labels rows[r]. The three numbers follow the
// order of the column titles.
void GameOptionsModel::fillArmorGrid(GridControl& grid, const ItemRequirement* rows, const char* const* names,
                                     int count) {
    static const GridLayout layout = namesAndNumbers("Item Class", {"Min Str", "Min Dex", "Def Bonus"});
    setUpGrid(grid, layout);
    for (int r = 0; r < count; ++r) {
        GridRecord rec(layout.columns);
        rec.text(names[r]).integer(rows[r].minStrength).integer(rows[r].minDexterity).integer(rows[r].third);
        grid.setCursor(r, -2);
        grid.setRowData(rec.data());
    }
}

// Joins with backslashes and checks nothing: "srv", "maps" and "a.map" give "srv\maps\a.map". The
// result is still unresolved; checkStartMap() passes it through resolvePath().
std::string GameOptionsModel::startMapName(const std::string& base, const std::string& mapsDir,
                                           const std::string& startMap) {
    return base + "\\" + mapsDir + "\\" + startMap;
}

// Tests that the file can be opened, not that its contents are a map. The box shows the joined
// name before path resolution, which is the form the operator entered.
bool GameOptionsModel::checkStartMap(const std::string& base, const std::string& mapsDir,
                                     const std::string& startMap) {
    const std::string name = startMapName(base, mapsDir, startMap);
    if (FILE* f = std::fopen(resolvePath(name).c_str(), "rb")) {
        std::fclose(f);
        return true;
    }
    operatorUi().messageBox(name + " StartMap Name or Directory could Not Be Found", "StartMap Name Error",
                            BoxButtons::Ok);
    return false;
}
