// Shared by the benchmarks whose scripted players log in by the whole road: the messages of
// the road and of a link travel, and the pacing of the password checks (at most so many in
// flight; one unanswered for 3 s counts as turned away as busy and is tried again).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock/Clock.h"
#include "qel/foundation/MsgTypes.h"
#include "server/net/ClientMsgTypes.h"
#include "server/world/ShapeMap.h"
#include "tests/support/ScriptedClient.h"

namespace road {

constexpr uint32_t CHECK_RETRY_MS = 3000;

inline std::vector<unsigned char> msg(int type) {
    return {static_cast<unsigned char>(type)};
}

inline std::vector<unsigned char> version() {
    auto m = msg(ClientMsgType::CLIENT_VERSION);
    pushTestInt(m, 124);
    return m;
}

// CREATE_CHARACTER (a Knight named after the account) or LIST_CHARACTERS.
inline std::vector<unsigned char> account(int type, const std::string& name) {
    auto m = msg(type);
    pushTestString(m, name);
    pushTestString(m, "pw");
    if (type == ClientMsgType::CREATE_CHARACTER) {
        pushTestInt(m, 0);
        pushTestString(m, name);
        for (int v : {0, 0, 0, 0}) pushTestInt(m, v);
    }
    return m;
}

// After the character slot: the game data and the first character.
inline void sendPlay(ScriptedClient& c) {
    auto d = msg(ClientMsgType::REQUEST_GAME_DATA);
    pushTestInt(d, 0);
    c.sendFrame(d);
    auto p = msg(ClientMsgType::PLAY_CHARACTER);
    pushTestInt(p, 1);
    c.sendFrame(p);
}

inline std::vector<unsigned char> enterWorld(const std::string& name) {
    auto e = msg(ClientMsgType::GAME_COMMAND);
    pushTestInt(e, ClientMsgType::GAME_COMMAND_ENTER_WORLD);
    pushTestString(e, name);
    pushTestString(e, "pw");
    pushTestInt(e, 0);
    return e;
}

// The arrival through the link of the journey, once the map is down.
inline std::vector<unsigned char> linkArrival() {
    auto a = msg(ClientMsgType::GAME_COMMAND);
    pushTestInt(a, ClientMsgType::GAME_COMMAND_MAP_LINK);
    pushTestString(a, "");
    pushTestString(a, "");
    return a;
}

// Acknowledges the parts of a map download that want it; true when an acknowledgement went.
inline bool ackDownload(ScriptedClient& c, const ScriptedMsg& m) {
    if (m.type == MsgType::MAP_START || (m.type == MsgType::MAP_TILE && m.bytes.size() > 5 &&
                                         (m.bytes[5] == TILE_LIST_END || m.bytes[5] == TILE_LIST_LINKS))) {
        c.sendType(ClientMsgType::MAP_CHUNK_ACK);
        return true;
    }
    return false;
}

// Starts waiting players' checks (P::startCheck) while fewer than allowed are in flight; a check
// unanswered for too long is tried again. P has step, checkSentAt and the steps CHARACTER (a
// check in flight) and AWAIT_CHECK (waiting for one).
template <class P>
int paceChecks(std::vector<P>& players, uint32_t now, int allowed) {
    int inFlight = 0, retries = 0;
    for (P& p : players) {
        if (p.step != P::CHARACTER) continue;
        if (tickDiff(now, p.checkSentAt) >= static_cast<int>(CHECK_RETRY_MS)) {
            p.step = P::AWAIT_CHECK;
            ++retries;
        } else {
            ++inFlight;
        }
    }
    for (P& p : players) {
        if (inFlight >= allowed) break;
        if (p.step != P::AWAIT_CHECK) continue;
        p.startCheck(now);
        ++inFlight;
    }
    return retries;
}

}  // namespace road
