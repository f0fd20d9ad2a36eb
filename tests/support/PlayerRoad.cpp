/*
 * Plays a player's side of the conversation with the server: the message builders make payloads,
 * and enterWorldByRoad and travelByLink send them in order, waiting for the answer that allows the
 * next step. Walks to a link are planned on a locally built copy of the sample map with
 * QEL_PathFinder, sent as PATH_STEPs, and checked by asking the server where the hero ended up.
 * Cells where a walk was stopped are collected in a blocked list, which the next plan avoids. The
 * built maps are the state shared between players, and a mutex guards them.
 */
#include "tests/support/PlayerRoad.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "qel/foundation/MapNpc.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/PathFinder.h"
#include "server/heroes/Hero.h"
#include "server/net/ClientMsgTypes.h"
#include "server/world/Location.h"
#include "server/world/ShapeMap.h"
#include "tools/worldgen/WorldGen.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr int VERSION = 124;
constexpr const char* PASSWORD = "pw";

// A payload starts with its one-byte type, and the fields are pushed after it.
Bytes msg(int type) {
    return {static_cast<unsigned char>(type)};
}

}  // namespace

Bytes roadVersionMsg() {
    Bytes m = msg(ClientMsgType::CLIENT_VERSION);
    pushTestInt(m, VERSION);
    return m;
}

// The type is a parameter because listing and creating characters both begin with the user and the
// password.
Bytes roadAccountMsg(int type, const std::string& user) {
    Bytes m = msg(type);
    pushTestString(m, user);
    pushTestString(m, PASSWORD);
    return m;
}

Bytes roadCreateMsg(const std::string& user, const std::string& name) {
    // The creation message extends the account message, so the user and password come before the
    // fields added here.
    Bytes m = roadAccountMsg(ClientMsgType::CREATE_CHARACTER, user);
    pushTestInt(m, 0);
    pushTestString(m, name);
    for (int v : {0, int{CLASS_KNIGHT}, 0, 0}) pushTestInt(m, v);
    return m;
}

// The password is a parameter here, unlike in roadAccountMsg, so a test can enter with one that
// differs from the account's.
Bytes roadEnterMsg(const std::string& user, const std::string& password) {
    Bytes m = msg(ClientMsgType::GAME_COMMAND);
    pushTestInt(m, ClientMsgType::GAME_COMMAND_ENTER_WORLD);
    pushTestString(m, user);
    pushTestString(m, password);
    pushTestInt(m, 0);
    return m;
}

void teachPlayerLayouts() {
    // Seventeen i fields and one s describe an item. The equipment, backpack, merchant and sell
    // list messages all share this tail, so a change to it has to suit each of them.
    const std::string record = std::string(17, 'i') + "s";  // an item's description
    const std::pair<int, std::string> layouts[] = {
        {MsgType::CHARACTER_SLOT, "iiisi"},
        {MsgType::CHARACTER_SAVED, ""},
        {MsgType::HERO_RECORD, "ss" + std::string(32, 'i')},
        {MsgType::HERO_STATS, std::string(25, 'i')},
        {MsgType::HERO_PLACED, std::string(7, 'i')},
        {MsgType::SPRITE_APPEAR, "iiiiiiisii"},
        {MsgType::SPRITE_REMOVE, "i"},
        // The monsters about walk up and strike.
        {MsgType::SPRITE_MOVE, "iii"},
        {MsgType::MELEE_ATTACK, "ii"},
        {MsgType::MELEE_RESULT, "iii"},
        {MsgType::MOVEMENT_STOPPED, ""},
        {MsgType::HERO_STEP, "ii"},
        {MsgType::EQUIPMENT_ITEM, "ii" + record},
        {MsgType::BACKPACK_ITEM, "iii" + record},
        {MsgType::BACKPACK_ITEM_LOADED, "iii" + record},
        {MsgType::SPELL_ADDED, std::string(9, 'i')},
        {MsgType::SPELLBOOK_END, ""},
        {MsgType::SKILL_VALUES, "iii"},
        {MsgType::EXPERIENCE, std::string(7, 'i')},
        {MsgType::FAMILY, "si"},
        {MsgType::UPDATE_HERO_SPRITE, "ii"},
        {MsgType::WALK_SPEED, "i"},
        {MsgType::COMBAT_RELEASE, "i"},
        {MsgType::PLAYER_LIST_ENTRY, "iis"},
        {MsgType::CHAT_MESSAGE, "iss"},
        {MsgType::RETURN_POSITION, "iis"},
        {MsgType::REGION_NOTICE, "si"},
        {MsgType::GOLD_PILE, "ii"},
        {MsgType::ITEM_SLOT_CLEARED, "ii"},
        {MsgType::HIT_POINTS, "i"},
        {MsgType::MANA, "i"},
        {MsgType::SPRITE_HIT_POINTS, "ii"},
        {MsgType::MERCHANT_STOCK_BEGIN, "i"},
        {MsgType::MERCHANT_STOCK_ITEM, "i" + record},
        {MsgType::MERCHANT_STOCK_END, ""},
        {MsgType::SELL_LIST_BEGIN, "i"},
        {MsgType::SELL_LIST_ITEM, "ii" + record + "i"},
        {MsgType::SELL_LIST_END, ""},
    };
    // The layouts are set on the ScriptedClient class and not on one client. The other functions
    // here do not call this, so it is up to the test to do so.
    for (const auto& [type, fields] : layouts) ScriptedClient::setLayout(type, fields);
}

bool finishMapDownload(ScriptedClient& c, int waitMs) {
    ScriptedMsg m;
    // Each acknowledgement asks for one more part of the map, and the inner loop reads until that
    // part ends. The limit of 200 rounds keeps a download that never completes from looping
    // forever.
    for (int n = 0; n < 200; ++n) {
        if (!c.sendType(ClientMsgType::MAP_CHUNK_ACK)) return false;
        for (;;) {
            if (!c.next(m, waitMs)) return false;
            if (m.type == MsgType::MAP_COMPLETE) return true;
            // Byte 5 follows the type byte and one four-byte int. The size test keeps a short
            // message from being read past its end; tiles of other kinds, and other messages, are
            // passed over.
            if (m.type == MsgType::MAP_TILE && m.bytes.size() > 5 &&
                (m.bytes[5] == TILE_LIST_END || m.bytes[5] == TILE_LIST_LINKS))
                break;
        }
    }
    return false;
}

namespace {

// The sample world's maps, built once for all the players of a process.
std::shared_ptr<const ShapeMap> sampleMap(const std::string& name, int maps) {
    static std::mutex lock;
    static std::map<std::pair<std::string, int>, std::shared_ptr<const ShapeMap>> built;
    // The lock is held while the map is built, so players asking for the same map at once wait for
    // a single build.
    std::lock_guard<std::mutex> hold(lock);
    auto& map = built[{name, maps}];
    // A build that gave null is tried again on the next call, since the stored entry is still
    // null.
    if (!map) map = sampleWorldMap(name, maps);
    return map;
}

}  // namespace

std::vector<unsigned char> pathStepsMsg(const std::vector<std::pair<int, int>>& route) {
    Bytes steps;
    for (size_t i = 0; i < route.size(); ++i) {
        Bytes step = msg(ClientMsgType::PATH_STEP);
        // Each step is a whole message with its own type byte. The route (3, 4), (5, 4) becomes
        // steps with 3, 4, 0 and 5, 4, 2, where the 2 marks the end of the walk.
        for (int v : {route[i].first, route[i].second, i + 1 == route.size() ? 2 : 0}) pushTestInt(step, v);
        steps.insert(steps.end(), step.begin(), step.end());
    }
    return steps;
}

namespace {

// The centre cell of the map's link of that name; false when there is none.
bool linkCentreOf(const ShapeMap& map, const std::string& link, int& x, int& y) {
    const RegionMapLink* target = map.findLinkByName(link.c_str());
    // Link cells are numbered on a grid half as wide as the map. A map narrower than two cells
    // gives a half of 0 and is refused before the division below.
    const int half = map.getWidth() / 2;
    if (!target || half <= 0) return false;
    const int c = target->getCell(), r = c / half;
    // Odd half-grid rows are shifted one cell to the right. On a map 20 wide, half is 10, so link
    // cell 13 is in row 1, column 3, and its centre is x = 2 * 3 + 1 = 7, y = 2.
    x = 2 * (c % half) + (r % 2);
    y = 2 * r;
    return true;
}

}  // namespace

bool besideLink(const std::string& map, const std::string& link, int x, int y, int maps) {
    const std::shared_ptr<const ShapeMap> shape = sampleMap(map, maps);
    int lx, ly;
    if (!shape || !linkCentreOf(*shape, link, lx, ly)) return false;
    // The centre itself is tested separately from its neighbours, so standing right on the link
    // counts as well.
    return (x == lx && y == ly) || Location::isAdjacentXY(x, y, lx, ly);
}

void noteCutShort(const std::vector<std::pair<int, int>>& route, int fromX, int fromY, int x, int y,
                  std::vector<std::pair<int, int>>& blocked) {
    if (route.empty()) return;
    // A hero still at the start was refused the very first step.
    if (x == fromX && y == fromY) blocked.push_back(route.front());
    // Otherwise the refused cell is the one after the cell reached: on the route (1, 0), (2, 0),
    // (3, 0), a stop at (2, 0) adds (3, 0). A stop on the last cell, or somewhere off the route,
    // adds nothing here.
    for (size_t i = 0; i + 1 < route.size(); ++i)
        if (route[i].first == x && route[i].second == y) blocked.push_back(route[i + 1]);
}

std::vector<std::pair<int, int>> linkRoute(const std::string& map, const std::string& link, int x, int y,
                                           int maps, const std::vector<std::pair<int, int>>& blocked) {
    std::vector<std::pair<int, int>> route;
    const std::shared_ptr<const ShapeMap> shape = sampleMap(map, maps);
    int tx, ty;
    // A missing map or link gives the same empty route as a link that cannot be reached, so
    // callers cannot tell these apart.
    if (!shape || !linkCentreOf(*shape, link, tx, ty)) return route;
    const int w = shape->getWidth(), h = shape->getHeight();
    QEL_PathFinder finder(w, h);
    finder.clearBlocked();
    // Bit 0 of the walk value decides whether a cell is open; the other bits are ignored. Note
    // that setBlocked and findPath take the row before the column, while the rest of this file
    // uses x before y.
    for (int cy = 0; cy < h; ++cy)
        for (int cx = 0; cx < w; ++cx)
            if ((shape->getWalkValue(cy * w + cx) & 1) == 0) finder.setBlocked(cy, cx);
    // The server's region blocks the cells of the NPCs too.
    for (const PtrListItem* n = shape->npcs().first(); n; n = n->next()) {
        const auto* npc = static_cast<const MapNpc*>(n->getPointer());
        // NPC positions are on the half grid, so they are doubled: an NPC at (3, 4) blocks column
        // 6, row 8. One past the right or bottom edge is skipped.
        if (2 * npc->getX() < w && 2 * npc->getY() < h) finder.setBlocked(2 * npc->getY(), 2 * npc->getX());
    }
    // Noted cells outside the map are dropped. The target and the start stay open even when
    // listed, because blocking either would leave no route at all.
    for (auto [bx, by] : blocked)
        if (bx >= 0 && bx < w && by >= 0 && by < h && (bx != tx || by != ty) && (bx != x || by != y))
            finder.setBlocked(by, bx);
    // A search over the whole map re-expands cells often: a generous budget of pops.
    if (finder.findPath(y, x, ty, tx, 2000) < 0) return route;
    // The finder gives the path from the link back to the start. The start cell is left out, since
    // the hero already stands there, and the list is reversed on return so that the first step
    // comes first.
    int row, col;
    for (bool more = finder.startWalkBack(row, col); more; more = finder.nextWalkBack(row, col))
        if (col != x || row != y) route.emplace_back(col, row);
    return {route.rbegin(), route.rend()};
}

std::vector<std::pair<int, int>> linkRouteRound(const std::string& map, const std::string& link, int x, int y,
                                                int maps, std::vector<std::pair<int, int>>& blocked) {
    std::vector<std::pair<int, int>> route = linkRoute(map, link, x, y, maps, blocked);
    // The second search is worth making only if noted cells could have caused the failure.
    // Clearing the caller's list also means that later calls start afresh.
    if (route.empty() && !blocked.empty()) {
        blocked.clear();
        route = linkRoute(map, link, x, y, maps);
    }
    return route;
}

namespace {

// Where the server has the hero: a step to a cell it cannot take is answered with its cell. A
// PING after it marks the end of the answers (a refused step is answered alike); the last
// HERO_STEP before the PONG is the probe's, and every HERO_STEP goes from the inbox.
bool heroCell(ScriptedClient& c, int& x, int& y, int waitMs) {
    // The step and the PING travel in one frame, so the PING is read after the step, and its PONG
    // shows that the step has been dealt with.
    Bytes probe = msg(ClientMsgType::PATH_STEP);
    for (int v : {0, 0, 0}) pushTestInt(probe, v);
    probe.push_back(static_cast<unsigned char>(ClientMsgType::PING));
    ScriptedMsg m;
    if (!c.sendFrame(probe) || !c.waitFor(MsgType::PONG, m, waitMs)) return false;
    bool found = false;
    auto& inbox = c.inbox();
    // The loop header has no increment because erase already returns the next entry; messages of
    // other types stay for later waits.
    for (auto it = inbox.begin(); it != inbox.end();) {
        if (it->type != MsgType::HERO_STEP) {
            ++it;
            continue;
        }
        // The type byte is at 0, so the two ints start at 1 and 5. Each HERO_STEP overwrites the
        // one before, which leaves x and y from the newest.
        x = readTestInt(it->bytes, 1);
        y = readTestInt(it->bytes, 5);
        found = true;
        it = inbox.erase(it);
    }
    return found;
}

// Walks the hero onto the link's cell, or a step beside it when someone stands there; another
// figure in the way is gone round on the next try.
bool walkToLink(ScriptedClient& c, const std::string& map, const std::string& link, int maps, int waitMs) {
    // The list lives through all four attempts, so each new route avoids every cell noted so far.
    std::vector<std::pair<int, int>> blocked;
    for (int attempt = 0; attempt < 4; ++attempt) {
        int x, y;
        // The position is asked for again on each attempt, because the last walk may have stopped
        // partway.
        if (!heroCell(c, x, y, waitMs)) return false;
        const auto route = linkRoute(map, link, x, y, maps, blocked);
        // On the link already (or no way there, which the server's refusal of the link shows).
        if (route.empty()) return true;
        int ax, ay;
        // The probe goes out after the whole route, so its answer tells where the walk ended,
        // whether it was finished or cut short.
        if (!c.sendFrame(pathStepsMsg(route)) || !heroCell(c, ax, ay, waitMs)) return false;
        if (besideLink(map, link, ax, ay, maps)) return true;
        noteCutShort(route, x, y, ax, ay, blocked);
    }
    return false;
}

}  // namespace

bool travelByLink(ScriptedClient& c, const std::string& link, const std::string& map, int maps, int waitMs) {
    ScriptedMsg m;
    // The walk comes first because the request for the link has to be made from its cell or from
    // beside it. True from walkToLink can also mean that no route was found, in which case the
    // wait for MAP_START fails.
    if (!walkToLink(c, map, link, maps, waitMs)) return false;
    Bytes follow = msg(ClientMsgType::FOLLOW_MAP_LINK);
    pushTestString(follow, link);
    if (!c.sendFrame(follow) || !c.waitFor(MsgType::MAP_START, m, waitMs) || !finishMapDownload(c, waitMs))
        return false;
    // The arrival is reported only after the whole map is in, and it names the same link that was
    // followed.
    Bytes arrive = msg(ClientMsgType::GAME_COMMAND);
    pushTestInt(arrive, ClientMsgType::GAME_COMMAND_MAP_LINK);
    pushTestString(arrive, link);
    pushTestString(arrive, "");
    return c.sendFrame(arrive) && c.waitFor(MsgType::HERO_PLACED, m, waitMs);
}

bool passRoadVersionCheck(ScriptedClient& c, int waitMs) {
    ScriptedMsg m;
    // An answer is not enough: its first int must be 0 for the check to pass.
    return c.sendFrame(roadVersionMsg()) && c.waitFor(MsgType::VERSION_CHECK, m, waitMs) &&
           readTestInt(m.bytes, 1) == 0;
}

int enterWorldByRoad(ScriptedClient& c, const std::string& user, const std::string& name, bool create,
                     int waitMs) {
    ScriptedMsg m;
    if (!passRoadVersionCheck(c, waitMs)) return -1;
    // No answer to the creation is awaited here. The list request follows at once, and its
    // CHARACTER_SLOT is the first reply waited for.
    if (create && !c.sendFrame(roadCreateMsg(user, name))) return -1;
    if (!c.sendFrame(roadAccountMsg(ClientMsgType::LIST_CHARACTERS, user)) ||
        !c.waitFor(MsgType::CHARACTER_SLOT, m, waitMs))
        return -1;
    // The waits keep the order of the road: the game data has to be answered before the character
    // is played, and the map has to be complete before the hero enters.
    Bytes data = msg(ClientMsgType::REQUEST_GAME_DATA);
    pushTestInt(data, 0);
    if (!c.sendFrame(data) || !c.waitFor(MsgType::LOADING_GAME_DATA, m, waitMs)) return -1;
    Bytes play = msg(ClientMsgType::PLAY_CHARACTER);
    pushTestInt(play, 1);
    if (!c.sendFrame(play) || !c.waitFor(MsgType::MAP_START, m, waitMs) || !finishMapDownload(c, waitMs))
        return -1;
    // The same m is used for all three waits, and ENTER_GAME comes last, so the result read below
    // is taken from that message and not from the hero's record or stats.
    if (!c.sendFrame(roadEnterMsg(user)) || !c.waitFor(MsgType::HERO_RECORD, m, waitMs) ||
        !c.waitFor(MsgType::HERO_STATS, m, waitMs) || !c.waitFor(MsgType::ENTER_GAME, m, waitMs))
        return -1;
    return readTestInt(m.bytes, 1);
}
