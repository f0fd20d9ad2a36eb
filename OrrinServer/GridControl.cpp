/*
 * Holds a grid's columns and its cells as text, and answers the messages that set them up, fill
 * them and read them. A row arrives as one packed record: GridRecord builds the bytes and
 * writeRow() takes them apart by the columns' kinds and lengths, so both have to follow the same
 * sizes and alignment, and the columns have to be set before the first record. The cursor is
 * shared state: a record goes to the row last set, and a read with selector 0 takes the cell last
 * set.
 */
#include "OrrinServer/GridControl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// A text field takes exactly its length, with no extra byte for a terminator; other kinds take a
// 4-byte integer.
size_t GridColumn::recordBytes() const {
    return kind == GRID_KIND_TEXT ? static_cast<size_t>(length) : 4;
}

// Integers start at the next multiple of 4: 70 becomes 72, and 72 stays 72. Text starts wherever
// the field before it ended.
size_t GridColumn::fieldStart(size_t at) const {
    return kind == GRID_KIND_TEXT ? at : (at + 3) / 4 * 4;
}

// For a 70-byte name and three integers the offsets are 0, 72, 76 and 80.
std::vector<size_t> gridRecordOffsets(const std::vector<GridColumn>& columns) {
    std::vector<size_t> offsets;
    size_t at = 0;
    for (const GridColumn& c : columns) {
        at = c.fieldStart(at);
        offsets.push_back(at);
        at += c.recordBytes();
    }
    return offsets;
}

long GridControl::send(unsigned message, long wParam, intptr_t lParam) {
    // Called before the window test, so a message is reported even when it is then answered with
    // GRID_NO_WINDOW.
    heard(message, wParam, lParam);
    if (!hasWindow()) return GRID_NO_WINDOW;
    // Column and row values travel as 16-bit values.
    const int w16 = static_cast<int16_t>(wParam & 0xFFFF);
    auto column = [&]() -> GridColumn* {
        return w16 >= 0 && w16 < static_cast<int>(columns_.size()) ? &columns_[static_cast<size_t>(w16)]
                                                                   : nullptr;
    };
    auto text = [&] { return lParam ? std::string(reinterpret_cast<const char*>(lParam)) : std::string(); };
    switch (message) {
        // Style, options and metric outlive a clear; just the cells, the columns and the cursor
        // are reset.
        case GRID_CLEAR:
            rows_.clear();
            columns_.clear();
            cursorRow_ = cursorColumn_ = 0;
            changed();
            return 0;
        case GRID_SET_STYLE:
            style_ = static_cast<long>(lParam);
            return 0;
        case GRID_SET_OPTIONS:
            options_ = static_cast<long>(lParam);
            return 0;
        case GRID_SET_METRIC:
            metric_ = static_cast<int>(wParam);
            return 0;
        case GRID_SET_COLUMN_COUNT:
            if (w16 < 0) return -1;
            columns_.resize(static_cast<size_t>(w16));
            // Existing rows follow the new count: cells beyond it are dropped and added ones start
            // empty.
            for (auto& r : rows_) r.resize(columns_.size());
            changed();
            return 0;
        case GRID_SET_COLUMN_OPTION:
        case GRID_SET_COLUMN_KIND:
        case GRID_SET_COLUMN_LENGTH:
        case GRID_SET_COLUMN_WIDTH:
        case GRID_SET_COLUMN_TITLE:
        case GRID_SET_COLUMN_HEADING: {
            GridColumn* c = column();
            if (!c) return -1;
            if (message == GRID_SET_COLUMN_OPTION) c->option = static_cast<int>(lParam);
            if (message == GRID_SET_COLUMN_KIND) c->kind = static_cast<int>(lParam);
            if (message == GRID_SET_COLUMN_LENGTH) c->length = static_cast<int>(lParam);
            if (message == GRID_SET_COLUMN_WIDTH) c->width = static_cast<int>(lParam);
            if (message == GRID_SET_COLUMN_TITLE) c->title = text();
            if (message == GRID_SET_COLUMN_HEADING) c->heading = text();
            changed();
            return 0;
        }
        case GRID_SET_CURSOR: {
            const int second = static_cast<int16_t>(lParam & 0xFFFF);
            // (row, -2): the row a record goes to; (column, row): the cell a value comes from.
            if (second == -2) {
                cursorRow_ = w16;
                cursorColumn_ = 0;
            } else {
                cursorColumn_ = w16;
                cursorRow_ = second;
            }
            return 0;
        }
        case GRID_SET_ROW_DATA:
            // A negative row has to be turned away here, because writeRow() converts the row to an
            // unsigned index and would ask for a huge table.
            if (!lParam || cursorRow_ < 0) return -1;
            writeRow(reinterpret_cast<const unsigned char*>(lParam));
            changed();
            return 0;
        case GRID_GET_CELL_VALUE:
            // The low word of wParam is a selector, not a column: 1 reads the grid's current cell,
            // other values the cell at the cursor.
            return readCell(w16, reinterpret_cast<void*>(lParam));
        case GRID_GET_CURRENT_ROW:
            return currentRow();
        case GRID_GET_CURRENT_COLUMN:
            return currentColumn();
        case GRID_FINISH_EDITING:
            commitPendingEdit();
            return 0;
        default:
            return -1;
    }
}

// Replaces the whole row, adding rows up to the cursor if needed. The record has to be as long as
// the columns describe, since no size comes with it.
void GridControl::writeRow(const unsigned char* record) {
    if (static_cast<size_t>(cursorRow_) >= rows_.size()) rows_.resize(static_cast<size_t>(cursorRow_) + 1);
    auto& row = rows_[static_cast<size_t>(cursorRow_)];
    row.assign(columns_.size(), std::string());
    size_t at = 0;
    for (size_t c = 0; c < columns_.size(); ++c) {
        const GridColumn& col = columns_[c];
        at = col.fieldStart(at);
        if (col.kind == GRID_KIND_TEXT) {
            const char* p = reinterpret_cast<const char*>(record + at);
            // Stops at the first zero byte or at the column's length, so a text that fills its
            // field needs no terminator.
            row[c].assign(p, strnlen(p, static_cast<size_t>(col.length)));
        } else {
            int32_t v;
            // Copied bytewise because the caller's record need not itself lie at an address
            // aligned for an integer.
            std::memcpy(&v, record + at, 4);
            row[c] = std::to_string(v);
        }
        at += col.recordBytes();
    }
}

// Returns -1 and leaves the value untouched when there is no such cell.
long GridControl::readCell(int selector, void* value) {
    if (!value) return -1;
    const int row = selector == 1 ? currentRow() : cursorRow_;
    const int column = selector == 1 ? currentColumn() : cursorColumn_;
    if (row < 0 || row >= rowCount() || column < 0 || column >= static_cast<int>(columns_.size())) return -1;
    const GridColumn& col = columns_[static_cast<size_t>(column)];
    const std::string& t = rows_[static_cast<size_t>(row)][static_cast<size_t>(column)];
    if (col.kind == GRID_KIND_TEXT && selector == 1) {
        // The caller's buffer needs the column's length plus one byte for the terminator; a longer
        // cell is cut.
        const size_t n = std::min(t.size(), static_cast<size_t>(col.length));
        std::memcpy(value, t.data(), n);
        static_cast<char*>(value)[n] = '\0';
        return 0;
    }
    // Other reads write 4 bytes, a text cell at the cursor included. Text that does not start with
    // a number, such as an emptied cell, gives 0.
    const int32_t v = static_cast<int32_t>(std::strtol(t.c_str(), nullptr, 10));
    std::memcpy(value, &v, 4);
    return 0;
}

std::string GridControl::cell(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= static_cast<int>(columns_.size())) return {};
    return rows_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

// Stores the text uncut; the column's length or the conversion to a number applies when readCell()
// fetches it. A position outside the grid is ignored.
void GridControl::editCell(int row, int column, const std::string& text) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= static_cast<int>(columns_.size())) return;
    rows_[static_cast<size_t>(row)][static_cast<size_t>(column)] = text;
}

GridRecord& GridRecord::text(const std::string& s) {
    // Takes the next column's layout; at() throws when the record already has a field for every
    // column.
    const GridColumn& col = layout_.at(column_++);
    const size_t start = bytes_.size();
    // The field is filled with zeros first, so a short text ends at a zero byte and a long one is
    // cut to the column's length.
    bytes_.resize(start + col.recordBytes(), 0);
    std::memcpy(bytes_.data() + start, s.data(), std::min(s.size(), static_cast<size_t>(col.length)));
    return *this;
}

GridRecord& GridRecord::integer(int v) {
    column_++;
    // The same rounding as fieldStart(): after a 70-byte name the integer goes to 72 and the
    // record grows to 76 bytes.
    const size_t start = (bytes_.size() + 3) / 4 * 4;
    bytes_.resize(start + 4, 0);
    const int32_t x = v;
    std::memcpy(bytes_.data() + start, &x, 4);
    return *this;
}

// The order matters: the clear would remove columns set earlier, and the count has to come before
// the column settings, because send() answers -1 for a column that does not exist yet.
void setUpGrid(GridControl& grid, const GridLayout& layout) {
    grid.clearGrid();
    grid.setGridStyle(layout.style);
    grid.setGridOptions(layout.options);
    grid.setGridMetric(layout.metric);
    grid.setColumnCount(static_cast<int>(layout.columns.size()));
    for (size_t i = 0; i < layout.columns.size(); ++i) {
        const GridColumn& c = layout.columns[i];
        const int n = static_cast<int>(i);
        grid.setColumnKind(n, c.kind);
        if (c.kind == GRID_KIND_TEXT) grid.setColumnLength(n, c.length);
        grid.setColumnWidth(n, c.width);
        grid.setColumnTitle(n, c.title.c_str());
        grid.setColumnHeading(n, c.heading.c_str());
        if (c.option) grid.setColumnOption(n, c.option);
    }
}

// Builds one text column followed by an integer column for each title, the shape that a GridRecord
// filled with text() and then integer() calls fits. The name's length is both its bytes in the
// record and its width, so changing it moves the offsets of the numbers.
GridLayout namesAndNumbers(const char* first, std::initializer_list<const char*> numberColumns,
                           int nameLength) {
    GridLayout g{0x50A100F4, 0x2003E, 5, {}};
    GridColumn name;
    name.kind = GRID_KIND_TEXT;
    name.length = nameLength;
    name.width = nameLength;
    name.title = name.heading = first;
    name.option = 8;
    g.columns.push_back(name);
    for (const char* t : numberColumns) {
        GridColumn c;
        c.kind = GRID_KIND_INTEGER;
        c.width = 35;
        c.title = c.heading = t;
        g.columns.push_back(c);
    }
    return g;
}
