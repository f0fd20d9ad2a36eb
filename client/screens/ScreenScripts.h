// What the script driver asks of the game screens: a talk to a merchant as the map's NPC talk
// makes it, the middle of a named widget on the game-screens window's surface (for a pointer that
// clicks there), and the merchant's rows as they stand.
#pragma once

#include <string>

namespace screen_scripts {

// Records the merchant and its cell and asks for its stock.
void talkToMerchant(int npc, int x, int y);
// The middle of a widget on surface 2: "row N" (the merchant's or, while it is shown, the sell
// screen's row), "yes" and "no" (the question), "points" (the stats screen's button), "plus N"
// and "minus N" (stat row N of the stat-point screen), "done" (the stat-point screen's), "switch"
// (the shown trade screen's list switch), "slot N" and "use" (backpack slot N, the Use Item
// button). False for a name it does not know.
bool widgetMiddle(const std::string& name, int n, int& x, int& y);
// "\"prices\":[...],\"pending\":[...],\"kinds\":[...]" of the merchant's 18 rows (kind -1: no
// stock for the row), then "\"sellRows\":[[price, equipped, kind],...]" of the sell list's shown
// entries.
std::string merchantRowsJson();

}  // namespace screen_scripts
