/*
 * Describes four data tables as fixed-size byte records, packs their rows into such records and
 * puts edits from a grid back into the table. makeLayout works out each column's offset once, and
 * both packTableRow and applyCellEdit follow the resulting column list, so a grid column and a
 * record field share one index. Numbers and elements live in the DataTable, descriptions in a
 * separate list of strings indexed by row, and names come from the name source and cannot be
 * edited.
 */
#include "OrrinServer/TablesPage.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "OrrinServer/TableFiles.h"
#include "server/world/DataTable.h"

namespace {

using namespace tables_ids;

constexpr int DESCRIPTION_LINE_LIMIT = 256;

struct Field {
    TableField field;
    int tableColumn;
    int length;
};

// Puts the name in front as column 0 and gives each field its offset. Integers start at a multiple
// of 4, while texts follow directly: a 5-byte element at offset 52 ends at 57, and the next
// integer goes to (57 + 3) / 4 * 4 = 60. The record size is rounded up in the same way.
TableLayout makeLayout(int type, const char* nameTitle, int rowSubtable, int titleSubtable, int valueWidth,
                       std::vector<Field> values) {
    TableLayout l{type, nameTitle, rowSubtable, titleSubtable, valueWidth, {}, 0};
    values.insert(values.begin(), Field{TableField::Name, -1, NAME_LENGTH});
    size_t at = 0;
    for (const Field& f : values) {
        if (f.field == TableField::Integer) at = (at + 3) / 4 * 4;
        l.columns.push_back({f.field, f.tableColumn, f.length, at});
        at += f.field == TableField::Integer ? 4 : static_cast<size_t>(f.length);
    }
    l.recordSize = (at + 3) / 4 * 4;
    return l;
}

std::vector<Field> integers(int first, int last) {
    std::vector<Field> v;
    for (int c = first; c <= last; ++c) v.push_back({TableField::Integer, c, 0});
    return v;
}

std::vector<Field> joined(std::vector<std::vector<Field>> parts) {
    std::vector<Field> v;
    for (auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

const std::vector<TableLayout>& layouts() {
    // Built on the first call and kept until the program ends, so the pointers that tableLayout
    // hands out stay valid.
    static const std::vector<TableLayout> all = {
        makeLayout(MONSTER_TABLE, "Monster Name", 7, 8, 40,
                   joined({integers(0, 2), {{TableField::Element, 3, 5}}, integers(4, 12)})),
        makeLayout(CHARACTER_TABLE, "Char Class", 0, 3, 45, integers(0, 32)),
        makeLayout(SPELL_TABLE, "Spell Name", 11, 12, 40,
                   joined({{{TableField::Element, 0, 6}},
                           integers(1, 11),
                           {{TableField::Description, -1, DESCRIPTION_LENGTH}}})),
        makeLayout(ITEM_TABLE, "Item Name", 34, 33, 40, integers(0, 13)),
    };
    return all;
}

// Text longer than the field is cut at length bytes. Shorter text leaves the rest of the field as
// it was, which is zero in a fresh record.
void putText(std::vector<uint8_t>& rec, size_t at, int length, const std::string& text) {
    std::memcpy(rec.data() + at, text.data(), std::min(text.size(), static_cast<size_t>(length)));
}

// Stores the lowest byte first, whatever the byte order of the machine: 258 becomes 2, 1, 0, 0.
// The unsigned copy makes the shifts well defined for negative values, so -2 becomes FE FF FF FF.
void putInt(std::vector<uint8_t>& rec, size_t at, int value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) rec[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

const TableLayout* tableLayout(int type) {
    for (const TableLayout& l : layouts())
        if (l.type == type) return &l;
    return nullptr;
}

// The position in NAMES is the value, compared without regard to case: "earth" gives 2. Any other
// text gives 1, the value of Air.
int elementValue(const std::string& text) {
    static const char* const NAMES[] = {"Fire", "Air", "Earth", "Power", "Base"};
    for (int v = 0; v < 5; ++v)
        if (strcasecmp(text.c_str(), NAMES[v]) == 0) return v;
    return 1;
}

std::vector<uint8_t> packTableRow(const TableLayout& layout, int row, const TableNameSource& names,
                                  const DataTable& table, const std::vector<std::string>& descriptions) {
    auto name = [&names](int subtable, int entry) {
        return names ? names(subtable, entry) : std::string("nothing");
    };
    std::vector<uint8_t> rec(layout.recordSize, 0);
    for (const TableColumn& c : layout.columns) {
        switch (c.field) {
            case TableField::Name:
                putText(rec, c.offset, c.length, name(layout.rowSubtable, row + 1));
                break;
            case TableField::Integer:
                putInt(rec, c.offset, table.value(layout.type, row, c.tableColumn));
                break;
            case TableField::Element:
                // Table values count from 0 and string entries from 1, hence the + 1.
                putText(rec, c.offset, c.length,
                        name(ELEMENT_SUBTABLE, table.value(layout.type, row, c.tableColumn) + 1));
                break;
            case TableField::Description:
                // A row without a description keeps the zeros of the fresh record.
                if (row >= 0 && static_cast<size_t>(row) < descriptions.size())
                    putText(rec, c.offset, c.length, descriptions[row]);
                break;
        }
    }
    return rec;
}

void applyCellEdit(const TableLayout& layout, int row, int gridColumn, const std::string& text, int number,
                   DataTable& table, std::vector<std::string>& descriptions) {
    // Grid column 0 is the name, so it is turned away here together with columns past the layout
    // and negative rows.
    if (gridColumn <= 0 || gridColumn >= static_cast<int>(layout.columns.size()) || row < 0) return;
    const TableColumn& c = layout.columns[gridColumn];
    switch (c.field) {
        case TableField::Name:
            break;
        case TableField::Integer:
            table.setCell(layout.type, row, c.tableColumn, number);
            break;
        case TableField::Element:
            table.setCell(layout.type, row, c.tableColumn, elementValue(text));
            break;
        // The list can grow by one entry at a time: with 3 descriptions, an edit in row 3 appends
        // a fourth, and one in row 5 is ignored because it would leave a gap.
        case TableField::Description:
            // A single line on disk, as the world reads only the first.
            if (static_cast<size_t>(row) < descriptions.size())
                descriptions[row] = singleLine(text);
            else if (static_cast<size_t>(row) == descriptions.size())
                descriptions.push_back(singleLine(text));
            break;
    }
}

bool SpellDescriptionsFile::read(const std::string& name, std::vector<std::string>& out, int& headers) {
    return readNumberedTexts(name, "DESCRIPTION#", DESCRIPTION_LINE_LIMIT, DESCRIPTION_LINE_LIMIT, out,
                             headers);
}

bool SpellDescriptionsFile::write(const std::string& name, const std::vector<std::string>& descriptions) {
    std::vector<std::string> lines;
    // Line breaks are taken out here as well, so each description fills exactly one line of its
    // block.
    for (const std::string& d : descriptions) lines.push_back(singleLine(d));
    return replaceTableFile(name, formatNumberedTexts("DESCRIPTION#", 1, lines));
}
