/*
 * Writes a small playable world into a folder: numeric tables, monster sources, text tables, the
 * server's strings and configuration, and the maps. writeSampleWorld creates the folders and runs
 * the writers one after another; they share a Writer, which keeps the first error while the later
 * steps still run. sampleWorldMap builds a map in memory: walls and trees are laid on fine cells,
 * chosen cells are freed again, and standObjects turns the result into pictures as the last step.
 * The contents come from formulas over indexes and from fixed texts, and names such as those of
 * monsterName, sourceKey and wildName tie tables and maps together, so they have to change
 * together.
 */
#include "tools/worldgen/WorldGen.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "qel/foundation/CompressedFile.h"
#include "qel/foundation/FileIO.h"
#include "qel/foundation/MapNpc.h"
#include "qel/foundation/QEL_String.h"
#include "server/world/DataTable.h"
#include "server/world/ShapeMap.h"
#include "tools/worldgen/StandingObjects.h"

namespace {

const char* const CREATURES[] = {"Rat",   "Bat",    "Goblin", "Wolf",  "Skeleton", "Orc",
                                 "Troll", "Wraith", "Ogre",   "Golem", "Dragon"};
const char* const GRADES[] = {"Small", "Young", "Grey",  "Wild",  "Fierce",
                              "Old",   "Dire",  "Great", "Elder", "Ancient"};
// The 11 creatures times the 10 grades above. monsterName indexes both arrays without a check, so
// a larger count needs more names first.
constexpr int MONSTER_TYPES = 110;
constexpr int SPELLS = 324;
constexpr int ITEM_MODIFIERS = 64;

// Ten types in a row share a creature and differ by grade: type 34 is grade 4 of creature 3,
// "Fierce_Wolf".
std::string monsterName(int t) {
    return std::string(GRADES[t % 10]) + "_" + CREATURES[t / 10];
}

// The key that joins a map's monster source to the records of mon95.dat: "Goblin" gives "gob". The
// first three letters of the creatures must therefore differ from one another; darkWood spells its
// keys out by hand.
std::string sourceKey(int creature) {
    std::string key = std::string(CREATURES[creature]).substr(0, 3);
    for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return key;
}

// The folder for the path helpers while the world is written.
std::string& worldFolder() {
    static std::string folder;
    return folder;
}
const char* worldFolderProvider() {
    return worldFolder().c_str();
}

// What the writing steps share: the target folder, the caller's error text, which may be null, and
// whether everything has worked so far.
struct Writer {
    std::string folder;
    std::string* error;
    bool ok = true;

    bool fail(const std::string& why) {
        // Only the first failure is reported, as later ones often follow from it. The result is
        // false so that a caller can return it directly.
        if (ok && error) *error = why;
        ok = false;
        return false;
    }
    std::string path(const std::string& relative) const { return folder + "/" + relative; }
    void text(const std::string& relative, const std::string& contents) {
        std::ofstream out(path(relative), std::ios::binary | std::ios::trunc);
        out << contents;
        // Buffered text may reach the disk only here, so the stream is tested after closing; a
        // full disk would otherwise go unnoticed.
        out.close();
        if (!out) fail("cannot write " + path(relative));
    }
};

void monstersTable(DataTable& t) {
    for (int m = 0; m < MONSTER_TYPES; m++) {
        // From type 30 on, every third type fills the last two values; the others have 0 there.
        // Type 45 gets 45 and 45 % 40 = 5.
        const bool caster = m >= 30 && m % 3 == 0;
        // The second value multiplies before it divides, so it climbs in whole steps from 1 at
        // type 0 to 8 at type 109; type 54 gives 1 + 378 / 109 = 4.
        const int row[13] = {
            m,         1 + 7 * m / 109, 0,         m % 5,     10 + 6 * m,     4 + m / 2,          5 + m / 2,
            4 + m / 2, 2 + m / 3,       2 + m / 3, 2 + m / 3, caster ? m : 0, caster ? m % 40 : 0};
        t.setRow(m, MONSTER_TABLE, row, 13);
    }
}

void characterTable(DataTable& t) {
    enum Kind { FIGHTER, MAGE, ELF, MENTOR };
    // Body, Strength, Dexterity, Defense, Accuracy, Concentration, Will Power, Mana, ninth value.
    const int stats[4][9] = {
        {30, 14, 10, 12, 60, 6, 8, 5, 10},
        {18, 7, 9, 7, 40, 15, 14, 25, 10},
        {22, 9, 15, 9, 65, 10, 10, 15, 10},
        {20, 8, 10, 8, 45, 14, 15, 20, 10},
    };
    // In the order of the class names in subtable 0 of writeServerStrings: four fighters, three
    // mages, the elf, the mentor and one more fighter. Moving an entry here means moving its name
    // there.
    const Kind kinds[10] = {FIGHTER, FIGHTER, FIGHTER, FIGHTER, MAGE, MAGE, MAGE, ELF, MENTOR, FIGHTER};
    for (int c = 0; c < 10; c++) {
        const Kind k = kinds[c];
        int row[33] = {};
        for (int i = 0; i < 9; i++) row[i] = stats[k][i];
        // Ten values that double each time, from 100 up to 51200.
        for (int b = 0; b < 10; b++) row[9 + b] = 100 << b;
        row[19] = k == MAGE ? 3 : 1;
        row[20] = k == MAGE ? 40 : 10;
        row[21] = k == MAGE ? 2 : 5;
        // Gains per stat point: 2 for the stats the class is built on.
        for (int i = 0; i < 8; i++) row[22 + i] = 1;
        // Stat i has its gain in row[22 + i], so a fighter gains 2 in Body, Strength and Defense,
        // a mage in Concentration, Will Power and Mana, an elf in Dexterity and Accuracy, and a
        // mentor in Will Power and Mana. The ninth value has no gain.
        if (k == FIGHTER) row[22] = row[23] = row[25] = 2;
        if (k == MAGE) row[27] = row[28] = row[29] = 2;
        if (k == ELF) row[24] = row[26] = 2;
        if (k == MENTOR) row[28] = row[29] = 2;
        row[31] = 1;
        row[32] = 100;
        t.setRow(c, CHARACTER_TABLE, row, 33);
    }
}

void spellsTable(DataTable& t) {
    for (int s = 0; s < SPELLS; s++) {
        // Healing is damage with its sign turned: both bounds go in as negatives. Spell 17 heals,
        // as 17 % 13 = 4, with lo = 2 + 4 = 6 and hi = 6 + 8 = 14 stored as -6 and -14.
        const bool heals = s % 13 == 4;
        const int lo = 2 + s / 4, hi = 6 + s / 2;
        // The first value, s % 5, picks the element in the order Fire, Air, Earth, Power, Base
        // that the spell names and descriptions use; the third, 1 + s / 8, is the level the
        // descriptions state.
        const int row[13] = {s % 5,
                             0,
                             1 + s / 8,
                             8 + s % 5,
                             s % 7 == 0 ? 2 : 0,
                             10 + s / 10,
                             50 + s % 50,
                             10 + s / 20,
                             s % 40,
                             0,
                             heals ? -lo : lo,
                             heals ? -hi : hi,
                             0};
        t.setRow(s, SPELL_TABLE, row, 13);
    }
}

void itemsTable(DataTable& t) {
    // Eight modifiers make a tier, and within a tier each raises a different value. Modifier 19 is
    // in tier 2 at place 3: row[0] = 3, row[4] = 5 + 10 = 15 and row[13] = 150. The first of a
    // tier also fills row[11].
    for (int r = 0; r < ITEM_MODIFIERS; r++) {
        int row[14] = {};
        row[0] = 1 + r / 8;
        row[1 + r % 8] = 5 + 5 * (r / 8);
        if (r % 8 == 0) row[11] = 1 + r / 8;
        row[13] = 100 + 25 * (r / 8);
        t.setRow(r, ITEM_TABLE, row, 14);
    }
}

void writeNumericTables(Writer& w) {
    worldFolder() = w.folder;
    // saveAll takes no folder but goes by the process-wide base path, so that is pointed at the
    // new world for the time of the save. The old provider is put back after a failed save too;
    // nothing between here and there may return early.
    BasePathProvider previous = setBasePathProvider(worldFolderProvider);
    DataTable tables(DataTable::DEFER_LOAD);
    monstersTable(tables);
    characterTable(tables);
    spellsTable(tables);
    itemsTable(tables);
    if (!tables.saveAll()) w.fail("cannot write the numeric tables under " + w.path("table"));
    setBasePathProvider(previous);
}

void writeMonsterSources(Writer& w) {
    FILE* f = std::fopen(w.path("table/mon95.dat").c_str(), "wb");
    if (!f) {
        w.fail("cannot write " + w.path("table/mon95.dat"));
        return;
    }
    const int creatures = MONSTER_TYPES / 10;
    // 331 for the 330 records that follow.
    bool ok = writeFileInt(creatures * 30 + 1, f) == 1;  // the count is one more than the records
    for (int c = 0; c < creatures && ok; c++) {
        for (int e = 1; e <= 30 && ok; e++) {
            // Thirty records share ten grades, three to a grade: e = 1 to 3 give grade 0, e = 7
            // gives 2, and e = 28 to 30 give 9.
            const int grade = std::min(9, (e - 1) / 3);
            // The source table names monsters as the names table reads them: blanks, not underscores.
            std::string name = monsterName(c * 10 + grade);
            std::replace(name.begin(), name.end(), '_', ' ');
            // The chain stops at the first write that fails, and ok then ends both loops. The
            // order of the writes is the record's layout in the file, so a field cannot be moved
            // alone.
            ok = QEL_String(sourceKey(c).c_str()).write(f) && writeFileInt(e, f) && writeFileInt(e, f) &&
                 QEL_String(name.c_str()).write(f) && writeFileInt(1 + e / 10, f) &&
                 QEL_String("none").write(f) && writeFileInt(0, f) && QEL_String("none").write(f) &&
                 writeFileInt(0, f) && writeFileInt(5, f);
        }
    }
    // fclose stands first in the condition so that the file is closed after a failed write as
    // well.
    if (std::fclose(f) != 0 || !ok) w.fail("cannot write " + w.path("table/mon95.dat"));
}

void writeTextTables(Writer& w) {
    std::string names;
    // The file counts from 1 while the types count from 0: type 0 is written as "1 Small_Rat".
    for (int m = 0; m < MONSTER_TYPES; m++) names += std::to_string(m + 1) + " " + monsterName(m) + "\n";
    w.text("table/monsters.txt", names);

    w.text(
        "table/skills.txt",
        "SKILL#1\nSNAME Sword Mastery\nMAJOR_TYPE PSKILL\nMINOR_TYPE ATTACK\nSUB_TYPE TOHIT\nCLASS1 1\n"
        "CLASS2 1\nCLASS3 1\nLEVEL 1\nSPELL_TYPE 999\nMONSTER_TYPE 999\nWEAPON_TYPE 0\nWEAPON_CLASS 0\n"
        "SKILL_MULT 2\nSTART_TEXT\nBetter aim with edged weapons.\nEND_TEXT\n"
        "SKILL#2\nSNAME Fire Focus\nMAJOR_TYPE MSKILL\nMINOR_TYPE POWER\nSUB_TYPE DAMAGE\nCLASS4 1\nLEVEL 1\n"
        "SPELL_TYPE 0\nMONSTER_TYPE 999\nWEAPON_TYPE 999\nWEAPON_CLASS 999\nSKILL_MULT 2\nSTART_TEXT\n"
        "Fire spells burn hotter.\nEND_TEXT\n"
        "SKILL#3\nSNAME Woodcraft\nMAJOR_TYPE PSKILL\nMINOR_TYPE DEFENSE\nSUB_TYPE TOHIT\nCLASS7 1\nLEVEL 1\n"
        "SPELL_TYPE 999\nMONSTER_TYPE 999\nWEAPON_TYPE 2\nWEAPON_CLASS 0\nSKILL_MULT 2\nSTART_TEXT\n"
        "Elves shoot true among the trees.\nEND_TEXT\n");
    // The quest holds together by names: its map and persons must be spelled as in startMap and
    // darkWood, where Mira stands and the quest item's cell is marked.
    w.text("table/specialQuests.txt",
           "QUEST#1\nITEM_NAME Lost Lantern\nREQ_ITEM_NAME None\nITEM_GRAPHIC 41\nMAP_NAME DarkWood\n"
           "TAKER_NAME Mira\nGIVER_NAME Mira\nLVL_REWARD 1\nMIN_LEVEL 1\nREWARD 1000\n"
           "CLUE1 The lantern was lost in the DarkWood.\nCLUE2 Look in the far corner of the wood.\n"
           "CLUE3 Beware the wolves.\nSTART_TEXT\nMy lantern went missing in the DarkWood.\n"
           "Bring it back to me.\nEND_TEXT\nSUCCESS_START_TEXT\nYou found my lantern!\nSUCCESS_END_TEXT\n");
    w.text("table/uniqueItems.txt",
           "ITEM# 1\nITEM_NAME Wolfbane\nGRAPHIC#  0\nSTR_MOD 3\nDEX_MOD 2\nDAMAGE_MOD 4\nEND\n\n"
           "ITEM# 2\nITEM_NAME Ring of the Wood\nGRAPHIC#  16\nWIL_MOD 2\nCON_MOD 2\nMANA_MOD 5\nEND\n\n");
    w.text("table/NpcText.txt",
           "TEXT# 1\nSTART_TEXT\nWelcome to the town. The DarkWood lies to the east.\nEND_TEXT\n"
           "TEXT# 2\nSTART_TEXT\nThe wolves of the wood grow bolder\nevery night.\nEND_TEXT\n");
    w.text("table/Riddles.txt",
           "RIDDLE# 1\nRIDDLE_ANSWER a candle\nSTART_TEXT\nThe taller I am the younger I am.\nEND_TEXT\n"
           "RIDDLE# 2\nRIDDLE_ANSWER an echo\nSTART_TEXT\nI speak without a mouth\nand hear without ears.\n"
           "END_TEXT\n");
    std::string spells;
    const char* const elements[] = {"fire", "air", "earth", "power", "base"};
    // Describes the first 20 spells only. Spell 17 becomes "A spell of earth, level 3.", which
    // agrees with its row in the spells table.
    for (int s = 0; s < 20; s++)
        spells += "DESCRIPTION# " + std::to_string(s) + "\nSTART_TEXT\nA spell of " + elements[s % 5] +
                  ", level " + std::to_string(1 + s / 8) + ".\nEND_TEXT\n";
    w.text("table/SpellDsc.txt", spells);
}

// One string subtable: a header "index size" and entries 1..size, each number in the five
// characters before its text.
std::string subtable(int index, const std::vector<std::string>& entries) {
    std::string t = std::to_string(index) + " " + std::to_string(entries.size()) + "\n";
    for (size_t e = 0; e < entries.size(); e++) {
        char number[8];
        // Left-justified and padded to five characters, so the text starts in the same column
        // whether the number is 7 or 324.
        std::snprintf(number, sizeof number, "%-5d", static_cast<int>(e + 1));
        t += number + entries[e] + "\n";
    }
    // The -1 line closes the subtable.
    return t + "-1\n";
}

std::vector<std::string> numbered(const char* stem, int count) {
    std::vector<std::string> v;
    for (int i = 0; i < count; i++) v.push_back(stem + std::to_string(i));
    return v;
}

// The server's string table (the console's names and column titles) and the configuration
// file that names it.
void writeServerStrings(Writer& w) {
    std::vector<std::string> monsters, spells, items;
    for (int m = 0; m < MONSTER_TYPES; m++) monsters.push_back(monsterName(m));
    const char* const elements[] = {"Fire", "Air", "Earth", "Power", "Base"};
    for (int s = 0; s < SPELLS; s++)
        spells.push_back(std::string(elements[s % 5]) + " Spell " + std::to_string(s));
    for (int r = 0; r < ITEM_MODIFIERS; r++) items.push_back("Modifier " + std::to_string(r));
    const std::vector<std::string> weapons[5] = {
        {"Dagger", "Short Sword", "Long Sword", "Broad Sword", "Bastard Sword", "Scimitar", "Sabre", "Rapier",
         "Claymore", "Katana", "Great Sword"},
        {"Club", "Mace", "Hammer", "Flail", "Morning Star"},
        {"Sling", "Short Bow", "Long Bow", "Composite Bow", "Light Crossbow", "Heavy Crossbow", "Elven Bow"},
        {"Javelin", "Spear", "Trident", "Pike", "Lance", "Halberd", "Glaive"},
        {"Hand Axe", "Battle Axe", "War Axe", "Great Axe"}};
    std::string t = "39\n";
    // The position in this list is the row number in the character table.
    t += subtable(0, {"Knight", "Paladin", "Reaver", "Unused", "Fire Mage", "Earth Mage", "Air Mage", "Elf",
                      "Mentor", "Mrem"});
    t += subtable(3, numbered("Char ", 33));
    t += subtable(7, monsters);
    t += subtable(8, numbered("Mon ", 13));
    t += subtable(10, {"Fire", "Air", "Earth", "Power", "Base"});
    t += subtable(11, spells);
    t += subtable(12, numbered("Spell ", 13));
    t += subtable(33, numbered("Item ", 15));
    t += subtable(34, items);
    // The five lists take the indexes 35 to 39. Their lengths differ, and subtable writes each
    // list's own count into its header.
    for (int g = 0; g < 5; g++) t += subtable(35 + g, weapons[g]);
    w.text("support/serverStrings.txt", t + "-1 0\n");
    w.text("support/orrserver.cfg", "useWindow Yes\nstringTable support\\serverStrings.txt\n");
}

// Ground on every cell: table 0, one of eight grass shapes.
void ground(ShapeMap& map) {
    const int w = map.getWidth();
    // In terms of column and row this is (7x + 3y) % 8, so neighbours side by side or one above
    // the other never share a shape. Cell (5, 2) gets 41 % 8 = 1.
    for (int i = 0; i < map.getCellCount(); i++) map.cell(i).setLayer(0, 0, (i % w * 7 + i / w * 3) % 8);
}

// Walls and trees block their cells; while the map is laid out, the cell's object layer says
// which of the two stands there, until standObjects puts them up.
void wall(ShapeMap& map, int x, int y) {
    ShapeMapCell& c = map.cell(x + y * map.getWidth());
    c.setLayer(1, standing_objects::WALL_TABLE, 0);
    // The walk value 0 is what standObjects looks for; the table set above only tells it which
    // kind of picture to take.
    c.setWalkable(0);
}

void tree(ShapeMap& map, int x, int y) {
    ShapeMapCell& c = map.cell(x + y * map.getWidth());
    c.setLayer(1, standing_objects::TREE_TABLE, 0);
    c.setWalkable(0);
}

// A cell that must stay free (a link, a monster source, a marker): whatever was put there
// goes, its ground and marker stay.
void keepFree(ShapeMap& map, int cell) {
    // The array element of a fine cell may also hold the marker of some half-grid cell, because
    // both grids number the same array; that is why the marker is carried over. The walk value and
    // the object layer return to those of a new cell. Call this before standObjects, which would
    // otherwise have counted the cell as blocked already.
    ShapeMapCell& c = map.cell(cell);
    ShapeMapCell free;
    free.setLayer(0, c.getTable(0), c.getShape(0));
    free.setMarker(c.getMarker());
    c = free;
}

// Every coarse cell with blocked fine cells gets the wall or tree picture that blocks just those
// cells (a wall when one of them is a wall), so that the client's walk grid, which the pictures'
// footprints make, is the server's; the object layer is left for items.
void standObjects(ShapeMap& map) {
    using namespace standing_objects;
    // The coarse grid has half the width and half the height, and its cells are numbered on their
    // own from the start of the same array: a map of 100 by 100 uses the first 2500 elements for
    // its 50 by 50 coarse cells.
    const int w = map.getWidth(), h = map.getHeight(), coarseW = w / 2;
    auto at = [&](int x, int y) -> const ShapeMapCell* {
        // Null beyond the edge, so places of a border cell that fall off the map add no bit.
        return x >= 0 && y >= 0 && x < w && y < h ? &map.cell(x + y * w) : nullptr;
    };
    for (int y = 0; y < h / 2; y++)
        for (int x = 0; x < coarseW; x++) {
            // Odd coarse rows are shifted right by one fine cell: coarse cell (45, 25) has its
            // centre at (91, 50).
            const int fx = 2 * x + (y & 1), fy = 2 * y;
            int picture = 0;
            bool walled = false;
            for (int p = 0; p < PLACES; p++) {
                const ShapeMapCell* c = at(fx + PLACE[p].dx, fy + PLACE[p].dy);
                if (!c || c->getWalk() != 0) continue;
                // Bit p stands for PLACE[p]. With the centre and the lower-right edge blocked,
                // bits 0 and 3 are set and the picture is 1 + 8 = 9.
                picture |= 1 << p;
                walled |= c->getTable(1) == WALL_TABLE;
            }
            // Stored under the coarse cell's own number, not at the fine centre. A coarse cell
            // with nothing blocked keeps its upper layer as it was.
            if (picture) map.cell(x + y * coarseW).setLayer(2, walled ? WALL_TABLE : TREE_TABLE, picture);
        }
    // A second pass, because coarse cells share fine cells: the right corner of one is the left
    // corner of the next. Clearing the layer during the first pass would make a shared wall look
    // like a tree to the later cell.
    for (int i = 0; i < map.getCellCount(); i++) {
        ShapeMapCell& c = map.cell(i);
        if (c.getTable(1) == WALL_TABLE || c.getTable(1) == TREE_TABLE)
            c.setLayer(1, ShapeMapCell::NO_TABLE, ShapeMapCell::NO_SHAPE);
    }
}

void border(ShapeMap& map) {
    const int w = map.getWidth(), h = map.getHeight();
    // One column at each side but two rows at the top and bottom; the loops that plant trees start
    // and end just inside this frame.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (x == 0 || x == w - 1 || y < 2 || y >= h - 2) wall(map, x, y);
}

// Gives a number on the half grid, not a fine cell: on a map 100 wide, (45, 25) is 25 * 50 + 45 =
// 1295. Links, monster sources and markers are stored under such numbers, while keepFree needs
// them passed through halfGridToCell first.
int halfGridIndex(const ShapeMap& map, int hx, int hy) {
    return hy * (map.getWidth() / 2) + hx;
}

// destLink must be the name of a link on destMap, so a way in both directions takes a pair:
// "ToDarkWood" on StartMap names "ToTown" on DarkWood, and the other way round.
void addLink(ShapeMap& map, int hx, int hy, const char* name, const char* destMap, const char* destLink) {
    auto* link = new RegionMapLink;
    link->setCell(halfGridIndex(map, hx, hy));
    link->setString(RegionMapLink::NAME, name);
    link->setString(RegionMapLink::DEST_MAP, destMap);
    link->setString(RegionMapLink::DEST_LINK, destLink);
    map.replaceLink(link);
}

void mark(ShapeMap& map, int hx, int hy, int marker) {
    map.cell(halfGridIndex(map, hx, hy)).setMarker(marker);
}

std::unique_ptr<ShapeMap> startMap(bool wilds) {
    auto map = std::make_unique<ShapeMap>(100 * 100, 100, 1);
    ground(*map);
    border(*map);
    // The town wall, with a gate in each side.
    for (int x = 10; x <= 45; x++)
        for (int y : {30, 70})
            if (x < 26 || x > 29) wall(*map, x, y);
    // The west and east walls leave y = 48 to 53 open, the same rows as the clear road below.
    for (int y = 30; y <= 70; y++)
        for (int x : {10, 45})
            if (y < 48 || y > 53) wall(*map, x, y);
    // Two houses inside.
    for (int x = 30; x <= 38; x++) wall(*map, x, 36), wall(*map, x, 42);
    for (int y = 36; y <= 42; y++) wall(*map, 30, y);
    for (int y = 58; y <= 64; y++) wall(*map, 14, y);
    // Trees outside the town, and a clear road from the east gate to the link.
    for (int y = 2; y < 98; y++)
        for (int x = 1; x < 99; x++) {
            // Reaches one cell beyond the wall on each side, so no tree touches it from outside.
            const bool inTown = x >= 9 && x <= 46 && y >= 29 && y <= 71;
            const bool road = x > 46 && y >= 48 && y <= 53;
            // A fixed pattern in place of random draws: (60, 20) gets a tree, as 780 + 140 = 920 =
            // 40 * 23. Stopping at x = 88 keeps the strip around the link at (91, 50) open.
            if (!inTown && !road && (x * 13 + y * 7) % 23 == 0 && x < 88) tree(*map, x, y);
        }
    // The last two numbers are half-grid coordinates; on these even rows the fine cell is simply
    // twice each of them.
    map->addNpc(new MapNpc("Tobin", 18, 3, 14, 26));  // weapon merchant on cell (28, 52)
    // Mira gives the lantern quest (role 5000 + its place in the quest file) and takes the
    // lantern back at her door (a quest taker of her name).
    map->addNpc(new MapNpc("Mira", 5000, 5, 12, 20));  // quest giver on cell (24, 40)
    // NPCs stand on even coarse rows: there the server's cell of an NPC, (2x, 2y), is the
    // centre of its coarse cell, where the client shows it.
    map->addNpc(new MapNpc("Mira", 1, 5, 13, 22));     // quest taker on cell (26, 44)
    map->addNpc(new MapNpc("Guard", 9999, 7, 8, 28));  // the town is peaceful; cell (16, 56)
    mark(*map, 40, 10, ShapeMapCell::MARK_RANDOM_TREASURE);
    addLink(*map, 45, 25, "ToDarkWood", "DarkWood", "ToTown");  // cell (91, 50)
    // A hero on the lantern quest goes the same way, and the lantern is laid out for her there.
    RegionMapLink* toWood = map->findLinkByName("ToDarkWood");
    toWood->setInt(0, 1);
    toWood->setString(RegionMapLink::QUEST_DEST_MAP, "DarkWood");
    toWood->setString(RegionMapLink::QUEST_DEST_LINK, "ToTown");
    if (wilds) {
        // Added only when there are wilds, since without them the destination map would not exist.
        // Both ends of the ring come back to this one link.
        addLink(*map, 20, 48, "ToWild01", wildName(1).c_str(), "Back");  // cell (40, 96)
        keepFree(*map, map->halfGridToCell(halfGridIndex(*map, 20, 48)));
    }
    // Must stay the last step on the cells: the pictures are worked out from the walk values as
    // they are now, and a wall or tree changed later would leave client and server disagreeing.
    standObjects(*map);
    return map;
}

std::unique_ptr<ShapeMap> darkWood() {
    auto map = std::make_unique<ShapeMap>(80 * 120, 80, 2);
    ground(*map);
    border(*map);
    // Trees start at x = 9, which leaves the western strip with the link at (4, 60) open. (10, 4)
    // gets one, as 110 + 20 = 130 = 10 * 13.
    for (int y = 2; y < 118; y++)
        for (int x = 1; x < 79; x++)
            if ((x * 11 + y * 5) % 13 == 0 && x > 8) tree(*map, x, y);
    // The keys must be ones that sourceKey makes, or no record of mon95.dat carries them.
    map->setMonsterSource(halfGridIndex(*map, 10, 10), "rat", 1);
    map->setMonsterSource(halfGridIndex(*map, 25, 30), "gob", 3);
    map->setMonsterSource(halfGridIndex(*map, 30, 50), "wol", 5);
    mark(*map, 35, 55, ShapeMapCell::MARK_QUEST_ITEM);
    mark(*map, 20, 40, 1);
    addLink(*map, 2, 30, "ToTown", "StartMap", "ToDarkWood");  // cell (4, 60)
    // The cells of markers, sources and links stay walkable.
    for (int n : {halfGridIndex(*map, 10, 10), halfGridIndex(*map, 25, 30), halfGridIndex(*map, 30, 50),
                  halfGridIndex(*map, 35, 55), halfGridIndex(*map, 20, 40), halfGridIndex(*map, 2, 30)})
        keepFree(*map, map->halfGridToCell(n));
    standObjects(*map);
    return map;
}

// One map of the ring of wilds: forest with a monster source of each of three creatures, its
// level growing along the ring, the link "Back" in the west and "On" in the east.
std::unique_ptr<ShapeMap> wild(int index, int wilds) {
    auto map = std::make_unique<ShapeMap>(80 * 80, 80, 2);
    ground(*map);
    border(*map);
    // Adding index shifts the pattern from one wild to the next. Trees stay within x = 9 to 70,
    // clear of the links at (4, 40) and (74, 40).
    for (int y = 2; y < 78; y++)
        for (int x = 1; x < 79; x++)
            if ((x * 11 + y * 5 + index) % 17 == 0 && x > 8 && x < 71) tree(*map, x, y);
    // Four maps to a level: wilds 1 to 4 have level 1, wild 5 has 2, and wild 97, the last
    // possible, has 25.
    const int level = 1 + (index - 1) / 4;
    const int sources[3][2] = {{12, 12}, {20, 28}, {28, 14}};
    // Three neighbouring creatures out of the first four, so no map has the same one twice: wild 5
    // gets "bat", "gob" and "wol".
    for (int s = 0; s < 3; s++)
        map->setMonsterSource(halfGridIndex(*map, sources[s][0], sources[s][1]),
                              sourceKey((index + s) % 4).c_str(), level);
    // The first wild leads back to the town and the last leads on to it, which closes the ring; a
    // single wild has both links going to "ToWild01". The text of a temporary wildName lasts until
    // the call has ended, long enough for addLink to set its strings from it.
    addLink(*map, 2, 20, "Back", index == 1 ? "StartMap" : wildName(index - 1).c_str(),
            index == 1 ? "ToWild01" : "On");
    addLink(*map, 37, 20, "On", index == wilds ? "StartMap" : wildName(index + 1).c_str(),
            index == wilds ? "ToWild01" : "Back");
    for (int n : {halfGridIndex(*map, 12, 12), halfGridIndex(*map, 20, 28), halfGridIndex(*map, 28, 14),
                  halfGridIndex(*map, 2, 20), halfGridIndex(*map, 37, 20)})
        keepFree(*map, map->halfGridToCell(n));
    standObjects(*map);
    return map;
}

void writeMap(Writer& w, const ShapeMap& map, const char* name) {
    // The object that write() returns is owned here and is freed when the function ends, also
    // after a failure.
    std::unique_ptr<CompressedFile> file(map.write());
    if (file->compressAndFlush(w.path(std::string("maps/") + name).c_str()) != 0)
        w.fail(std::string("cannot write map ") + name);
}

}  // namespace

// At least two digits, so 1 gives "Wild01". Links, file names and the lookup in sampleWorldMap use
// this spelling.
std::string wildName(int index) {
    char name[16];
    std::snprintf(name, sizeof name, "Wild%02d", index);
    return name;
}

bool writeSampleWorld(const std::string& folder, std::string* error, int maps) {
    // StartMap and DarkWood are in every world, so 2 means no wilds and 3 to 99 give 1 to 97 of
    // them. Other counts are refused before anything is written.
    if (maps != 2 && (maps < 3 || maps > 99)) {
        if (error) *error = "the map count must be 2 or 3..99";
        return false;
    }
    Writer w{folder, error};
    std::error_code ec;
    std::filesystem::create_directories(folder + "/table", ec);
    std::filesystem::create_directories(folder + "/maps", ec);
    std::filesystem::create_directories(folder + "/support", ec);
    if (ec) return w.fail("cannot create " + folder + ": " + ec.message());
    writeNumericTables(w);
    writeMonsterSources(w);
    writeTextTables(w);
    writeServerStrings(w);
    writeMap(w, *sampleWorldMap("StartMap", maps), "StartMap");
    // The map count goes along with each name because the last wild must know that it closes the
    // ring; with 5 maps that is Wild03.
    for (int i = 1; i <= maps - 2; i++) writeMap(w, *sampleWorldMap(wildName(i), maps), wildName(i).c_str());
    writeMap(w, *sampleWorldMap("DarkWood", maps), "DarkWood");
    // False when a step failed, even though the steps after it ran and may have left their files.
    return w.ok;
}

std::unique_ptr<ShapeMap> sampleWorldMap(const std::string& name, int maps) {
    const int wilds = maps - 2;
    if (name == "DarkWood") return darkWood();
    // Only wilds that this map count includes are found: with 5 maps, "Wild04" falls through to
    // the null result, as does an unknown name.
    for (int i = 1; i <= wilds; i++)
        if (name == wildName(i)) return wild(i, wilds);
    if (name != "StartMap") return nullptr;
    return startMap(wilds > 0);
}
