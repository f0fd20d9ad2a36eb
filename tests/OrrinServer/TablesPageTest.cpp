// The Tables page's grid layout, row records, cell edits and spell description file.
#include <gtest/gtest.h>

#include <cstring>

#include "OrrinServer/TablesPage.h"
#include "server/world/DataTable.h"
#include "server/world/SpellDSC.h"
#include "tests/support/TempBase.h"

namespace {

// Checks how table rows become fixed-size byte records for the grid, how an edited cell finds its
// way back into a DataTable, and how spell descriptions pass through their file. One TableLayout
// serves both directions: packTableRow puts fields at its offsets, and applyCellEdit uses it to
// turn a grid column into a table column. The two helpers decode a record by byte offset, with
// integers stored lowest byte first. Descriptions live outside the DataTable, in a list matched to
// spells by position.
int intAt(const std::vector<uint8_t>& rec, size_t at) {
    return static_cast<int>(rec[at] | rec[at + 1] << 8 | rec[at + 2] << 16 |
                            static_cast<uint32_t>(rec[at + 3]) << 24);
}

// The field length bounds the copy and the first zero byte ends the text; a field without one is
// returned whole.
std::string textAt(const std::vector<uint8_t>& rec, size_t at, size_t length) {
    std::string s(reinterpret_cast<const char*>(rec.data() + at), length);
    return s.substr(0, s.find('\0'));
}

TEST(TablesPage, RecordsUseTheGridsPackedOffsets) {
    struct Case {
        int type;
        size_t size, columns;
        std::vector<std::pair<int, size_t>> offsets;  // grid column, byte offset
    };
    // Integer columns start at multiples of 4, while text may start anywhere, as spell column 1
    // does at 50. The last column closes the record: 104 + 4 = 108 for monsters, and 100 + 256 =
    // 356 for spells, whose last column is the description text.
    for (const Case& k : {Case{MONSTER_TABLE, 108, 14, {{1, 52}, {3, 60}, {4, 64}, {5, 72}, {13, 104}}},
                          Case{SPELL_TABLE, 356, 14, {{1, 50}, {2, 56}, {12, 96}, {13, 100}}},
                          Case{ITEM_TABLE, 108, 15, {{1, 52}, {14, 104}}},
                          Case{CHARACTER_TABLE, 184, 34, {{1, 52}, {33, 180}}}}) {
        const TableLayout* l = tableLayout(k.type);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->recordSize, k.size) << k.type;
        EXPECT_EQ(l->columns.size(), k.columns) << k.type;
        for (auto [col, at] : k.offsets) EXPECT_EQ(l->columns[col].offset, at) << k.type << " column " << col;
    }
    EXPECT_EQ(tableLayout(7), nullptr);
}

TEST(TablesPage, ARowCarriesNamesValuesAndElementNames) {
    DataTable table(DataTable::DEFER_LOAD);
    // Grid column 0 is the name, so column n shows values[n - 1]: column 5, at offset 72, holds
    // 14. The values all differ, so a shifted column shows up, and -5 tests the sign.
    int values[13] = {10, 11, 12, 2, 14, 15, 16, 17, 18, 19, 20, 21, -5};
    ASSERT_TRUE(table.setRow(0, MONSTER_TABLE, values, 13));
    auto names = [](int subtable, int entry) {
        // Value 2 in the element column asks for entry 3, so entries count from 1 while stored
        // values count from 0.
        if (subtable == 10) return std::string(entry == 3 ? "Earth" : "nothing");
        return std::string(60, 'x');  // longer than the name field
    };
    const TableLayout& l = *tableLayout(MONSTER_TABLE);
    std::vector<uint8_t> rec = packTableRow(l, 0, names, table, {});
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec.data()), 50), std::string(50, 'x'));
    // The 60 letters are cut to 50, and the byte after them stays zero.
    EXPECT_EQ(rec[50], 0);
    EXPECT_EQ(intAt(rec, 52), 10);
    EXPECT_EQ(intAt(rec, 60), 12);
    EXPECT_EQ(textAt(rec, 64, 5), "Earth");
    EXPECT_EQ(intAt(rec, 72), 14);
    EXPECT_EQ(intAt(rec, 104), -5);
}

TEST(TablesPage, EditedCellsReachTheirTableColumn) {
    DataTable table(DataTable::DEFER_LOAD);
    int zeros[13] = {};
    ASSERT_TRUE(table.setRow(0, MONSTER_TABLE, zeros, 13));
    // Spells have 12 values for 14 grid columns, because neither the name nor the description is
    // stored in the table.
    ASSERT_TRUE(table.setRow(0, SPELL_TABLE, zeros, 12));
    std::vector<std::string> descriptions = {"old"};
    const TableLayout& monsters = *tableLayout(MONSTER_TABLE);
    const TableLayout& spells = *tableLayout(SPELL_TABLE);

    applyCellEdit(monsters, 0, 5, "", 77, table, descriptions);
    EXPECT_EQ(table.value(MONSTER_TABLE, 0, 4), 77);
    // An element is typed by name, in any letter case, and stored as its number: "earth" gives 2.
    applyCellEdit(monsters, 0, 4, "earth", 0, table, descriptions);
    EXPECT_EQ(table.value(MONSTER_TABLE, 0, 3), 2);
    applyCellEdit(spells, 0, 1, "Water", 0, table, descriptions);
    EXPECT_EQ(table.value(SPELL_TABLE, 0, 0), 1);
    applyCellEdit(spells, 0, 1, "BASE", 0, table, descriptions);
    EXPECT_EQ(table.value(SPELL_TABLE, 0, 0), 4);
    applyCellEdit(spells, 0, 13, "new\nline", 0, table, descriptions);
    EXPECT_EQ(descriptions[0], "newline");
    // A row beyond the list is dropped; the list is not grown to reach it.
    applyCellEdit(spells, 5, 13, "far out", 0, table, descriptions);
    EXPECT_EQ(descriptions.size(), 1u);
    applyCellEdit(spells, 5, 3, "", 9, table, descriptions);  // a row the table lacks
    applyCellEdit(monsters, 0, 0, "renamed", 0, table, descriptions);
}

TEST(TablesPage, SavedDescriptionsAreWhatTheWorldAnswers) {
    TempBase base;
    ASSERT_TRUE(base.makeFolder("table"));
    ASSERT_TRUE(SpellDescriptionsFile::write(SpellDescriptionsFile::NAME, {"Burns", "", "Heals\nwell"}));
    // The empty description keeps its numbered block, so the third text still answers for index 2.
    EXPECT_EQ(base.readText("table/SpellDsc.txt"),
              "DESCRIPTION# 1\nSTART_TEXT\nBurns\nEND_TEXT\nDESCRIPTION# 2\nSTART_TEXT\n\nEND_TEXT\n"
              "DESCRIPTION# 3\nSTART_TEXT\nHealswell\nEND_TEXT\n");
    SpellDSC world;
    ASSERT_TRUE(world.load());
    EXPECT_STREQ(world.getDescription(0).getText(), "Burns ");
    EXPECT_STREQ(world.getDescription(2).getText(), "Healswell ");

    std::vector<std::string> back;
    int headers = 0;
    ASSERT_TRUE(SpellDescriptionsFile::read(SpellDescriptionsFile::NAME, back, headers));
    // Each line end is read as a blank, so even the empty text comes back as " ".
    EXPECT_EQ(back, (std::vector<std::string>{"Burns ", " ", "Healswell "}));
    EXPECT_EQ(headers, 3);

    // A header without a number ends the reading, yet read still reports success.
    ASSERT_TRUE(base.writeFile("table/SpellDsc.txt", "DESCRIPTION#\nSTART_TEXT\nx\nEND_TEXT\n"));
    back.clear();
    ASSERT_TRUE(SpellDescriptionsFile::read(SpellDescriptionsFile::NAME, back, headers));
    EXPECT_TRUE(back.empty());
}

}  // namespace
