// What the travel and login handlers share, and what other code that sends a client travelling
// uses.
#pragma once

#include <string>

class Region;
class RegionMapLink;
class ServedClient;

// Every treasure of the region sends its map tile update again, to every hero of the region.
void resendTreasures(Region* region);

// RETURN_POSITION: the client is to come back to (x, y) on the map, which it does with TELEPORT.
// Every place the server sends a client to goes through here (the way back after a failed
// journey, the recall marks), so that the TELEPORT that follows is accepted.
void sendReturnPosition(ServedClient* client, int x, int y, const std::string& map);

// The region cell at the centre of the link's coarse cell; false on a region too narrow for one.
bool linkCentre(const Region* region, const RegionMapLink& link, int& x, int& y);

// A cell near the start: start plus a random up..upMax, or minus a random down..downMax, the
// sign by a random 0..1; drawn from the arrivals' sequence (QEL_Random::arrivalRange).
int startOffset(int start, int up, int upMax, int down, int downMax);
