// What the travel and login handlers share.
#pragma once

class Region;

// Every treasure of the region sends its map tile update again, to every hero of the region.
void resendTreasures(Region* region);
