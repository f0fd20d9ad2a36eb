// The scrolled list: a manager showing a window of rows out of a longer list, with an up arrow,
// a down arrow and a draggable slider (pictures when shapes are given, drawn figures
// otherwise), columns with their own offsets, widths, fonts and colours, and a selected row.
// Holding an arrow repeats the scroll every 100 ms. The list creates and owns its rows, the
// text rows: text labels that paint several cells.
#pragma once

#include <vector>

#include "qel/foundation/PtrArray.h"
#include "qel/foundation/QEL_String.h"
#include "qel/foundation/TimeReq.h"
#include "qel/graphics/widgets/QEL_TextLabel.h"

class TextArray;

class QEL_TextRow : public QEL_TextLabel {
public:
    static constexpr int MAX_CELL = 50;

    // A row's text lives in its cells.
    void setString(int, const QEL_String*) override {}
    // Cell 0 paints the background; each cell with a text paints it in its own place, width,
    // font and colour.
    void draw() override;

    // Ignored outside 0..50; the cells grow as needed.
    void setCellText(int i, const QEL_String& text);
    void setCellFont(int i, QEL_Font* font);
    void setCellX(int i, int offset);
    void setCellWidth(int i, int width);
    void setCellColor(int i, const QEL_Color& color);
    const QEL_String& getCellText(int i) const;
    int getCellCount() const { return static_cast<int>(cells_.size()); }
    int getCellCapacity() const { return static_cast<int>(cells_.capacity()); }

    // Placing by the list, without requests of the row's own.
    void placeRow(int x, int width, int height);
    void placeRowTop(int y) { y_ = y; }

private:
    struct Cell {
        MGL_Color color;
        QEL_Font* font = nullptr;
        int offset = 0;
        int width = 0;
        QEL_String text;
    };
    Cell* cell(int i);

    std::vector<Cell> cells_;
};

class QEL_ScrolledList : public QEL_ManagerWidget, public QEL_Callback {
public:
    static constexpr int REPEAT_MS = 100;

    QEL_ScrolledList();
    ~QEL_ScrolledList() override;

    void setCallback(int code, QEL_WidgetCallback function) override;
    void setColor(int code, const QEL_Color& color) override;
    void setShape(int code, QEL_BaseShape* shape) override;
    void setValue(int code, int value) override;
    void draw() override;
    int leftButtonDown(int x, int y) override;
    int leftButtonUp(int x, int y) override;
    int mouseMove(int x, int y) override;
    void moveBy(int dx, int dy) override;
    void doLayout() override;
    void insertChild(QEL_Widget*) override {}
    void replaceChild(QEL_Widget*, QEL_Widget*) override {}
    void deleteChild(QEL_Widget*) override {}
    void unmanageChildren() override;
    // Outside the list the repeat stops.
    virtual int leaveTest(int x, int y);
    // The arrow repeat.
    void callback(int code) override;

    // The row area, relative to the list; without an up-arrow picture it also places the drawn
    // scroll bar just right of the rows.
    void setListArea(int left, int top, int right, int bottom);
    void setColumnFont(int column, QEL_Font* font);
    void setColumnColor(int column, const QEL_Color& color);
    void setColumnPosition(int column, int offset, int width);
    void insertRow(int index);
    void setRowCount(int count);
    void setCellText(int row, int column, const QEL_String& text);
    // One text per row for a column, from the top; ignored unless it has one item per row.
    void setColumnTexts(int column, TextArray& texts);
    QEL_String getSelectedText(int column) const;
    void select(int index);
    void deselect();
    void scrollUp();
    void scrollDown();

    int getTopRow() const { return topRow_; }
    int getRowCount() const { return rowCount_; }
    int getSelectedRow() const { return selected_; }
    int getVisibleRows() const { return visibleRows_; }
    QEL_TextRow* getRow(int index) const;
    bool isRepeating() const { return repeat_.isQueued(); }
    // The visible rows: top row + k for k below the visible count and the row count.
    int shownRowCount() const;

private:
    int upWidth() const;
    int upHeight() const;
    int downWidth() const;
    int downHeight() const;
    int sliderHeight() const;
    int rowHeight() const;
    void placeArrows();
    void layoutRow(int index);
    void placeVisibleRows();
    void stopRepeat() { repeat_.cancel(); }
    bool onUpArrow(int rx, int ry) const;
    bool onDownArrow(int rx, int ry) const;
    void setCellColors(int row, bool selectedColors);

    int topRow_ = 0;
    PtrArray rows_;
    int visibleRows_ = 0;
    int rowCount_ = 0;
    int columns_ = 1;
    std::vector<QEL_Font*> columnFonts_;
    std::vector<MGL_Color> columnColors_;
    std::vector<int> columnOffsets_, columnWidths_;
    int selected_ = -1;
    int noSelectionColor_ = 1;
    MGL_Color selectionColor_;
    QEL_BaseShape* backgroundShape_ = nullptr;
    QEL_BaseShape* upShape_ = nullptr;
    QEL_BaseShape* downShape_ = nullptr;
    QEL_BaseShape* sliderShape_ = nullptr;
    int upX_ = 0, upY_ = 0, downX_ = 0, downY_ = 0;
    int trackLeft_ = 0, trackTop_ = 0, trackRight_ = 0, trackBottom_ = 0;
    int areaLeft_ = 0, areaTop_ = 0, areaRight_ = 0, areaBottom_ = 0;
    int marginWidth_ = 0, marginHeight_ = 0;
    int rowOffset_ = 0;
    QEL_WidgetCallback select_ = nullptr;
    int selectData_ = 0;
    QEL_WidgetCallback reselect_ = nullptr;
    int reselectData_ = 0;
    int dragging_ = 0;
    int grab_ = 0;
    int sliderY_ = 0;
    QEL_TimeReq repeat_;
};
