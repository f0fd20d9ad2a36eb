#pragma once

// Lets the map load place the treasures its cells mark: a random treasure for a -1 marker, the
// unique item n for a marker n > 0, each with the map value as treasure class; and lets a map
// make its NPCs into merchants on their first stock request and delete them with itself. The
// world thread installs them before it loads its first map.
void installTreasureMapHooks();
