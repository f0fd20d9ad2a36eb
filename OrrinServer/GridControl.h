// The console's grid: every operation is one message to the grid, as the pages have always
// driven it (clear, style, columns, cursor, packed row records, cell values). GridControl keeps
// what the messages say (columns, rows of cells, the cursor) and answers them; the desktop form
// (OrrinServer/wx/WxGridControl) shows the same rows in a wxGrid and reads the operator's edits
// back from it, and tests use FakeGrid, which also records every message.
//
// Row record: the columns in order, packed; a text column is a character array of its length
// (zero-padded, no terminator when full), an integer column a 4-byte int at the next multiple of
// 4. A grid without a window answers -2 to everything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

enum GridMessage : unsigned {
    GRID_CLEAR = 1024,
    GRID_SET_STYLE = 1027,
    GRID_SET_COLUMN_COUNT = 1032,
    GRID_SET_COLUMN_OPTION = 1034,
    GRID_SET_COLUMN_KIND = 1036,
    GRID_SET_COLUMN_LENGTH = 1038,
    GRID_SET_COLUMN_WIDTH = 1040,
    GRID_SET_COLUMN_TITLE = 1044,
    GRID_SET_COLUMN_HEADING = 1046,
    GRID_SET_CURSOR = 1065,
    GRID_SET_ROW_DATA = 1068,
    GRID_GET_CELL_VALUE = 1077,
    GRID_GET_CURRENT_ROW = 1107,
    GRID_GET_CURRENT_COLUMN = 1108,
    GRID_FINISH_EDITING = 1119,
    GRID_SET_OPTIONS = 1176,
    GRID_SET_METRIC = 1233,
};

constexpr int GRID_KIND_INTEGER = 131;
constexpr int GRID_KIND_TEXT = 135;
constexpr int GRID_NO_WINDOW = -2;

struct GridColumn {
    int kind = GRID_KIND_TEXT;
    int length = 0;
    int width = 0;
    int option = 0;
    std::string title, heading;
    // Bytes of the column's own field in a row record, and where it starts after offset at.
    size_t recordBytes() const;
    size_t fieldStart(size_t at) const;
};

class GridControl {
public:
    virtual ~GridControl() = default;

    // The one entry: a message and its two values (lParam as an address or a value).
    long send(unsigned message, long wParam, intptr_t lParam);

    long clearGrid() { return send(GRID_CLEAR, 0, 0); }
    long setGridStyle(long style) { return send(GRID_SET_STYLE, 0, style); }
    long setColumnCount(int count) { return send(GRID_SET_COLUMN_COUNT, count, 0); }
    long setColumnOption(int column, long value) { return send(GRID_SET_COLUMN_OPTION, column, value); }
    long setColumnKind(int column, int kind) { return send(GRID_SET_COLUMN_KIND, column, kind); }
    long setColumnLength(int column, int length) { return send(GRID_SET_COLUMN_LENGTH, column, length); }
    long setColumnWidth(int column, int width) { return send(GRID_SET_COLUMN_WIDTH, column, width); }
    long setColumnTitle(int column, const char* text) {
        return send(GRID_SET_COLUMN_TITLE, column, reinterpret_cast<intptr_t>(text));
    }
    long setColumnHeading(int column, const char* text) {
        return send(GRID_SET_COLUMN_HEADING, column, reinterpret_cast<intptr_t>(text));
    }
    long setCursor(int first, int second) { return send(GRID_SET_CURSOR, first, second); }
    long setRowData(const void* record) {
        return send(GRID_SET_ROW_DATA, 0, reinterpret_cast<intptr_t>(record));
    }
    long getCellValue(int selector, void* value) {
        return send(GRID_GET_CELL_VALUE, selector, reinterpret_cast<intptr_t>(value));
    }
    long getCurrentRow() { return send(GRID_GET_CURRENT_ROW, 0, 0); }
    long getCurrentColumn() { return send(GRID_GET_CURRENT_COLUMN, 0, 0); }
    long finishEditing(int how) { return send(GRID_FINISH_EDITING, how, 0); }
    long setGridOptions(long options) { return send(GRID_SET_OPTIONS, 0, options); }
    long setGridMetric(int value) { return send(GRID_SET_METRIC, value, 0); }

    // What the messages built.
    const std::vector<GridColumn>& columns() const { return columns_; }
    int rowCount() const { return static_cast<int>(rows_.size()); }
    // A cell's text (an integer cell as "%d"); empty outside the grid.
    std::string cell(int row, int column) const;
    // The operator's edit of a cell (desktop grid, tests).
    void editCell(int row, int column, const std::string& text);
    long style() const { return style_; }
    long options() const { return options_; }
    int metric() const { return metric_; }

protected:
    // Every message, before it is answered.
    virtual void heard(unsigned /*message*/, long /*wParam*/, intptr_t /*lParam*/) {}
    // Whether the grid has a window (messages to one without answer -2).
    virtual bool hasWindow() const { return true; }
    // Before values are read: the desktop grid takes its open cell editor's text into the cell.
    virtual void commitPendingEdit() {}
    // Layout or rows changed; the desktop grid redraws.
    virtual void changed() {}
    // The current cell moved.
    virtual int currentRow() const { return cursorRow_; }
    virtual int currentColumn() const { return cursorColumn_; }

    std::vector<GridColumn> columns_;
    std::vector<std::vector<std::string>> rows_;

private:
    long readCell(int selector, void* value);
    void writeRow(const unsigned char* record);

    long style_ = 0, options_ = 0;
    int metric_ = 0;
    int cursorRow_ = 0, cursorColumn_ = 0;
};

// Where each column's field starts in a row record.
std::vector<size_t> gridRecordOffsets(const std::vector<GridColumn>& columns);

// Packs a row record: texts and ints in column order.
class GridRecord {
public:
    explicit GridRecord(const std::vector<GridColumn>& layout) : layout_(layout) {}
    GridRecord& text(const std::string& s);
    GridRecord& integer(int v);
    const unsigned char* data() const { return bytes_.data(); }
    size_t size() const { return bytes_.size(); }

private:
    const std::vector<GridColumn>& layout_;
    size_t column_ = 0;
    std::vector<unsigned char> bytes_;
};

// The console's two grid forms: a text column of names, then integer columns.
struct GridLayout {
    long style;
    long options;
    int metric;
    std::vector<GridColumn> columns;
};
// The console's usual form: a text column of names (option 8, as wide as it is long), then
// integer columns 35 wide; style 0x50A100F4, options 0x2003E, metric 5.
GridLayout namesAndNumbers(const char* first, std::initializer_list<const char*> numberColumns,
                           int nameLength = 50);
// Clears the grid and sets it up for the layout.
void setUpGrid(GridControl& grid, const GridLayout& layout);
