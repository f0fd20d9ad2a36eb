// The four numeric game tables (Monsters, Character, Spells, Items): integers that most game
// rules read, kept in memory, loaded from "table/table_%d.dat" and saved back on request.
// No lock: the world thread reads them, and a reload or save while the world runs is handed to
// the world thread. A reload builds the new table aside and puts it in place in one step, so a
// table is never seen half-read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum DataTableType { MONSTER_TABLE = 0, CHARACTER_TABLE = 1, SPELL_TABLE = 2, ITEM_TABLE = 3 };

constexpr int DATA_TABLE_TYPES = 4;
constexpr uint32_t DATA_TABLE_MAGIC = 0xABCDABCD;
// Far above any table of the game; a count beyond it marks a damaged file.
constexpr int DATA_TABLE_MAX_COLUMNS = 1024;

class DataTable {
public:
    enum DeferLoad { DEFER_LOAD };

    // Empty tables, then loadAll.
    DataTable();
    // Empty tables; the owner loads them once the base folder is known.
    explicit DataTable(DeferLoad);

    // Character, Items, Monsters, Spells, in this order.
    void loadAll();
    // Replaces the table by its file's contents; a missing file or a wrong magic leaves it
    // empty silently, a damaged file leaves it empty with a diagnostic. True when the file
    // gave a table.
    bool loadTable(int type);
    // Types 0..3 in order; 1 when every table was saved, else 0.
    int saveAll();
    // Writes the table to its file, replacing the old file only once the new one is complete;
    // 1 on success, 0 (with a diagnostic) when the file could not be written. A table whose last
    // load failed is refused (0 and a diagnostic): while its file is there but unreadable, and
    // while its file is missing and nothing was added to the empty table.
    int saveTable(int type);

    // The fixed column count of the type, 0 for another type.
    static int columnCount(int type);
    // Rows of the table; "Error in GetData Table Size\n" and 0 for another type.
    int rowCount(int type) const;
    // One cell; out-of-range reads print their diagnostic and give 0.
    int value(int type, int row, int column) const;

    // Stores the value inside the table; anything outside changes nothing.
    void setCell(int type, int row, int column, int value);
    // Replaces row `row` with the first columnCount values (missing ones are 0), or appends it
    // when row is one past the end. A negative row, a row further out or an unknown type
    // changes nothing and gives false.
    bool setRow(int row, int type, const int* values, int count);

    // "table/table_%d.dat" for the type, relative to the base folder.
    static std::string fileName(int type);

private:
    struct Table {
        int rows = 0;
        std::vector<int> cells;  // rows x columnCount, row 0 first
    };
    static bool validType(int type) { return type >= 0 && type < DATA_TABLE_TYPES; }

    enum class LoadFailure { None, Missing, Unreadable };

    Table tables_[DATA_TABLE_TYPES];
    LoadFailure loadFailed_[DATA_TABLE_TYPES] = {};
};

// A cell of the live server's tables (GameServer::instance()); 0 and a diagnostic when out of
// range or when no server is live.
int DataTableVal(int type, int row, int column);
