#pragma once

// Lets the map load place the treasures its cells mark: a random treasure for a -1 marker, the
// unique item n for a marker n > 0, each with the map value as treasure class. The world thread
// installs them before it loads its first map.
void installTreasureMapHooks();
