// What one client may still do between maps: the arrival the server expects after the next map
// download, the places the server itself sent the client to (a failed link's way back, a recall
// mark, the game master's teleport), and the entries this client holds in the server's lists of
// maps being travelled to and from. A client can only complete a journey the server started,
// and the lists cannot be filled for ever by repeating requests.
//
// World thread only.
#pragma once

#include <deque>
#include <string>
#include <vector>

struct TravelDestination {
    int x = 0;
    int y = 0;
    std::string map;
};

class TravelState {
public:
    // Why the hero is between maps; the values are the arrival sub-commands of GAME_COMMAND.
    enum Pending { NONE = 0, LINK = 9, RESPAWN = 48, RETURN_TO_START = 96, TELEPORT = 153 };

    // Places sent to the client that a TELEPORT may ask for; the oldest goes first.
    static constexpr size_t DESTINATION_LIMIT = 8;
    // Entries one client may hold in each of mapsMovingTo and mapsMovingFrom.
    static constexpr size_t MOVING_LIMIT = 4;

    void expect(Pending kind, const TravelDestination& where = TravelDestination()) {
        pending_ = kind;
        arrival_ = where;
    }
    Pending pending() const { return pending_; }
    const TravelDestination& arrival() const { return arrival_; }
    void arrived() { pending_ = NONE; }

    void grant(const TravelDestination& where);
    // Takes a granted destination of that cell and map (map names compared ignoring case);
    // false when the server sent no such place.
    bool takeGrant(int x, int y, const std::string& map);

    // Appends the map id to the server's list, first dropping this client's oldest entry when it
    // holds MOVING_LIMIT already.
    void holdMovingTo(std::vector<int>& list, int mapId) { hold(list, movingTo_, mapId); }
    void holdMovingFrom(std::vector<int>& list, int mapId) { hold(list, movingFrom_, mapId); }
    // Removes one entry of the id from the server's list (the first match), and from this
    // client's share when it holds one.
    void releaseMovingTo(std::vector<int>& list, int mapId) { release(list, movingTo_, mapId); }
    void releaseMovingFrom(std::vector<int>& list, int mapId) { release(list, movingFrom_, mapId); }
    // Gives back every entry this client holds (the client goes).
    void releaseAll(std::vector<int>& movingTo, std::vector<int>& movingFrom);
    size_t heldMovingTo() const { return movingTo_.size(); }

private:
    static void hold(std::vector<int>& list, std::deque<int>& mine, int mapId);
    static void release(std::vector<int>& list, std::deque<int>& mine, int mapId);

    Pending pending_ = NONE;
    TravelDestination arrival_;
    std::deque<TravelDestination> granted_;
    std::deque<int> movingTo_;
    std::deque<int> movingFrom_;
};
