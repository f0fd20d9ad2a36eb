// What the front screens (start, character slots, creation, credits, the main window's world
// screen) share: their pictures by table slot and index, the redraw of a board, and the name
// under which a shown screen is reported.
#pragma once

#include "qel/graphics/QEL_Widget.h"

class QEL_BaseShape;
class QEL_ShapeButton;

namespace front {

// A picture of a registered table slot; null when the table or the picture is missing.
QEL_BaseShape* picture(int slot, int index);
// A screen's 640 × 480 top widget with a picture of its table as background, over the gold of
// the client's colours when gold is set.
QEL_Widget* board(int slot, int index, bool gold);
// A picture button of a table: its normal and pressed pictures (none for a negative index) and what its
// release does.
QEL_ShapeButton* shapeButton(QEL_Widget* parent, int slot, int normal, int pressed,
                             QEL_WidgetCallback activate);
// A picture button inside a filter effect (amount 25) at (x, y) of the board: the filter
// brightens while the pointer is on the button. The filter, which takes the button's size.
QEL_Widget* filteredButton(QEL_Widget* board, int x, int y, int slot, int normal, int pressed,
                           QEL_WidgetCallback activate);
// A widget's place in its board.
void place(QEL_Widget* widget, int x, int y);
// The board laid out again (children added or moved) and redrawn.
void relayoutAndRedraw(QEL_Widget* board);
// Hover callbacks: the filter effect around the widget brightens, or no longer; the widget's
// board is redrawn.
void brightenParent(QEL_Widget* widget, int first, int second);
void dimParent(QEL_Widget* widget, int first, int second);
// Notes the screen that has just been shown (the script driver and the tests read it).
void noteShown(const char* name);

}  // namespace front
