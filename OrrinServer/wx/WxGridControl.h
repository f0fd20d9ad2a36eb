// The console's grid on wx: the rows and columns the messages build, shown in a wxGrid whose
// cells the operator edits. Before values are read (finishing the edit), an open cell editor is
// closed and every cell's text is taken back into the rows.
#pragma once

#include <wx/grid.h>

#include "OrrinServer/GridControl.h"

class WxGridControl : public GridControl {
public:
    WxGridControl(wxWindow* parent, int controlId, const wxPoint& at, const wxSize& size);
    wxGrid* window() const { return grid_; }

protected:
    void commitPendingEdit() override;
    void changed() override;
    int currentRow() const override;
    int currentColumn() const override;

private:
    wxGrid* grid_;
};
