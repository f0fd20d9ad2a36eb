/*
 * Checks the server's integer data tables in memory and through their binary files: round trips,
 * rows of another width, both byte orders, damaged or missing files, and refused edits and reads.
 * File images are built as a header of magic, column count and row count, followed by the cells
 * row by row. The tests write such images into the fixture's world folder, load them into the
 * server's tables and compare cells, return values and diagnostic text. A failed load also affects
 * later saves, so the order of load, edit and save matters in the file tests.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "server/world/DataTable.h"
#include "server/world/GameServer.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/WorldFixture.h"

namespace {

// A table file image: every int big-endian (the default file order) or little-endian.
std::string tableImage(const std::vector<int>& ints, bool bigEndian = true) {
    std::string out;
    for (int v : ints) {
        // Unsigned, so that negative cells shift as plain bit patterns.
        uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) {
            // For i = 0 the big-endian shift is 24, so the highest byte goes out first;
            // little-endian starts at shift 0.
            int shift = bigEndian ? 24 - 8 * i : 8 * i;
            out.push_back(static_cast<char>((u >> shift) & 0xFF));
        }
    }
    return out;
}

// The first byte is AB, so the top bit is set and the int is negative. The cast back to uint32_t
// in tableImage restores the same bits.
const int MAGIC = static_cast<int>(DATA_TABLE_MAGIC);

// Cell c holds base + c, so an expected value follows from its column: rowOf(33, 500) ends with
// 532 in column 32.
std::vector<int> rowOf(int columns, int base) {
    std::vector<int> row(columns);
    for (int c = 0; c < columns; ++c) row[c] = base + c;
    return row;
}

class DataTableTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(world.path("table")); }
    WorldFixture world;
    DataTable& tables() { return world.server().dataTables; }
};

TEST_F(DataTableTest, SavedTablesReloadWithTheSameRows) {
    for (int type = 0; type < DATA_TABLE_TYPES; ++type) {
        for (int r = 0; r < 3; ++r) {
            // Each row gets its own base: type 0 row 0 starts at -50, which sends negative cells
            // through the file, and type 2 row 1 starts at 2050.
            std::vector<int> row = rowOf(DataTable::columnCount(type), 1000 * type + 100 * r - 50);
            ASSERT_TRUE(tables().setRow(r, type, row.data(), static_cast<int>(row.size())));
        }
    }
    ASSERT_EQ(tables().saveAll(), 1);

    // Big-endian by default: the magic's first byte is AB, then 13 columns and 3 rows.
    EXPECT_EQ(world.readFile("table/table_0.dat").substr(0, 12), tableImage({MAGIC, 13, 3}));

    DataTable reloaded;  // loads from the live server's base folder
    for (int type = 0; type < DATA_TABLE_TYPES; ++type) {
        // Checked before the cells, since reading a row that is not there would give 0 and a
        // diagnostic for each cell.
        ASSERT_EQ(reloaded.rowCount(type), 3) << "type " << type;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < DataTable::columnCount(type); ++c)
                EXPECT_EQ(reloaded.value(type, r, c), tables().value(type, r, c));
    }
}

TEST_F(DataTableTest, ShortMonsterRowsGetZerosAndSaveWithFullWidth) {
    // One column fewer than the table's 13. Cells are 10 * r + c + 1, so row 1 column 11 holds 22
    // and column 12 has to be filled in.
    std::vector<int> ints = {MAGIC, 12, 2};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 12; ++c) ints.push_back(10 * r + c + 1);
    world.writeFile("table/table_0.dat", tableImage(ints));
    // A wider file keeps its first columns and drops the rest.
    std::vector<int> wide = {MAGIC, 15, 1};
    // The item table has 14 columns, so the last one kept is column 13 with 113, and 114 is
    // dropped.
    for (int c = 0; c < 15; ++c) wide.push_back(c + 100);
    world.writeFile("table/table_3.dat", tableImage(wide));

    // Both files must be in place by now: the rows are expected in the new server's tables without
    // a loadTable call here.
    GameServer& server = world.buildServer();
    DataTable& t = server.dataTables;
    ASSERT_EQ(t.rowCount(MONSTER_TABLE), 2);
    EXPECT_EQ(t.value(MONSTER_TABLE, 1, 11), 22);
    EXPECT_EQ(t.value(MONSTER_TABLE, 0, 12), 0);
    EXPECT_EQ(t.value(MONSTER_TABLE, 1, 12), 0);
    ASSERT_EQ(t.rowCount(ITEM_TABLE), 1);
    EXPECT_EQ(t.value(ITEM_TABLE, 0, 13), 113);

    ASSERT_EQ(t.saveTable(MONSTER_TABLE), 1);
    // 12 header bytes plus two rows of 13 four-byte cells: 116 bytes, although the loaded file had
    // only 12 columns.
    EXPECT_EQ(world.readFile("table/table_0.dat").size(), static_cast<size_t>(12 + 2 * 13 * 4));
}

TEST_F(DataTableTest, NativeOrderFileStillLoads) {
    // Four cells are given, and 36 zero bytes stand for the other nine of the 13 columns; zeros
    // read the same in either byte order.
    world.writeFile("table/table_2.dat", tableImage({MAGIC, 13, 1, 7, 1, 2, 3}, false).append(9 * 4, '\0'));
    EXPECT_TRUE(tables().loadTable(SPELL_TABLE));
    ASSERT_EQ(tables().rowCount(SPELL_TABLE), 1);
    EXPECT_EQ(tables().value(SPELL_TABLE, 0, 0), 7);
    EXPECT_EQ(tables().value(SPELL_TABLE, 0, 3), 3);
}

TEST_F(DataTableTest, OutOfRangeReadsPrintTheirDiagnosticAndGiveZero) {
    std::vector<int> row = rowOf(13, 1);
    for (int r = 0; r < 6; ++r) tables().setRow(r, SPELL_TABLE, row.data(), 13);
    // rowOf left 4 in this cell, so reading 77 below also proves that setCell wrote it.
    tables().setCell(SPELL_TABLE, 5, 3, 77);
    struct Case {
        int type, row, column, value;
        const char* out;
    };
    // The text is compared exactly. A column past the end shares the "Row Col < 0" message with
    // negative indexes, while a row past the end names the current row count, here 6. An unknown
    // type prints its size message twice and is then treated as a table with 0 rows.
    const Case cases[] = {
        {SPELL_TABLE, 5, 3, 77, ""},
        {MONSTER_TABLE, -1, 4, 0, "Row Col < 0 Table Error in Table[0]\n"},
        {SPELL_TABLE, 0, -1, 0, "Row Col < 0 Table Error in Table[2]\n"},
        {SPELL_TABLE, 0, 13, 0, "Row Col < 0 Table Error in Table[2]\n"},
        {SPELL_TABLE, 6, 0, 0, "Row > TableSize[6] Table Error in Table[2]\n"},
        {SPELL_TABLE, 999, 20, 0, "Row Col < 0 Table Error in Table[2]\n"},  // the column is looked at first
        {CHARACTER_TABLE, 0, 0, 0, "Row > TableSize[0] Table Error in Table[1]\n"},
        {7, 0, 0, 0,
         "Error in GetData Table Size\nError in GetData Table Size\n"
         "Row > TableSize[0] Table Error in Table[7]\n"},
    };
    for (const Case& c : cases) {
        DiagCapture diag;
        EXPECT_EQ(DataTableVal(c.type, c.row, c.column), c.value)
            << c.type << "," << c.row << "," << c.column;
        EXPECT_EQ(diag.out(), c.out) << c.type << "," << c.row << "," << c.column;
    }
}

TEST_F(DataTableTest, DamagedOrForeignFilesLeaveTheTableEmpty) {
    struct Case {
        const char* name;
        std::string image;
        const char* diagnostic;  // null: the table stays empty silently
    };
    // The sizes decide most cases. Two rows need 104 bytes, but the truncated image carries 57,
    // and INT_MAX rows of 52 bytes do not fit in 32 bits. Zero columns need a check of their own,
    // because a million rows of no bytes would fit in any file. A file cut after 8 of its 12
    // header bytes is reported, while an empty one is passed over silently.
    const Case cases[] = {
        {"wrong magic", tableImage({0x12345678, 13, 1}) + std::string(52, '\1'), nullptr},
        {"empty file", "", nullptr},
        {"huge row count", tableImage({MAGIC, 13, INT_MAX}) + std::string(52, '\1'), "cannot hold"},
        {"zero columns", tableImage({MAGIC, 0, 1000000}), "has 0 columns"},
        {"too many columns", tableImage({MAGIC, 5000, 1}), "has 5000 columns"},
        {"negative rows", tableImage({MAGIC, 13, -3}), "cannot hold"},
        {"truncated row", tableImage({MAGIC, 13, 2}) + std::string(13 * 4 + 5, '\1'), "cannot hold"},
        {"cut header", tableImage({MAGIC, 13}), "ends inside its header"},
    };
    for (const Case& c : cases) {
        std::vector<int> row = rowOf(13, 1);
        // Gives the table a row first, so that a count of 0 after the load shows that the failure
        // cleared it.
        tables().setRow(0, MONSTER_TABLE, row.data(), 13);
        world.writeFile("table/table_0.dat", c.image);
        DiagCapture diag;
        EXPECT_FALSE(tables().loadTable(MONSTER_TABLE)) << c.name;
        EXPECT_EQ(tables().rowCount(MONSTER_TABLE), 0) << c.name;
        if (c.diagnostic) {
            EXPECT_TRUE(diag.contains(c.diagnostic)) << c.name << ": " << diag.out();
        } else {
            EXPECT_EQ(diag.out(), "") << c.name;
        }
        // The file that would not load is not replaced by the empty table, even after an edit.
        DiagCapture saving;
        tables().setRow(0, MONSTER_TABLE, row.data(), 13);
        EXPECT_EQ(tables().saveTable(MONSTER_TABLE), 0) << c.name;
        EXPECT_TRUE(saving.contains("did not load; the empty table is not saved over it")) << c.name;
        EXPECT_EQ(world.readFile("table/table_0.dat"), c.image) << c.name;
    }
    // Once the file loads again, saving works again.
    world.writeFile("table/table_0.dat", tableImage({MAGIC, 13, 0}));
    // A header with 0 rows is a valid file. A successful load, not the presence of rows, is what
    // lifts the refusal to save.
    EXPECT_TRUE(tables().loadTable(MONSTER_TABLE));
    EXPECT_EQ(tables().saveTable(MONSTER_TABLE), 1);
}

TEST_F(DataTableTest, MissingFileEmptiesAReloadedTable) {
    std::vector<int> row = rowOf(14, 1);
    tables().setRow(0, ITEM_TABLE, row.data(), 14);
    EXPECT_FALSE(tables().loadTable(ITEM_TABLE));
    EXPECT_EQ(tables().rowCount(ITEM_TABLE), 0);
    // Saving the empty table is refused; one built row by row after the miss is saved.
    {
        DiagCapture diag;
        EXPECT_EQ(tables().saveTable(ITEM_TABLE), 0);
        EXPECT_TRUE(diag.contains("did not load"));
        EXPECT_FALSE(std::filesystem::exists(world.path("table/table_3.dat")));
    }
    // Unlike after a damaged file, one new row is enough to allow saving, since there is no file
    // on disk to lose.
    tables().setRow(0, ITEM_TABLE, row.data(), 14);
    EXPECT_EQ(tables().saveTable(ITEM_TABLE), 1);
}

TEST_F(DataTableTest, SetRowAcceptsExistingRowsAndTheNextOneOnly) {
    std::vector<int> row = rowOf(33, 1);
    ASSERT_TRUE(tables().setRow(0, CHARACTER_TABLE, row.data(), 33));
    ASSERT_TRUE(tables().setRow(1, CHARACTER_TABLE, row.data(), 33));
    std::vector<int> other = rowOf(33, 500);
    ASSERT_TRUE(tables().setRow(0, CHARACTER_TABLE, other.data(), 33));
    EXPECT_EQ(tables().value(CHARACTER_TABLE, 0, 32), 532);

    // With two rows stored, index 2 would be the next to append; 3 would leave a gap.
    const int refused[] = {-1, 3, INT_MAX};
    for (int r : refused) {
        DiagCapture diag;
        EXPECT_FALSE(tables().setRow(r, CHARACTER_TABLE, row.data(), 33)) << r;
        EXPECT_TRUE(diag.contains("refused")) << r;
    }
    EXPECT_FALSE(tables().setRow(0, 9, row.data(), 33));
    EXPECT_EQ(tables().rowCount(CHARACTER_TABLE), 2);

    // Fewer values than columns: the rest of the row is 0.
    ASSERT_TRUE(tables().setRow(2, CHARACTER_TABLE, row.data(), 5));
    EXPECT_EQ(tables().value(CHARACTER_TABLE, 2, 4), 5);
    EXPECT_EQ(tables().value(CHARACTER_TABLE, 2, 5), 0);

    // setCell outside the table changes nothing.
    tables().setCell(CHARACTER_TABLE, 3, 0, 9);
    // Row 3 is the next free index, which setRow would append, but setCell never adds a row.
    // Column 33 is one past the last.
    tables().setCell(CHARACTER_TABLE, 0, 33, 9);
    EXPECT_EQ(tables().rowCount(CHARACTER_TABLE), 3);
}

TEST_F(DataTableTest, SaveFailureIsReportedAndKeepsTheOldFile) {
    std::vector<int> row = rowOf(13, 1);
    // The row makes this a real attempt to write, distinct from the refusal to save an empty table
    // whose file did not load.
    tables().setRow(0, MONSTER_TABLE, row.data(), 13);
    // "table" is a plain file, so nothing can be created inside it.
    std::filesystem::remove_all(world.path("table"));
    world.writeFile("table", std::string("not a folder"));
    DiagCapture diag;
    EXPECT_EQ(tables().saveTable(MONSTER_TABLE), 0);
    // One table that cannot be written is enough to turn the result of saveAll to 0.
    EXPECT_EQ(tables().saveAll(), 0);
    EXPECT_TRUE(diag.contains("Error: could not save table/table_0.dat")) << diag.out();
    EXPECT_EQ(world.readFile("table"), "not a folder");
}

}  // namespace
