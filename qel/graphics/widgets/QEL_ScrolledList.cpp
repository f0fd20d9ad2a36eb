/*
 * Shows rows of text cells beside a scroll bar made of two arrows and a slider. The list owns its
 * row widgets in rows_, which can hold more than the rowCount_ in use, and topRow_ names the first
 * one shown. Fonts, colors and positions are kept by column and copied into the rows by
 * layoutRow(), while placeVisibleRows() gives the shown rows their height on the screen. Arrows,
 * repeat timer and slider drags all change topRow_ and place the rows again. draw() works out the
 * slider position that the mouse methods then test against.
 */
#include "qel/graphics/widgets/QEL_ScrolledList.h"

#include <algorithm>

#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/GraphicsSystem.h"
#include "qel/graphics/QEL_Shape.h"
#include "qel/graphics/TextArray.h"
#include "qel/graphics/widgets/WidgetCodes.h"
#include "qel/graphics/widgets/WidgetDrawing.h"

// --- QEL_TextRow ---

QEL_TextRow::Cell* QEL_TextRow::cell(int i) {
    // Cells are made on demand, so a setter may name one that does not exist yet; with an index
    // outside 0 to MAX_CELL it does nothing. The pointer holds only until the next growth, which
    // may move the cells.
    if (i < 0 || i > MAX_CELL) return nullptr;
    size_t need = static_cast<size_t>(i) + 1;
    if (need > cells_.size()) {
        if (need > cells_.capacity()) {
            // Room grows by an eighth of the size but by at least 4 and at most 1024 cells: 40
            // cells ask for 5 more, 8 cells for 4.
            size_t step = std::clamp<size_t>(cells_.size() / 8, 4, 1024);
            cells_.reserve(std::max(need, cells_.capacity() + step));
        }
        cells_.resize(need);
    }
    return &cells_[static_cast<size_t>(i)];
}

void QEL_TextRow::setCellText(int i, const QEL_String& text) {
    if (Cell* c = cell(i)) c->text = text;
}
void QEL_TextRow::setCellFont(int i, QEL_Font* font) {
    if (Cell* c = cell(i)) c->font = font;
}
void QEL_TextRow::setCellX(int i, int offset) {
    if (Cell* c = cell(i)) c->offset = offset;
}
void QEL_TextRow::setCellWidth(int i, int width) {
    if (Cell* c = cell(i)) c->width = width;
}
void QEL_TextRow::setCellColor(int i, const QEL_Color& color) {
    if (Cell* c = cell(i)) c->color.setValue(color.getValue());
}

const QEL_String& QEL_TextRow::getCellText(int i) const {
    // A reference is returned, so a bad index needs a string that outlives the call.
    static const QEL_String empty;
    return i >= 0 && i < getCellCount() ? cells_[static_cast<size_t>(i)].text : empty;
}

void QEL_TextRow::placeRow(int x, int width, int height) {
    x_ = x;
    width_ = width;
    height_ = height;
    alignY_ = 0;
    transparent_ = 1;
    alignX_ = 0;
}

// Draws the row by turning this one label into each cell in turn and running the base class's
// draw(). From the second cell on the label is transparent and has no background shape, so later
// cells do not paint over earlier ones. The label's own fields are put back at the end; a row
// without cells draws nothing.
void QEL_TextRow::draw() {
    // The fields are set directly: a setter would queue a redraw while drawing.
    int savedX = x_, savedWidth = width_, savedTransparent = transparent_;
    QEL_Font* savedFont = font_;
    QEL_BaseShape* savedShape = backgroundShape_;
    uint32_t savedForeground = foreground_.getValue();
    QEL_String savedText = text_;
    for (size_t i = 0; i < cells_.size(); ++i) {
        const Cell& c = cells_[i];
        if (i == 0) {
            // A pass with empty text comes first, while x_ and width_ still span the whole row.
            text_ = QEL_String();
            QEL_TextLabel::draw();
        } else {
            transparent_ = 1;
            backgroundShape_ = nullptr;
        }
        if (c.text.length() == 0) continue;
        x_ = savedX + c.offset;
        foreground_.setValue(c.color.getValue());
        font_ = c.font;
        width_ = c.width;
        text_ = c.text;
        QEL_TextLabel::draw();
        x_ = savedX;
        width_ = savedWidth;
    }
    clearStateBits(WIDGET_REDRAW_QUEUED);
    x_ = savedX, width_ = savedWidth, transparent_ = savedTransparent;
    font_ = savedFont, backgroundShape_ = savedShape;
    foreground_.setValue(savedForeground);
    text_ = savedText;
}

// --- QEL_ScrolledList ---

QEL_ScrolledList::QEL_ScrolledList()
    : columnFonts_(1, nullptr), columnColors_(1), columnOffsets_(1, 0), columnWidths_(1, 0) {}

QEL_ScrolledList::~QEL_ScrolledList() {
    repeat_.cancel();
    // Goes by the size of rows_, not rowCount_, because hidden rows are owned as well.
    for (int i = 0; i < rows_.getSize(); ++i) delete static_cast<QEL_TextRow*>(rows_.getAt(i));
}

QEL_TextRow* QEL_ScrolledList::getRow(int index) const {
    return index >= 0 && index < rows_.getSize() ? static_cast<QEL_TextRow*>(rows_.getAt(index)) : nullptr;
}

// Without a picture an arrow is as wide as the track and 15 high. Drawing and hit tests share
// these size methods, so the two stay in step.
int QEL_ScrolledList::upWidth() const {
    return upShape_ ? upShape_->getWidth() : trackRight_ - trackLeft_;
}
int QEL_ScrolledList::upHeight() const {
    return upShape_ ? upShape_->getHeight() : 15;
}
int QEL_ScrolledList::downWidth() const {
    return downShape_ ? downShape_->getWidth() : trackRight_ - trackLeft_;
}
int QEL_ScrolledList::downHeight() const {
    return downShape_ ? downShape_->getHeight() : 15;
}
int QEL_ScrolledList::sliderHeight() const {
    return sliderShape_ ? sliderShape_->getHeight() : 20;
}
// Rounds down, so an area of 103 with 10 rows gives rows of 10 and leaves 3 pixels over. The
// result can be 0, which a caller must check before dividing by it.
int QEL_ScrolledList::rowHeight() const {
    return visibleRows_ > 0 ? (areaBottom_ - areaTop_) / visibleRows_ : 0;
}

int QEL_ScrolledList::shownRowCount() const {
    return std::max(0, std::min(visibleRows_, rowCount_ - topRow_));
}

void QEL_ScrolledList::setCallback(int code, QEL_WidgetCallback function) {
    if (code == ATTR_SELECT_CALLBACK)
        select_ = function;
    else if (code == ATTR_RESELECT_CALLBACK)
        reselect_ = function;
    else
        QEL_ManagerWidget::setCallback(code, function);
}

void QEL_ScrolledList::setColor(int code, const QEL_Color& color) {
    if (code == ATTR_SELECTION_COLOR) {
        selectionColor_.setValue(color.getValue());
        requestRedraw();
        // Ends the copying of the foreground below and makes the rows clickable, since
        // leftButtonDown() ignores them while this flag is set.
        noSelectionColor_ = 0;
        return;
    }
    QEL_ManagerWidget::setColor(code, color);
    if (code == ATTR_FOREGROUND && noSelectionColor_) selectionColor_.setValue(color.getValue());
}

void QEL_ScrolledList::setShape(int code, QEL_BaseShape* shape) {
    switch (code) {
        case ATTR_SHAPE:
            backgroundShape_ = shape;
            if (shape)
                adoptShapeSize(*this, shape);
            else
                requestRedraw();
            placeArrows();
            return;
        case ATTR_UP_SHAPE:
        case ATTR_DOWN_SHAPE:
            (code == ATTR_UP_SHAPE ? upShape_ : downShape_) = shape;
            // Without a background shape the arrows wait for the next layout to be placed.
            if (backgroundShape_) placeArrows();
            return;
        case ATTR_SLIDER_SHAPE:
            sliderShape_ = shape;
            return;
        default:
            QEL_ManagerWidget::setShape(code, shape);
    }
}

void QEL_ScrolledList::setValue(int code, int value) {
    int* field = nullptr;
    switch (code) {
        case ATTR_MARGIN_WIDTH:
            field = &marginWidth_;
            break;
        case ATTR_MARGIN_HEIGHT:
            field = &marginHeight_;
            break;
        case ATTR_VISIBLE_ROWS:
            field = &visibleRows_;
            break;
        case ATTR_ROW_OFFSET:
            field = &rowOffset_;
            break;
        case ATTR_SELECT_DATA:
            selectData_ = value;
            return;
        case ATTR_RESELECT_DATA:
            reselectData_ = value;
            return;
        // Resets every column to no font, a default color and zero offset and width, so the count
        // must be set before the column setters, which ignore columns outside it. A negative count
        // becomes zero.
        case ATTR_COLUMNS: {
            int n = std::max(value, 0);
            columns_ = n;
            columnFonts_.assign(static_cast<size_t>(n), nullptr);
            columnColors_.assign(static_cast<size_t>(n), MGL_Color());
            columnOffsets_.assign(static_cast<size_t>(n), 0);
            columnWidths_.assign(static_cast<size_t>(n), 0);
            return;
        }
        default:
            QEL_ManagerWidget::setValue(code, value);
            return;
    }
    // A redraw does not move the rows: new margins and a new row offset show once the rows are
    // next placed.
    if (*field == value) return;
    *field = value;
    requestRedraw();
}

void QEL_ScrolledList::setListArea(int left, int top, int right, int bottom) {
    areaLeft_ = left, areaTop_ = top, areaRight_ = right, areaBottom_ = bottom;
    // Without an up-arrow picture the track goes just right of the area, 15 wide and 19 short at
    // each end. That fits a 15-high arrow and the gap of 4 that draw() leaves: an area from 10 to
    // 200 gives a track from 29 to 181.
    if (!upShape_)
        trackLeft_ = right + 1, trackTop_ = top + 19, trackRight_ = right + 16, trackBottom_ = bottom - 19;
}

void QEL_ScrolledList::setColumnFont(int column, QEL_Font* font) {
    if (column >= 0 && column < columns_) columnFonts_[static_cast<size_t>(column)] = font;
}

void QEL_ScrolledList::setColumnColor(int column, const QEL_Color& color) {
    if (column >= 0 && column < columns_)
        columnColors_[static_cast<size_t>(column)].setValue(color.getValue());
}

void QEL_ScrolledList::setColumnPosition(int column, int offset, int width) {
    if (column < 0 || column >= columns_) return;
    columnOffsets_[static_cast<size_t>(column)] = offset;
    columnWidths_[static_cast<size_t>(column)] = width;
}

// Puts the arrows in the right-hand corners, relative to the list. For an arrow without a picture
// draw() later overwrites this place.
void QEL_ScrolledList::placeArrows() {
    upX_ = width_ - upWidth(), upY_ = 0;
    downX_ = width_ - downWidth(), downY_ = height_ - downHeight();
}

void QEL_ScrolledList::layoutRow(int index) {
    QEL_TextRow* row = getRow(index);
    if (!row || visibleRows_ <= 0) return;
    // Sets the row's left edge and size only; its top changes with scrolling and is left to
    // placeVisibleRows().
    row->placeRow(x_ + areaLeft_ + marginWidth_, areaRight_ - areaLeft_, rowHeight());
    row->setParent(this);
    row->setTopWidget(getTopWidget());
    for (int c = 0; c < columns_; ++c) {
        size_t k = static_cast<size_t>(c);
        row->setCellX(c, columnOffsets_[k]);
        row->setCellWidth(c, columnWidths_[k]);
        row->setCellFont(c, columnFonts_[k]);
        row->setCellColor(c, index == selected_ ? selectionColor_ : columnColors_[k]);
    }
    row->setRealized(true);
}

void QEL_ScrolledList::placeVisibleRows() {
    if (visibleRows_ <= 0 || !hasState(WIDGET_REALIZED)) return;
    int y = y_ + areaTop_ + marginHeight_ + rowOffset_;
    // The rows in use never outnumber those in rows_, so getRow() finds each of them.
    for (int k = 0; k < visibleRows_ && topRow_ + k < rowCount_; ++k) {
        getRow(topRow_ + k)->placeRowTop(y);
        y += rowHeight();
    }
    requestRedraw();
}

void QEL_ScrolledList::doLayout() {
    for (int i = 0; i < rows_.getSize(); ++i) layoutRow(i);
    placeArrows();
    // Must come before placeVisibleRows(), which does nothing until the list is realized.
    setRealized(true);
    placeVisibleRows();
}

void QEL_ScrolledList::insertRow(int index) {
    // An index equal to rowCount_ is allowed and adds the row after the last one in use, ahead of
    // hidden ones.
    if (index < 0 || index > rowCount_) return;
    auto* row = new QEL_TextRow;
    row->setManaged(true);
    rows_.insertAt(index, row);
    ++rowCount_;
    // The selection moves along with its row before layoutRow() compares indexes; otherwise a row
    // inserted at the selected index would take the selection color.
    if (selected_ >= index) ++selected_;
    layoutRow(index);
    // A row added above the view pushes topRow_ down by one, so the same rows stay in view.
    if (index < topRow_) ++topRow_;
    if (index < topRow_ + visibleRows_) placeVisibleRows();
}

void QEL_ScrolledList::setRowCount(int count) {
    // rows_ grows but never shrinks here: rows beyond a smaller count keep their texts and show
    // again when the count rises.
    while (rows_.getSize() < count) {
        auto* row = new QEL_TextRow;
        row->setManaged(true);
        rows_.setAtGrow(rows_.getSize(), row);
        layoutRow(rows_.getSize() - 1);
    }
    rowCount_ = std::max(count, 0);
    // A selected row that is hidden is no longer selected; it shows plain when it returns.
    if (selected_ >= rowCount_) {
        setCellColors(selected_, false);
        selected_ = -1;
    }
    // Keeps the last page full: 20 rows with 8 visible allow a top row of 12 at most, and 5 rows
    // allow only 0.
    topRow_ = std::clamp(topRow_, 0, std::max(0, rowCount_ - visibleRows_));
    placeVisibleRows();
    requestRedraw();
}

void QEL_ScrolledList::setCellText(int row, int column, const QEL_String& text) {
    if (row < 0 || row >= rowCount_) return;
    getRow(row)->setCellText(column, text);
    if (row >= topRow_ && row < topRow_ + visibleRows_) requestRedraw();
}

void QEL_ScrolledList::setColumnTexts(int column, TextArray& texts) {
    // Texts are taken only when there is one for each row in use, so setRowCount() has to come
    // first.
    if (texts.getCount() != rowCount_) return;
    topRow_ = 0;
    for (int i = 0; i < rowCount_; ++i) getRow(i)->setCellText(column, texts.itemAt(i)->text);
    if (parent_ && topWidget_) {
        doLayout();
        requestRedraw();
    }
}

QEL_String QEL_ScrolledList::getSelectedText(int column) const {
    QEL_TextRow* row = selected_ >= 0 ? getRow(selected_) : nullptr;
    return row ? row->getCellText(column) : QEL_String();
}

void QEL_ScrolledList::setCellColors(int index, bool selectedColors) {
    QEL_TextRow* row = getRow(index);
    if (!row) return;
    for (int c = 0; c < columns_; ++c)
        row->setCellColor(c, selectedColors ? selectionColor_ : columnColors_[static_cast<size_t>(c)]);
}

// Changes the selection without running the callbacks, which leftButtonDown() calls itself. An
// index of -1 only clears it. deselect() must run while selected_ still names the old row, to give
// that row its column colors back.
void QEL_ScrolledList::select(int index) {
    if (index == selected_) return;
    deselect();
    selected_ = index;
    if (index >= 0) setCellColors(index, true);
    requestRedraw();
}

void QEL_ScrolledList::deselect() {
    if (selected_ < 0) return;
    setCellColors(selected_, false);
    requestRedraw();
    selected_ = -1;
}

void QEL_ScrolledList::scrollUp() {
    if (topRow_ == 0) {
        stopRepeat();
        return;
    }
    --topRow_;
    placeVisibleRows();
}

void QEL_ScrolledList::scrollDown() {
    if (topRow_ + visibleRows_ < rowCount_) {
        ++topRow_;
        placeVisibleRows();
    } else {
        stopRepeat();
    }
}

bool QEL_ScrolledList::onUpArrow(int rx, int ry) const {
    return rx >= upX_ && rx < upX_ + upWidth() && ry >= upY_ && ry < upY_ + upHeight();
}

bool QEL_ScrolledList::onDownArrow(int rx, int ry) const {
    return rx >= downX_ && rx < downX_ + downWidth() && ry >= downY_ && ry < downY_ + downHeight();
}

int QEL_ScrolledList::leftButtonDown(int x, int y) {
    int rx = x - x_, ry = y - y_;
    dragging_ = 0;
    if (onUpArrow(rx, ry)) {
        scrollUp();
        // Code 1 repeats upward and -1 downward. When the list is already at its end, the timer
        // fires once more and the scroll method then stops it.
        repeat_.schedule(QEL_Time::delay(REPEAT_MS), this, 1);
        return 1;
    }
    if (onDownArrow(rx, ry)) {
        scrollDown();
        repeat_.schedule(QEL_Time::delay(REPEAT_MS), this, -1);
        return 1;
    }
    // sliderY_ comes from the last draw(), so the press is tested against the slider as it was
    // last painted.
    if (rx >= trackLeft_ && rx <= trackRight_ && ry >= sliderY_ && ry <= sliderY_ + sliderHeight()) {
        dragging_ = 1;
        grab_ = ry - sliderY_;
        return 1;
    }
    if (noSelectionColor_) return 0;
    int rowY = ry - rowOffset_;
    int height = rowHeight();
    // No rows shown or no height: nothing to hit.
    if (height <= 0 || rx < areaLeft_ || rx > areaRight_ || rowY < areaTop_ || rowY > areaBottom_) return 0;
    // With topRow_ 4, an area top of 10 and rows of 16, a press at 45 gives 4 + 35 / 16 = 6.
    int index = topRow_ + (rowY - areaTop_) / height;
    if (index >= rowCount_) return 0;
    if (index == selected_) {
        if (reselect_) reselect_(this, reselectData_, index);
        return 0;
    }
    // The callback runs before the selection changes, so getSelectedText() still returns the
    // previous row's text inside it.
    if (select_) select_(this, selectData_, index);
    select(index);
    return 0;
}

void QEL_ScrolledList::callback(int code) {
    // Scheduled before scrolling, so that stopRepeat() at the end of the list comes last; in the
    // other order the timer would start again there.
    repeat_.schedule(QEL_Time::delay(REPEAT_MS), this, code);
    if (code == 1)
        scrollUp();
    else
        scrollDown();
}

int QEL_ScrolledList::leftButtonUp(int, int) {
    stopRepeat();
    dragging_ = 0;
    return 0;
}

int QEL_ScrolledList::mouseMove(int x, int y) {
    int rx = x - x_, ry = y - y_;
    if (!onUpArrow(rx, ry) && !onDownArrow(rx, ry)) stopRepeat();
    GraphicsSystem* gs = currentGraphicsSystem();
    if (!dragging_ || !gs || !gs->isLeftButtonDown()) return 0;
    int span = trackBottom_ - trackTop_ - sliderHeight();
    // Guards the division and also keeps the clamp's upper bound above trackTop_.
    if (span <= 0) return 0;
    int p = std::clamp(ry - grab_, trackTop_, trackBottom_ - sliderHeight());
    // Turns the slider's place into a top row. With a track from 29 to 181, a slider of 20 and 50
    // rows of which 10 show, the span is 132 and a slider at 95 gives 66 * 40 / 132 = 20. When all
    // the rows fit, the clamp below brings the result to 0.
    int top = (p - trackTop_) * (rowCount_ - visibleRows_) / span;
    top = std::clamp(top, 0, std::max(0, rowCount_ - visibleRows_));
    if (top != topRow_) {
        topRow_ = top;
        placeVisibleRows();
    }
    return 1;
}

int QEL_ScrolledList::leaveTest(int x, int y) {
    if (contains(x, y)) return 1;
    stopRepeat();
    return 0;
}

void QEL_ScrolledList::moveBy(int dx, int dy) {
    QEL_ManagerWidget::moveBy(dx, dy);
    // Rows hold absolute positions, so they must be placed again after a move; top row and
    // selection stay.
    doLayout();
}

void QEL_ScrolledList::unmanageChildren() {
    for (int i = 0; i < rows_.getSize(); ++i) getRow(i)->setManaged(false);
}

void QEL_ScrolledList::draw() {
    if (!beginDraw()) return;
    GraphicsSystem& gs = *currentGraphicsSystem();
    if (backgroundShape_)
        backgroundShape_->draw(x_, y_);
    else
        fillWith(background_, x_, y_, x_ + width_ - 1, y_ + height_ - 1);
    gs.setColor(foreground_);
    int uw = upWidth(), uh = upHeight(), dw = downWidth(), dh = downHeight();
    if (upShape_) {
        upShape_->draw(x_ + width_ - uw, y_);
    } else {
        int ax = x_ + trackLeft_, ay = y_ + trackTop_ - uh - 4;
        // Stores where the arrow is drawn, relative to the list, for onUpArrow() to test.
        upX_ = ax - x_, upY_ = ay - y_;
        gs.drawLine(ax + uw / 2, ay, ax, ay + uh);
        gs.drawLine(ax + uw / 2, ay, ax + uw, ay + uh);
        gs.drawLine(ax, ay + uh, ax + uw, ay + uh);
    }
    if (downShape_) {
        downShape_->draw(x_ + width_ - dw, y_ + height_ - dh);
    } else {
        int ax = x_ + trackLeft_, ay = y_ + trackBottom_ + 4;
        downX_ = ax - x_, downY_ = ay - y_;
        gs.drawLine(ax, ay, ax + dw, ay);
        gs.drawLine(ax + dw, ay, ax + dw / 2, ay + dh);
        gs.drawLine(ax, ay, ax + dw / 2, ay + dh);
    }
    // At least 1, so a list whose rows all fit does not divide by zero.
    int d = visibleRows_ < rowCount_ ? rowCount_ - visibleRows_ : 1;
    // The reverse of the sum in mouseMove(): with the same numbers, top row 20 gives 132 * 20 / 40
    // + 29 = 95.
    sliderY_ = (trackBottom_ - trackTop_ - sliderHeight()) * topRow_ / d + trackTop_;
    if (sliderShape_) {
        sliderShape_->draw(x_ + trackLeft_, y_ + sliderY_);
    } else {
        int l = x_ + trackLeft_, t = y_ + trackTop_, r = x_ + trackRight_, b = y_ + trackBottom_;
        gs.drawLine(l, t, r, t);
        gs.drawLine(r, t, r, b);
        gs.drawLine(r, b, l, b);
        gs.drawLine(l, b, l, t);
        gs.fillRect(l + 1, y_ + sliderY_, r - 1, y_ + sliderY_ + sliderHeight());
    }
    for (int k = 0; k < visibleRows_ && topRow_ + k < rowCount_; ++k) getRow(topRow_ + k)->draw();
}
