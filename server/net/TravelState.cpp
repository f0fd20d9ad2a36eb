/*
 * Keeps one client's travel bookkeeping: a bounded queue of granted places, each used up when
 * claimed, and the client's own share of the server's shared map lists.
 */
#include "server/net/TravelState.h"

#include <algorithm>

#include "qel/foundation/QEL_String.h"

void TravelState::grant(const TravelDestination& where) {
    if (granted_.size() >= DESTINATION_LIMIT) granted_.pop_front();
    granted_.push_back(where);
}

bool TravelState::takeGrant(int x, int y, const std::string& map) {
    const QEL_String wanted(map.c_str());
    for (auto it = granted_.begin(); it != granted_.end(); ++it) {
        if (it->x == x && it->y == y && QEL_String(it->map.c_str()).equalsIgnoringCase(wanted)) {
            // Only the first match goes, so a place granted twice can be claimed twice.
            granted_.erase(it);
            return true;
        }
    }
    return false;
}

void TravelState::hold(std::vector<int>& list, std::deque<int>& mine, int mapId) {
    // Ids may repeat, one entry per hold: with 5, 5, 7, 8 held, adding 9 drops one 5.
    if (mine.size() >= MOVING_LIMIT) {
        auto oldest = std::find(list.begin(), list.end(), mine.front());
        if (oldest != list.end()) list.erase(oldest);
        mine.pop_front();
    }
    list.push_back(mapId);
    mine.push_back(mapId);
}

void TravelState::release(std::vector<int>& list, std::deque<int>& mine, int mapId) {
    auto entry = std::find(list.begin(), list.end(), mapId);
    if (entry != list.end()) list.erase(entry);
    auto own = std::find(mine.begin(), mine.end(), mapId);
    if (own != mine.end()) mine.erase(own);
}

// Each release shortens the client's share even when the server's list lacks the id, so both loops
// end.
void TravelState::releaseAll(std::vector<int>& movingTo, std::vector<int>& movingFrom) {
    while (!movingTo_.empty()) release(movingTo, movingTo_, movingTo_.front());
    while (!movingFrom_.empty()) release(movingFrom, movingFrom_, movingFrom_.front());
}
