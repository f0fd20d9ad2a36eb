// What the front screens (start, character slots, creation, credits, the main window's world
// screen) share: their pictures by table slot and index, the redraw of a board, and the name
// under which a shown screen is reported.
#pragma once

class QEL_BaseShape;
class QEL_Widget;

namespace front {

// A picture of a registered table slot; null when the table or the picture is missing.
QEL_BaseShape* picture(int slot, int index);
// The board laid out again (children added or moved) and redrawn.
void relayoutAndRedraw(QEL_Widget* board);
// Hover callbacks: the filter effect around the widget brightens, or no longer; the widget's
// board is redrawn.
void brightenParent(QEL_Widget* widget, int first, int second);
void dimParent(QEL_Widget* widget, int first, int second);
// Notes the screen that has just been shown (the script driver and the tests read it).
void noteShown(const char* name);

}  // namespace front
