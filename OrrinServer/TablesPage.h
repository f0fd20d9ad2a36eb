// The Tables page's pieces without the toolkit: the layout of each of the four game tables in
// the grid (which grid column shows which table column, and how), the packed row record handed
// to the grid, the element names, what an edited cell changes, and the spell description file
// "table\SpellDsc.txt" that the page edits beside the tables.
//
// Row record: the columns in order; a text column is a character array of its length (cut and
// zero-padded, no terminator when full), an integer column a 4-byte little-endian int at the
// next multiple of 4. Monsters 108 bytes, Spells 356, Items 108, Character 184.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class DataTable;

namespace tables_ids {
constexpr int GRID = 1051, MONSTERS = 1052, SPELLS = 1053, ITEMS = 1038, CHARACTER = 1056, SAVE = 1055,
              RELOAD = 1054;
constexpr int NAME_LENGTH = 50, NAME_WIDTH = 60, NAME_OPTION = 8;
constexpr int DESCRIPTION_LENGTH = 256, DESCRIPTION_WIDTH = 300;
constexpr int ELEMENT_SUBTABLE = 10;
}  // namespace tables_ids

enum class TableField { Name, Integer, Element, Description };

struct TableColumn {
    TableField field;
    int tableColumn;  // -1 for the name and the description
    int length;       // text columns
    size_t offset;    // in the row record
};

struct TableLayout {
    int type;
    const char* nameTitle;
    int rowSubtable;
    int titleSubtable;
    int valueWidth;
    std::vector<TableColumn> columns;  // grid column order, the name first
    size_t recordSize;
};

// The layout of MONSTER_TABLE, CHARACTER_TABLE, SPELL_TABLE or ITEM_TABLE; null for another type.
const TableLayout* tableLayout(int type);

// Typed element names, case-blind: Fire 0, Air 1, Earth 2, Power 3, Base 4; anything else 1.
int elementValue(const std::string& text);

// Entry of a string subtable; "nothing" where the table has none.
using TableNameSource = std::function<std::string(int subtable, int entry)>;

// Row r's record: its name, the table's values, element names and (Spells) its description.
std::vector<uint8_t> packTableRow(const TableLayout& layout, int row, const TableNameSource& names,
                                  const DataTable& table, const std::vector<std::string>& descriptions);

// An edited cell: an element name or an integer goes into the table (a row the table does not
// have changes nothing), a description into the list (one past its end appends; further out
// changes nothing); the name column changes nothing.
void applyCellEdit(const TableLayout& layout, int row, int gridColumn, const std::string& text, int number,
                   DataTable& table, std::vector<std::string>& descriptions);

struct SpellDescriptionsFile {
    static constexpr const char* NAME = "table\\SpellDsc.txt";
    static bool read(const std::string& name, std::vector<std::string>& out, int& headers);
    // One line per description, numbered from 1.
    static bool write(const std::string& name, const std::vector<std::string>& descriptions);
};
