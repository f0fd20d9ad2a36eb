#include "OrrinServer/TablesPage.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "OrrinServer/GridControl.h"
#include "OrrinServer/TableFiles.h"
#include "platform/log/Diag.h"
#include "platform/ui/GuiPoster.h"
#include "platform/ui/OperatorUi.h"
#include "server/world/ConsoleServices.h"
#include "server/world/DataTable.h"
#include "server/world/GameServer.h"

namespace {

using namespace tables_ids;

constexpr int DESCRIPTION_LINE_LIMIT = 256;

struct Field {
    TableField field;
    int tableColumn;
    int length;
};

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

void putText(std::vector<uint8_t>& rec, size_t at, int length, const std::string& text) {
    std::memcpy(rec.data() + at, text.data(), std::min(text.size(), static_cast<size_t>(length)));
}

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
                putText(rec, c.offset, c.length,
                        name(ELEMENT_SUBTABLE, table.value(layout.type, row, c.tableColumn) + 1));
                break;
            case TableField::Description:
                if (row >= 0 && static_cast<size_t>(row) < descriptions.size())
                    putText(rec, c.offset, c.length, descriptions[row]);
                break;
        }
    }
    return rec;
}

void applyCellEdit(const TableLayout& layout, int row, int gridColumn, const std::string& text, int number,
                   DataTable& table, std::vector<std::string>& descriptions) {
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
    for (const std::string& d : descriptions) lines.push_back(singleLine(d));
    return replaceTableFile(name, formatNumberedTexts("DESCRIPTION#", 1, lines));
}

TablesPageModel::TablesPageModel(GameServer& world, GuiPoster& poster, TableNameSource names,
                                 std::function<int(int subtable)> entryCount)
    : world_(world), poster_(poster), names_(std::move(names)), entryCount_(std::move(entryCount)) {}

void TablesPageModel::readDescriptions() {
    descriptions_.clear();
    int headers = 0;
    SpellDescriptionsFile::read(descriptionFile, descriptions_, headers);
}

void TablesPageModel::firstPaint(GridControl& grid) {
    if (painted_) return;
    painted_ = true;
    readDescriptions();
    showTable(MONSTER_TABLE, grid);
}

void TablesPageModel::showTable(int type, GridControl& grid) {
    const TableLayout* l = tableLayout(type);
    if (!l) return;
    auto name = [this](int subtable, int entry) {
        return names_ ? names_(subtable, entry) : std::string("nothing");
    };
    auto count = [this](int subtable) { return entryCount_ ? entryCount_(subtable) : 0; };
    if (gridFilled_) grid.clearGrid();
    grid.setGridStyle(0x50B100F4);
    grid.setGridOptions(0x0033013E);
    grid.setGridMetric(4);
    int columns = count(l->titleSubtable) - (type == ITEM_TABLE ? 1 : 0);
    grid.setColumnCount(std::max(columns, static_cast<int>(l->columns.size())));
    for (size_t i = 0; i < l->columns.size(); ++i) {
        const TableColumn& c = l->columns[i];
        const int col = static_cast<int>(i);
        std::string title;
        if (c.field == TableField::Name) {
            title = l->nameTitle;
        } else if (c.field == TableField::Description) {
            title = "Description";
        } else {
            title = name(l->titleSubtable, col);
        }
        const bool text = c.field != TableField::Integer;
        grid.setColumnKind(col, text ? GRID_KIND_TEXT : GRID_KIND_INTEGER);
        if (text) grid.setColumnLength(col, c.length);
        grid.setColumnWidth(col, c.field == TableField::Name          ? NAME_WIDTH
                                 : c.field == TableField::Description ? DESCRIPTION_WIDTH
                                                                      : l->valueWidth);
        grid.setColumnTitle(col, title.c_str());
        grid.setColumnHeading(col, title.c_str());
        if (c.field == TableField::Name) grid.setColumnOption(col, NAME_OPTION);
    }
    if (type == SPELL_TABLE) readDescriptions();
    const int rows = count(l->rowSubtable) - 1;
    std::vector<std::vector<uint8_t>> records;
    onTables([&] {
        for (int r = 0; r < rows; ++r)
            records.push_back(packTableRow(*l, r, names_, world_.dataTables, descriptions_));
    });
    for (size_t r = 0; r < records.size(); ++r) {
        grid.setCursor(static_cast<int>(r), -2);
        grid.setRowData(records[r].data());
    }
    shown_ = type;
    gridFilled_ = true;
}

void TablesPageModel::cellEdited(GridControl& grid) {
    const TableLayout* l = tableLayout(shown_);
    if (!l) return;
    const int row = static_cast<int>(grid.getCurrentRow());
    const int col = static_cast<int>(grid.getCurrentColumn() & 0xFFFF);
    grid.finishEditing(2);
    if (col <= 0 || col >= static_cast<int>(l->columns.size())) return;
    std::string text;
    int number = -99;
    if (l->columns[col].field == TableField::Integer) {
        grid.getCellValue(1, &number);
    } else {
        char buf[DESCRIPTION_LENGTH + 1] = {};
        grid.getCellValue(1, buf);
        text = buf;
    }
    onTables([&] { applyCellEdit(*l, row, col, text, number, world_.dataTables, descriptions_); });
}

bool TablesPageModel::onTables(const std::function<void()>& fn) {
    if (!(worldRunning && worldRunning())) {
        fn();
        return true;
    }
    // The world thread reads the same tables: touch them only there, while this thread waits.
    if (runOnWorldThread(fn, WORLD_TIMEOUT_MS)) return true;
    diagOut("The world did not answer: the tables were not read or changed\n");
    return false;
}

void TablesPageModel::save() {
    if (!SpellDescriptionsFile::write(descriptionFile, descriptions_)) showSaveError();
    if (worldRunning && worldRunning()) {
        world_.requestTableSave(
            [this](std::vector<int> unsaved) { poster_.post([this, unsaved] { saveDone(unsaved); }); });
    } else {
        saveDone(world_.saveAllTables());
    }
}

void TablesPageModel::saveDone(const std::vector<int>& unsaved) {
    if (unsaved.empty()) {
        operatorUi().messageBox("Tables Have Been Saved", "Saving Tables", BoxButtons::Ok);
        return;
    }
    std::string text = "These tables were not saved:";
    for (int type : unsaved) text += "\n" + DataTable::fileName(type);
    operatorUi().messageBox(text, "Saving Tables", BoxButtons::Ok, BoxIcon::Warning);
}

void TablesPageModel::reload() {
    if (worldRunning && worldRunning()) {
        world_.requestTableReload([this](bool all) { poster_.post([this, all] { reloadDone(all); }); });
    } else {
        reloadDone(world_.reloadAllTables());
    }
}

void TablesPageModel::reloadDone(bool allLoaded) {
    if (allLoaded)
        operatorUi().messageBox("Tables Have Been Reloaded", "Reload Tables", BoxButtons::Ok);
    else
        operatorUi().messageBox("A table file could not be read: the tables were not changed.",
                                "Reload Tables", BoxButtons::Ok, BoxIcon::Warning);
}
