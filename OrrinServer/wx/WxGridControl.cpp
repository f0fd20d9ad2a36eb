/*
 * Keeps a wxGrid and the base class's rows and columns in step: changed() copies them into the
 * window, and commitPendingEdit() copies the cell texts back.
 */
#include "OrrinServer/wx/WxGridControl.h"

#include "platform/ui/wx/WxControls.h"

WxGridControl::WxGridControl(wxWindow* parent, int controlId, const wxPoint& at, const wxSize& size)
    : grid_(new wxGrid(parent, wxIdOf(controlId), at, size)) {
    grid_->CreateGrid(0, 0);
    grid_->SetRowLabelSize(0);
}

// Resizes by the difference at the end: going from 5 columns to 3 calls DeleteCols(3, 2). The
// sizes must fit before the loops below address cells.
void WxGridControl::changed() {
    const int cols = static_cast<int>(columns_.size());
    const int rows = rowCount();
    if (grid_->GetNumberCols() < cols) grid_->AppendCols(cols - grid_->GetNumberCols());
    if (grid_->GetNumberCols() > cols) grid_->DeleteCols(cols, grid_->GetNumberCols() - cols);
    if (grid_->GetNumberRows() < rows) grid_->AppendRows(rows - grid_->GetNumberRows());
    if (grid_->GetNumberRows() > rows) grid_->DeleteRows(rows, grid_->GetNumberRows() - rows);
    for (int c = 0; c < cols; ++c) {
        const GridColumn& col = columns_[static_cast<size_t>(c)];
        grid_->SetColLabelValue(c, toWx(col.heading));
        // The widths are the grid's own units; a few pixels each.
        grid_->SetColSize(c, std::max(40, col.width * 3));
        // Read-only is written for each cell, true or false, since a cell kept from an earlier
        // table still has its old flag.
        for (int r = 0; r < rows; ++r) {
            grid_->SetCellValue(r, c, toWx(cell(r, c)));
            // The name column stays as the page filled it.
            grid_->SetReadOnly(r, c, col.option == 8);
        }
    }
}

// Text in an open editor is not yet in its cell, so it is saved before the cells are read.
void WxGridControl::commitPendingEdit() {
    if (grid_->IsCellEditControlEnabled()) grid_->SaveEditControlValue();
    grid_->DisableCellEditControl();
    for (int r = 0; r < rowCount() && r < grid_->GetNumberRows(); ++r)
        for (int c = 0; c < static_cast<int>(columns_.size()) && c < grid_->GetNumberCols(); ++c)
            rows_[static_cast<size_t>(r)][static_cast<size_t>(c)] = fromWx(grid_->GetCellValue(r, c));
}

// Gives -1 while no cell is current, as in an empty grid.
int WxGridControl::currentRow() const {
    return grid_->GetGridCursorRow();
}

int WxGridControl::currentColumn() const {
    return grid_->GetGridCursorCol();
}
