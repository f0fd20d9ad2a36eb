// The play run: the server host's core with its sockets on the sample world of 20 maps
// (worldgen's ring of wilds with monster sources), and a crowd of scripted players in worker
// processes of their own, every player on its own loopback address. Each logs in by the whole
// road (cheap account checks, paced: at most 48 in flight over all workers, a retry after 3 s),
// then follows the links of the ring a random number of times with a short stop on each map, so
// that the crowd is spread over the maps before the measured time begins (players that log in
// over the same seconds would otherwise travel the ring together, a few hundred heroes to a map).
// These hops stand in for players who have been on their maps a while: the run has the server's
// operator setting debugCommands on until every player has settled, so that a hop follows its
// link from where the hero stands (a walk across each map of the way would take minutes), and
// takes the setting back on the world thread before the measured play.
// The spreading has a time (ORRIN_PLAY_SPREAD_SECONDS, 120, from the moment a worker's players
// are all in the world): once it is used up, a player between hops settles where it stands, and
// one on its way finishes the hop first.
// For the measured time each walks a cell at a time with PATH_STEP (towards the nearest monster
// it knows of, else at random), strikes with ATTACK_MELEE a monster next to it, walks to the
// links of the ring with PATH_STEP and follows them every 30 to 45 s (the town, StartMap, they pass
// through: they set off again 2 to 5 s after they came), chats to everybody every
// 30 s, keeps a PING going every second and answers every heartbeat. Every travel of the
// measured play walks to the link first: the server lets a hero follow a link only from its cell
// or a cell beside it. (The soak's players walk to their links while spreading too.)
//
// Figures: how late a 10 ms tick on the world's time-request queue runs (late due requests),
// the length of the world's passes, the PING round trip as the players see it, beside the bare
// echo server's (tools/echoserver driven by tools/netload, one PING in flight per client) at the
// same client count, messages a second both ways, the server's memory, the world thread's CPU
// per player-second and the players the server dropped (as dead or otherwise) while they played,
// which must be none.
//
// ORRIN_PLAY_CLIENTS (500), ORRIN_PLAY_SECONDS (60) and ORRIN_PLAY_WORKERS (8) change the run;
// the workers run at ORRIN_PLAY_WORKER_NICE (10, 0 for the server's own priority), since players
// would be on machines of their own;
// ORRIN_PLAY_CLIENTS=2000 ORRIN_PLAY_SECONDS=600 is the full one.
//
// The soak: the sanitizer build's server host (when it is built) on the same world, with
// tools/netload --soak's hostile clients beside 16 players of the play run, for
// ORRIN_PLAY_SOAK_SECONDS (120; 600 for the full one): no crash or sanitizer report, no player
// lost, the host's memory after warm-up beside its end.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/BenchKit.h"
#include "bench/ProcessKit.h"
#include "bench/RoadKit.h"
#include "platform/clock/Clock.h"
#include "qel/foundation/MsgTypes.h"
#include "server/heroes/AccountStore.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/NetSettings.h"
#include "server/net/SocketServer.h"
#include "server/net/hbServer.h"
#include "server/world/ConsoleServices.h"
#include "server/world/GameServer.h"
#include "server/world/ShapeMap.h"
#include "server/world/WorldThread.h"
#include "tests/support/CheapAccounts.h"
#include "tests/support/PlayerRoad.h"
#include "tests/support/ScriptedClient.h"
#include "tests/support/WorldFixture.h"
#include "tools/worldgen/WorldGen.h"

namespace {

constexpr int WORLD_MAPS = 20;
constexpr int WILDS = WORLD_MAPS - 2;
constexpr int CHECKS_IN_FLIGHT = 48;
constexpr int LEAVE_LINK_STEPS = 12;
// The log-in and the spreading walks (ORRIN_PLAY_SETTLE_SECONDS): a player may travel the whole
// ring before it settles.
constexpr int SETTLE_LIMIT_S = 900;

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

uint64_t nowUs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

long rssKb(pid_t pid) {
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %ld", &kb) == 1) break;
    std::fclose(f);
    return kb;
}

bool readAll(int fd, void* to, size_t n) {
    auto* p = static_cast<unsigned char*>(to);
    while (n > 0) {
        const ssize_t k = read(fd, p, n);
        if (k <= 0) return false;
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

bool writeAll(int fd, const void* from, size_t n) {
    auto* p = static_cast<const unsigned char*>(from);
    while (n > 0) {
        const ssize_t k = write(fd, p, n);
        if (k <= 0) return false;
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

using road::msg;

// Where a link of the ring leads: the map the hero arrives on.
std::string destinationOf(const std::string& map, const std::string& link) {
    if (link == "ToDarkWood") return "DarkWood";
    if (link == "ToTown") return "StartMap";
    if (link == "ToWild01") return wildName(1);
    const int i = std::atoi(map.c_str() + 4);
    return i >= WILDS ? "StartMap" : wildName(i + 1);
}

// What a worker is told to do, and what it tells back.
struct WorkerOrder {
    int port, backPort, first, count, checks, seconds;
    // The server lets a hero follow a link from anywhere while the crowd spreads (the operator's
    // debug setting): the hops skip the walk to the link.
    bool hopFromAnywhere;
};
struct WorkerTally {
    int entered = 0, retries = 0, lost = 0, travels = 0, steps = 0, blows = 0, kills = 0, deaths = 0,
        chats = 0, linkSteps = 0, shortWalks = 0, refusedLinks = 0;
    // While the crowd spreads, before the measured play.
    int spreadTravels = 0, spreadRefused = 0, spreadShort = 0, spreadDeaths = 0;
    int spreadStopped = 0;  // players settled by the spreading time, hops left
    int inMs = 0;           // from the worker's start until its players were all in the world
    long long messagesIn = 0, messagesOut = 0;
    int onMap[WORLD_MAPS] = {};  // players on each map at the end (StartMap, the wilds, DarkWood)
};

// The place of a map in WorkerTally::onMap.
int mapIndex(const std::string& map) {
    if (map == "StartMap") return 0;
    if (map == "DarkWood") return WORLD_MAPS - 1;
    return std::clamp(std::atoi(map.c_str() + 4), 1, WILDS);
}

// One scripted player: the road into the world, then play.
struct Player {
    enum Step {
        VERSION,
        AWAIT_CHECK,
        CHARACTER,
        START_MAP,
        ENTERING,
        PLAYING,
        SETTING_OFF,
        WALKING,
        TRAVELLING,
        ARRIVING,
        RETURNING,
        DEAD
    };
    ScriptedClient* c = nullptr;
    std::string account;
    Step step = VERSION;
    uint32_t checkSentAt = 0;
    int heroId = 0, x = 0, y = 0, walkPeriod = 1000, detour = 0;
    // Steps still to take away from the link the hero arrived by, from where it arrived: a
    // player steps off the link before it looks round, or arrivals would crowd the cells from
    // which the link can be followed (where a map's way in is its way out).
    int leaveSteps = 0, arrivedX = 0, arrivedY = 0;
    int hops = 0;  // quick travels left before the player settles on a map
    bool settled = false, entered = false;
    std::string map = "StartMap", link;
    std::vector<std::pair<int, int>> route;    // the walk to the link under way
    size_t routeAt = 0;                        // its steps sent
    std::vector<std::pair<int, int>> blocked;  // cells others stood on, on the way to the link
    int walkFromX = 0, walkFromY = 0;
    int pongsBefore = 0;                          // PONGs of PINGs sent before the one awaited
    std::map<int, std::pair<int, int>> monsters;  // sprite id -> cell, on the current map
    uint32_t nextTravel = 0, nextChat = 0, nextStep = 0, nextBlow = 0, nextPing = 0;
    uint64_t pingSentUs = 0;
    unsigned seed = 1;
    WorkerTally* tally = nullptr;
    std::vector<uint32_t>* pingUs = nullptr;
    bool measuring = false;
    bool hopFromAnywhere = false;  // while spreading: follow the link where the hero stands

    unsigned roll() { return seed = seed * 1103515245u + 12345u, seed >> 16; }
    void send(const std::vector<unsigned char>& m) {
        c->sendFrame(m);
        ++tally->messagesOut;
    }
    void begin() { send(road::version()); }
    void startCheck(uint32_t now) {
        send(road::account(ClientMsgType::CREATE_CHARACTER, account));
        send(road::account(ClientMsgType::LIST_CHARACTERS, account));
        checkSentAt = now;
        step = CHARACTER;
    }
    void handle(const ScriptedMsg& m, uint32_t now) {
        ++tally->messagesIn;
        auto at = [&m](size_t offset) {
            return m.bytes.size() >= offset + 4 ? readTestInt(m.bytes, offset) : 0;
        };
        switch (m.type) {
            case MsgType::VERSION_CHECK:
                if (step == VERSION) step = AWAIT_CHECK;
                return;
            case MsgType::CHARACTER_SLOT:
                if (step != CHARACTER) return;
                road::sendPlay(*c);
                tally->messagesOut += 2;
                step = START_MAP;
                return;
            case MsgType::MAP_TILE:
            case MsgType::MAP_START:
                if (road::ackDownload(*c, m)) ++tally->messagesOut;
                return;
            case MsgType::MAP_COMPLETE:
                if (step == START_MAP) {
                    send(road::enterWorld(account));
                    step = ENTERING;
                } else if (step == TRAVELLING) {
                    send(road::linkArrival());
                    step = ARRIVING;
                } else if (step == DEAD) {
                    auto back = msg(ClientMsgType::GAME_COMMAND);
                    for (int v : {int{ClientMsgType::GAME_COMMAND_RETURN_AFTER_DEATH}, 0, 0})
                        pushTestInt(back, v);
                    pushTestString(back, "");
                    send(back);
                } else if (step == RETURNING) {
                    auto back = msg(ClientMsgType::GAME_COMMAND);
                    for (int v : {int{ClientMsgType::GAME_COMMAND_TELEPORT}, x, y}) pushTestInt(back, v);
                    pushTestString(back, map);
                    send(back);
                }
                return;
            case MsgType::RETURN_POSITION:
                // A link refused: back where the hero stands, as the client's teleport goes.
                if (step != TRAVELLING) return;
                x = at(1);
                y = at(5);
                {
                    auto back = msg(ClientMsgType::TELEPORT);
                    for (int v : {x, y}) pushTestInt(back, v);
                    pushTestString(back, map);
                    send(back);
                }
                ++(measuring ? tally->refusedLinks : tally->spreadRefused);
                step = RETURNING;
                return;
            case MsgType::ENTER_GAME:
                step = PLAYING;
                entered = true;
                hops = static_cast<int>(roll() % WORLD_MAPS);
                nextTravel = now + 500 + roll() % 1000;
                nextChat = now + roll() % 30000;
                nextPing = now + roll() % 1000;
                return;
            case MsgType::HERO_PLACED:
                heroId = at(1);
                x = at(5);
                y = at(9);
                walkPeriod = std::max(100, at(21));
                if (step == DEAD) map = "StartMap", blocked.clear(), monsters.clear();
                if (step == RETURNING || step == DEAD) {
                    step = PLAYING;
                    nextTravel = now + 500 + roll() % 1000;
                    return;
                }
                if (step == ARRIVING) {
                    map = destinationOf(map, link);
                    blocked.clear();
                    leaveSteps = LEAVE_LINK_STEPS;
                    arrivedX = x, arrivedY = y;
                    ++(measuring ? tally->travels : tally->spreadTravels);
                    step = PLAYING;
                    // The walled town is a place to pass through on the way round: there a
                    // player sets off again soon (with the whole crowd wandering in the town,
                    // its gates jam and the town keeps half of it).
                    nextTravel = now + (hops > 0             ? 500 + roll() % 1000
                                        : map == "StartMap" ? 2000 + roll() % 3000
                                                            : 30000 + roll() % 15000);
                    if (hops > 0)
                        --hops;
                    else
                        settled = true;
                }
                return;
            case MsgType::HERO_STEP:
                // Refused: back where the server has us, and the next step goes round; a walk to
                // a link ends there.
                x = at(1);
                y = at(5);
                detour = 3;
                if (step == WALKING && routeAt < route.size()) endWalk();
                return;
            case MsgType::SPRITE_APPEAR:
                if (at(25) == 1) monsters[at(1)] = {at(5), at(9)};
                return;
            case MsgType::SPRITE_MOVE: {
                auto it = monsters.find(at(1));
                if (it != monsters.end()) it->second = {at(5), at(9)};
                return;
            }
            case MsgType::SPRITE_REMOVE:
                monsters.erase(at(1));
                return;
            case MsgType::ENTITY_KILLED:
                if (at(1) == heroId) {
                    // The server brings the hero back to the start map after a while: the download
                    // comes, then the return after death places it there.
                    ++(measuring ? tally->deaths : tally->spreadDeaths);
                    step = DEAD;
                }
                if (monsters.erase(at(1)) && measuring)
                    ++tally->kills;  // a monster's death, as one player saw it
                return;
            case MsgType::PONG:
                if ((step == SETTING_OFF || step == WALKING) && pongsBefore == 0) {
                    if (step == SETTING_OFF)
                        walkToLink(now);
                    else if (routeAt == route.size())
                        walkEnded(now);
                    return;
                }
                if (pongsBefore > 0) --pongsBefore;
                if (pingSentUs && measuring) pingUs->push_back(static_cast<uint32_t>(nowUs() - pingSentUs));
                pingSentUs = 0;
                return;
            default:
                return;
        }
    }
    // Off to the link: a PING first, so that the walk starts where the server has the hero
    // once the answers to the steps before it are in.
    void setOff() {
        send(msg(ClientMsgType::PING));
        pongsBefore = pingSentUs ? 1 : 0;
        step = SETTING_OFF;
    }
    // The walk to the link's cell, a step a walk period as the client walks (play sends them).
    void walkToLink(uint32_t now) {
        walkFromX = x, walkFromY = y;
        route = linkRouteRound(map, link, x, y, WORLD_MAPS, blocked);
        routeAt = 0;
        nextStep = now;
        step = WALKING;
        if (route.empty()) endWalk();
    }
    void walkStep(uint32_t now) {
        const auto [sx, sy] = route[routeAt];
        ++routeAt;
        auto m = msg(ClientMsgType::PATH_STEP);
        for (int v : {sx, sy, routeAt == route.size() ? 2 : 0}) pushTestInt(m, v);
        send(m);
        x = sx, y = sy;
        if (measuring) ++tally->linkSteps;
        nextStep = now + static_cast<uint32_t>(walkPeriod);
        if (routeAt == route.size()) endWalk();
    }
    // No more steps: a PING marks the end of the server's answers to them.
    void endWalk() {
        routeAt = route.size();
        send(msg(ClientMsgType::PING));
        pongsBefore = pingSentUs ? 1 : 0;
    }
    // The end of the walk's answers: near the link, the hero follows it; cut short, it tries
    // again a moment later from where it stands.
    void walkEnded(uint32_t now) {
        if (besideLink(map, link, x, y, WORLD_MAPS)) {
            followLink();
            return;
        }
        ++(measuring ? tally->shortWalks : tally->spreadShort);
        noteCutShort(route, walkFromX, walkFromY, x, y, blocked);
        step = PLAYING;
        nextTravel = now + 200 + roll() % 300;
    }
    // The nearest monster known on the map.
    const std::pair<const int, std::pair<int, int>>* nearest() const {
        const std::pair<const int, std::pair<int, int>>* best = nullptr;
        int bestD = 1 << 20;
        for (const auto& m : monsters) {
            const int d = std::max(std::abs(m.second.first - x), std::abs(m.second.second - y));
            if (d < bestD) bestD = d, best = &m;
        }
        return best;
    }
    bool ready() const { return step == PLAYING && settled; }
    // The measured play begins: the next travel at a point of the usual stop, as if the player
    // had been on its map for a while.
    void startPlay(uint32_t now) {
        measuring = true;
        nextTravel = now + (map == "StartMap" ? 2000 + roll() % 3000 : roll() % 45000);
        nextChat = now + roll() % 30000;
        nextStep = now + roll() % 1000;
    }
    // While the crowd spreads, a player only travels the ring; once the spreading time is up, a
    // player between hops stays where it is.
    void spread(uint32_t now, bool timeUp) {
        if (step < PLAYING || settled) return;
        if (timeUp && step == PLAYING) {
            settled = true;
            ++tally->spreadStopped;
            return;
        }
        if (step == WALKING && routeAt < route.size() && tickDiff(now, nextStep) >= 0) walkStep(now);
        if (step == PLAYING && tickDiff(now, nextTravel) >= 0) travel();
    }
    // Off to the link of the ring out of this map.
    void travel() {
        link = map == "StartMap"   ? (roll() % 10 == 0 ? "ToDarkWood" : "ToWild01")
               : map == "DarkWood" ? "ToTown"
                                   : "On";
        if (hopFromAnywhere && !measuring) {
            followLink();
            return;
        }
        setOff();
    }
    // Through the link: the next map's download follows.
    void followLink() {
        auto m = msg(ClientMsgType::FOLLOW_MAP_LINK);
        pushTestString(m, link);
        send(m);
        monsters.clear();
        step = TRAVELLING;
    }
    void play(uint32_t now) {
        if (step < PLAYING) return;
        if (step != SETTING_OFF && step != WALKING && !pingSentUs && tickDiff(now, nextPing) >= 0) {
            send(msg(ClientMsgType::PING));
            pingSentUs = nowUs();
            nextPing = now + 1000;
        }
        if (step == WALKING && routeAt < route.size() && tickDiff(now, nextStep) >= 0) walkStep(now);
        if (step != PLAYING) return;
        if (tickDiff(now, nextChat) >= 0) {
            auto m = msg(ClientMsgType::CHAT);
            pushTestInt(m, -1);
            pushTestString(m, "on the road");
            send(m);
            ++tally->chats;
            nextChat = now + 30000;
        }
        if (tickDiff(now, nextTravel) >= 0) {
            travel();
            return;
        }
        const auto* target = nearest();
        if (target &&
            std::max(std::abs(target->second.first - x), std::abs(target->second.second - y)) <= 1) {
            if (tickDiff(now, nextBlow) < 0) return;
            auto m = msg(ClientMsgType::ATTACK_MELEE);
            pushTestInt(m, target->first);
            send(m);
            ++tally->blows;
            nextBlow = now + 1800;
            return;
        }
        if (tickDiff(now, nextStep) < 0) return;
        int dx, dy;
        if (leaveSteps > 0 && detour == 0) {
            --leaveSteps;
            dx = (x > arrivedX) - (x < arrivedX);
            dy = (y > arrivedY) - (y < arrivedY);
            if (dx == 0 && dy == 0) dx = static_cast<int>(roll() % 3) - 1, dy = static_cast<int>(roll() % 3) - 1;
        } else if (target && detour == 0) {
            dx = (target->second.first > x) - (target->second.first < x);
            dy = (target->second.second > y) - (target->second.second < y);
        } else {
            if (detour > 0) --detour;
            dx = static_cast<int>(roll() % 3) - 1;
            dy = static_cast<int>(roll() % 3) - 1;
        }
        if (dx == 0 && dy == 0) dx = 1;
        auto m = msg(ClientMsgType::PATH_STEP);
        for (int v : {x + dx, y + dy, 0}) pushTestInt(m, v);
        send(m);
        x += dx;
        y += dy;
        ++tally->steps;
        nextStep = now + static_cast<uint32_t>(walkPeriod) + roll() % 200;
    }
};

void drive(ScriptedCrowd& crowd, std::vector<Player>& players, uint32_t untilMs, int checks,
           WorkerTally& tally, bool playing) {
    const uint32_t start = tickCount();
    const uint32_t spreadMs =
        static_cast<uint32_t>(std::max(0, envInt("ORRIN_PLAY_SPREAD_SECONDS", 120))) * 1000u;
    bool allIn = false;
    uint32_t spreadEnd = 0;
    while (tickDiff(tickCount(), untilMs) < 0) {
        crowd.pump(5);
        const uint32_t now = tickCount();
        if (!playing) tally.retries += road::paceChecks(players, now, checks);
        if (!playing && !allIn &&
            std::all_of(players.begin(), players.end(), [](const Player& p) { return p.entered; })) {
            allIn = true;
            tally.inMs = tickDiff(now, start);
            spreadEnd = now + spreadMs;
        }
        const bool timeUp = allIn && tickDiff(now, spreadEnd) >= 0;
        for (size_t i = 0; i < players.size(); ++i) {
            auto& inbox = crowd[i].inbox();
            while (!inbox.empty()) {
                players[i].handle(inbox.front(), now);
                inbox.pop_front();
            }
            if (playing)
                players[i].play(now);
            else
                players[i].spread(now, timeUp);
        }
        if (!playing &&
            std::all_of(players.begin(), players.end(), [](const Player& p) { return p.ready(); }))
            return;
    }
}

// A worker process: its players through the road, the entered count up, then play on the go
// byte, then the tally and the round trips up. Never returns.
[[noreturn]] void runWorker(int up, int down) {
    WorkerOrder o{};
    if (!readAll(down, &o, sizeof o)) _exit(1);
    teachPlayerLayouts();
    ScriptedClient::Options base;
    base.serverPort = o.port;
    base.connectBackPort = o.backPort;
    base.answerHeartbeats = true;
    WorkerTally tally;
    std::vector<uint32_t> pingUs;
    ScriptedCrowd crowd;
    std::vector<Player> players;
    if (crowd.open(o.count, base, o.first)) {
        crowd.waitAll(MsgType::SERVER_INFO, 60000);
        players.resize(crowd.size());
        for (size_t i = 0; i < players.size(); ++i) {
            Player& p = players[i];
            p.c = &crowd[i];
            p.account = "p" + std::to_string(o.first + static_cast<int>(i));
            p.seed = static_cast<unsigned>(o.first + i) * 7919u + 1;
            p.tally = &tally;
            p.pingUs = &pingUs;
            p.hopFromAnywhere = o.hopFromAnywhere;
            p.begin();
        }
        const int limitS = envInt("ORRIN_PLAY_SETTLE_SECONDS", SETTLE_LIMIT_S);
        drive(crowd, players, tickCount() + static_cast<uint32_t>(limitS) * 1000u, o.checks, tally, false);
    }
    tally.entered = static_cast<int>(
        std::count_if(players.begin(), players.end(), [](const Player& p) { return p.ready(); }));
    if (tally.entered < static_cast<int>(players.size())) {
        // Where the ones that never settled are stuck: their step and map.
        std::map<std::pair<int, std::string>, int> stuck;
        for (const Player& p : players)
            if (!p.ready()) ++stuck[{p.step, p.map}];
        for (const auto& [where, n] : stuck)
            std::fprintf(stderr, "play run worker: %d players not settled, at step %d on %s\n", n,
                         where.first, where.second.c_str());
    }
    writeAll(up, &tally.entered, sizeof tally.entered);
    // The other workers may take a while yet: meanwhile the players answer heartbeats and
    // read what comes, so that the server never finds them idle before the play starts.
    for (;;) {
        pollfd order{down, POLLIN, 0};
        const int ready = poll(&order, 1, 0);
        if (ready < 0 && errno != EINTR) _exit(1);
        if (ready > 0) break;
        crowd.pump(20);
        const uint32_t now = tickCount();
        for (size_t i = 0; i < players.size(); ++i) {
            auto& inbox = crowd[i].inbox();
            for (; !inbox.empty(); inbox.pop_front()) players[i].handle(inbox.front(), now);
        }
    }
    char go = 0;
    if (!readAll(down, &go, 1)) _exit(1);
    for (Player& p : players) p.startPlay(tickCount());
    tally.messagesIn = tally.messagesOut = 0;
    drive(crowd, players, tickCount() + static_cast<uint32_t>(o.seconds) * 1000u, o.checks, tally, true);
    for (size_t i = 0; i < players.size(); ++i) {
        if (crowd[i].connectBackClosed(0)) ++tally.lost;
        ++tally.onMap[mapIndex(players[i].map)];
    }
    const size_t n = pingUs.size();
    writeAll(up, &tally, sizeof tally);
    writeAll(up, &n, sizeof n);
    writeAll(up, pingUs.data(), n * sizeof(uint32_t));
    // The players stay connected until the run has stopped counting drops: the parent closes
    // the pipe (or ends this process) when it is done with the server.
    readAll(down, &go, 1);
    crowd.clear();
    _exit(0);
}

// The worker processes of one run.
class Workers {
public:
    // Forks them now, before the caller starts threads; they wait for their orders.
    explicit Workers(int count) {
        for (int w = 0; w < count; ++w) {
            int up[2], down[2];
            if (pipe(up) != 0 || pipe(down) != 0) break;
            const pid_t pid = fork();
            if (pid == 0) {
                close(up[0]);
                close(down[1]);
                // The players stand in for machines of their own: on this one they yield to
                // the server, whose figures are measured.
                if (setpriority(PRIO_PROCESS, 0, envInt("ORRIN_PLAY_WORKER_NICE", 10)) != 0)
                    std::perror("setpriority");
                runWorker(up[1], down[0]);
            }
            close(up[1]);
            close(down[0]);
            if (pid < 0) {
                close(up[0]);
                close(down[1]);
                break;
            }
            children_.push_back({pid, up[0], down[1]});
        }
    }
    ~Workers() {
        for (Child& c : children_) {
            close(c.in);
            close(c.out);
            kill(c.pid, SIGTERM);
            waitpid(c.pid, nullptr, 0);
        }
    }
    size_t size() const { return children_.size(); }
    // Orders out, then the number of players in the world (waits for the road's end).
    int start(int port, int backPort, int clients, int seconds, bool hopFromAnywhere) {
        const int n = static_cast<int>(children_.size());
        for (int w = 0; w < n; ++w) {
            const int from = clients * w / n, to = clients * (w + 1) / n;
            WorkerOrder o{port,    backPort, from, to - from, std::max(1, CHECKS_IN_FLIGHT / n),
                          seconds, hopFromAnywhere};
            writeAll(children_[w].out, &o, sizeof o);
        }
        int entered = 0;
        for (Child& c : children_) {
            int e = 0;
            if (readAll(c.in, &e, sizeof e)) entered += e;
        }
        return entered;
    }
    void go() {
        for (Child& c : children_) writeAll(c.out, "g", 1);
    }
    // The tallies summed and every round trip in ms, after the play.
    WorkerTally collect(std::vector<double>& pingMs) {
        WorkerTally sum;
        for (Child& c : children_) {
            WorkerTally t;
            size_t n = 0;
            if (!readAll(c.in, &t, sizeof t) || !readAll(c.in, &n, sizeof n)) continue;
            std::vector<uint32_t> us(n);
            if (!readAll(c.in, us.data(), n * sizeof(uint32_t))) continue;
            for (uint32_t v : us) pingMs.push_back(v / 1000.0);
            sum.entered += t.entered;
            sum.retries += t.retries;
            sum.lost += t.lost;
            sum.travels += t.travels;
            sum.steps += t.steps;
            sum.blows += t.blows;
            sum.kills += t.kills;
            sum.deaths += t.deaths;
            sum.chats += t.chats;
            sum.linkSteps += t.linkSteps;
            sum.shortWalks += t.shortWalks;
            sum.refusedLinks += t.refusedLinks;
            sum.spreadTravels += t.spreadTravels;
            sum.spreadRefused += t.spreadRefused;
            sum.spreadShort += t.spreadShort;
            sum.spreadDeaths += t.spreadDeaths;
            sum.spreadStopped += t.spreadStopped;
            sum.inMs = std::max(sum.inMs, t.inMs);
            sum.messagesIn += t.messagesIn;
            sum.messagesOut += t.messagesOut;
            for (int m = 0; m < WORLD_MAPS; ++m) sum.onMap[m] += t.onMap[m];
        }
        return sum;
    }

private:
    struct Child {
        pid_t pid;
        int in, out;
    };
    std::vector<Child> children_;
};

// Players the server let go of while they played, and nothing else.
class DropBridge : public ServerGuiBridge {
public:
    void removeClient(int) override {
        std::lock_guard<std::mutex> lock(m_);
        if (counting_) ++dropped_;
    }
    void setPing(int, int) override {}
    void addClientRows(int, const char*, const char*) override {}
    void sendPlayerCount() override {}
    void showNotice(const char*, const char*) override {}
    int take(bool countNext) {
        std::lock_guard<std::mutex> lock(m_);
        const int n = dropped_;
        dropped_ = 0;
        counting_ = countNext;
        return n;
    }

private:
    std::mutex m_;
    bool counting_ = false;
    int dropped_ = 0;
};

class PassLengths : public WorldPassObserver {
public:
    void passed(uint64_t micros) override {
        const uint64_t now = nowUs();
        std::lock_guard<std::mutex> lock(m_);
        if (ms_.empty()) firstUs_ = now;
        ms_.push_back(micros / 1000.0);
        endedS_.push_back((now - firstUs_) / 1e6);
    }
    std::vector<double> take() {
        std::lock_guard<std::mutex> lock(m_);
        std::vector<double> out;
        out.swap(ms_);
        longest_.clear();
        for (size_t i = 0; i < out.size(); ++i) longest_.push_back({out[i], endedS_[i]});
        std::sort(longest_.begin(), longest_.end(), std::greater<>());
        if (longest_.size() > 5) longest_.resize(5);
        endedS_.clear();
        return out;
    }
    // The longest passes of the last take: their length (ms) and when they ended (s into play).
    std::string longest() const {
        std::string out;
        char item[64];
        for (const auto& [ms, at] : longest_) {
            std::snprintf(item, sizeof item, "%s%.0f at %.1f s", out.empty() ? "" : ", ", ms, at);
            out += item;
        }
        return out;
    }

private:
    std::mutex m_;
    uint64_t firstUs_ = 0;
    std::vector<double> ms_;
    std::vector<double> endedS_;
    std::vector<std::pair<double, double>> longest_;
};

std::string pct3(const std::vector<double>& v) {
    char line[128];
    std::snprintf(line, sizeof line, "n %zu p50 %.2f p99 %.2f max %.2f", v.size(), percentile(v, 0.5),
                  percentile(v, 0.99), percentile(v, 1.0));
    return line;
}

// The bare echo server under netload at that many clients: its figures, empty when it failed.
std::map<std::string, double> echoBaseline(int clients, int port) {
    if (!exists(tool("echoserver")) || !exists(tool("netload"))) return {};
    const std::string log = "/tmp/orrin-playrun-echo-" + std::to_string(getpid()) + ".log";
    const pid_t pid = spawn({tool("echoserver"), "--port", std::to_string(port), "--connect-back-port",
                             std::to_string(port + 1), "--listen-address", "127.0.0.1"},
                            log);
    std::map<std::string, double> f;
    if (waitListening(log, "listening")) {
        int status = 0;
        f = figures(run(
            {tool("netload"), "--port", std::to_string(port), "--connect-back-port", std::to_string(port + 1),
             "--clients", std::to_string(clients), "--workers", "8", "--seconds", "10"},
            status));
    }
    stop(pid);
    std::remove(log.c_str());
    return f;
}

void BM_PlayRun(benchmark::State& state) {
    const int clients = envInt("ORRIN_PLAY_CLIENTS", 500);
    const int seconds = envInt("ORRIN_PLAY_SECONDS", 60);
    for (auto _ : state) {
        Workers workers(std::max(1, std::min(envInt("ORRIN_PLAY_WORKERS", 8), clients)));
        resetAccountStore(cheapAccountSettings());
        heartbeatSeconds = 1;
        DropBridge bridge;
        PassLengths passes;
        WorldFixture world;
        writeSampleWorld(world.baseDir(), nullptr, WORLD_MAPS);
        resetNetSettings();
        netSettings().listenAddress = "127.0.0.1";
        netSettings().connectBackPort = testPortBase() + 1;
        world.settings.listenPort = testPortBase();
        world.settings.playerLimit = clients + 100;
        world.settings.gui = &bridge;
        world.settings.debugCommands = 1;  // until the crowd has spread (below)
        world.buildServer();
        SocketServer sockets(world.server());
        sockets.init();
        sockets.start();
        const int port = sockets.waitUntilListening(5000);
        if (port <= 0 || workers.size() == 0) {
            state.SkipWithError("the server or the workers did not start");
            return;
        }
        const uint32_t login0 = tickCount();
        // The crowd spreads by link hops from anywhere (the operator's debug setting, a stand-in
        // for players who have been on their maps a while); the measured play runs without it,
        // every travel walking to its link.
        const int entered = workers.start(port, netSettings().connectBackPort, clients, seconds, true);
        const bool debugOff = runOnWorldThread([&world] { world.server().debugCommands = 0; }, 5000);
        const double loginSeconds = tickDiff(tickCount(), login0) / 1000.0;
        if (entered < clients) {
            std::printf("play run: only %d of %d clients entered the world and settled in %.1f s\n", entered,
                        clients, loginSeconds);
            state.SkipWithError("not every client entered the world");
            sockets.shutdown();
            break;
        }
        if (!debugOff) {
            state.SkipWithError("the world thread did not take the debug setting back");
            sockets.shutdown();
            break;
        }

        WorldThread* worldThread = sockets.worldThread();
        LatenessTick tick;
        tick.start();
        tick.take(true);
        bridge.take(true);
        worldThread->observePasses(&passes);
        const long rss0 = rssKb(getpid());
        const double cpu0 = worldThread->cpuMillis();
        const uint32_t play0 = tickCount();
        workers.go();
        std::vector<double> pingMs;
        const WorkerTally t = workers.collect(pingMs);
        const double wallMs = tickDiff(tickCount(), play0);
        const double cpu = worldThread->cpuMillis() - cpu0;
        const long rss1 = rssKb(getpid());
        worldThread->observePasses(nullptr);
        const int dropped = bridge.take(false);
        const auto late = tick.take(false);
        tick.stop();
        const auto passMs = passes.take();
        sockets.shutdown();

        const auto echo = echoBaseline(clients, testPortBase() + 4);
        const double playerSeconds = static_cast<double>(clients) * wallMs / 1000.0;
        std::printf(
            "play run: %d clients in %zu processes, all in the world and spread over the maps in %.1f s (%d "
            "retried checks); %.0f s of play on %d maps\n",
            clients, workers.size(), loginSeconds, t.retries, wallMs / 1000, WORLD_MAPS);
        std::printf(
            "  spreading: all in the world after %.1f s; %d travels, %d walks cut short and tried again, %d "
            "links refused, %d hero deaths; %d players stopped by the spreading time with hops left\n",
            t.inMs / 1000.0, t.spreadTravels, t.spreadShort, t.spreadRefused, t.spreadDeaths,
            t.spreadStopped);
        std::printf(
            "  done: %d travels, %d steps, %d blows, %d monster deaths seen, %d hero deaths, %d chats\n",
            t.travels, t.steps, t.blows, t.kills, t.deaths, t.chats);
        std::printf(
            "  walks to the links: %d PATH_STEPs, %.1f a travel; %d walks cut short and tried again; %d "
            "links refused\n",
            t.linkSteps, t.travels > 0 ? static_cast<double>(t.linkSteps) / t.travels : 0.0, t.shortWalks,
            t.refusedLinks);
        std::printf("  dropped by the server while playing: %d; connections lost: %d\n", dropped, t.lost);
        std::printf("  players on each map at the end (StartMap, Wild01..%02d, DarkWood):", WILDS);
        for (int m = 0; m < WORLD_MAPS; ++m) std::printf(" %d", t.onMap[m]);
        std::printf("\n");
        std::printf("  late due requests (ms): %s\n", pct3(late).c_str());
        std::printf("  world passes (ms):      %s; longest %s\n", pct3(passMs).c_str(),
                    passes.longest().c_str());
        std::printf("  PING round trip (ms):   %s | echo server, %d clients: p50 %.2f p99 %.2f max %.2f\n",
                    pct3(pingMs).c_str(), clients, echo.count("p50_ms") ? echo.at("p50_ms") : -1,
                    echo.count("p99_ms") ? echo.at("p99_ms") : -1,
                    echo.count("max_ms") ? echo.at("max_ms") : -1);
        std::printf("  messages a second: %.0f to the players, %.0f from them\n",
                    t.messagesIn * 1000.0 / wallMs, t.messagesOut * 1000.0 / wallMs);
        std::printf("  server memory: %ld KB at the start of play, %ld KB at its end\n", rss0, rss1);
        std::printf("  world thread: %.0f %% busy, %.3f ms CPU per player-second\n", 100 * cpu / wallMs,
                    cpu / playerSeconds);
        state.counters["dropped"] = dropped;
        state.counters["lost"] = t.lost;
        state.counters["late_p99_ms"] = percentile(late, 0.99);
        state.counters["pass_p99_ms"] = percentile(passMs, 0.99);
        state.counters["ping_p99_ms"] = percentile(pingMs, 0.99);
        state.counters["echo_p99_ms"] = echo.count("p99_ms") ? echo.at("p99_ms") : -1;
        state.counters["msgs_per_s"] = (t.messagesIn + t.messagesOut) * 1000.0 / wallMs;
        state.counters["rss_mb"] = rss1 / 1024.0;
        state.counters["world_ms_per_player_s"] = cpu / playerSeconds;
        if (dropped > 0 || t.lost > 0) state.SkipWithError("players were dropped while they played");
    }
    resetAccountStore();
    resetNetSettings();
}
BENCHMARK(BM_PlayRun)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_PlaySoak(benchmark::State& state) {
    const int seconds = envInt("ORRIN_PLAY_SOAK_SECONDS", 120);
    constexpr int PLAYERS = 16;
    // The sanitizer build's host when it is there, so that the soak also looks for reports.
    std::string host = selfDir() + "/../../test/tools/serverhost";
    const bool sanitized = exists(host);
    if (!sanitized) host = tool("serverhost");
    if (!exists(host) || !exists(tool("netload"))) {
        state.SkipWithError("tools not built");
        return;
    }
    setenv("ASAN_OPTIONS", "quarantine_size_mb=8:detect_leaks=1", 1);
    for (auto _ : state) {
        Workers workers(1);
        const int port = 40000 + static_cast<int>(getpid() % 500) * 20 + 14, backPort = port + 1;
        const std::string tag = std::to_string(getpid());
        const std::string base = "/tmp/orrin-playsoak-base-" + tag,
                          log = "/tmp/orrin-playsoak-" + tag + ".log",
                          soakOut = "/tmp/orrin-playsoak-netload-" + tag + ".log";
        std::string error;
        if (!writeSampleWorld(base, &error, WORLD_MAPS)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const pid_t pid =
            spawn({host, "--port", std::to_string(port), "--connect-back-port", std::to_string(backPort),
                   "--listen-address", "127.0.0.1", "--base", base, "--players", "600"},
                  log);
        if (!waitListening(log, "Binding server")) {
            stop(pid);
            state.SkipWithError("serverhost did not start");
            return;
        }
        const int entered = workers.start(port, backPort, PLAYERS, seconds, false);
        const pid_t soak = spawn(
            {tool("netload"), "--port", std::to_string(port), "--connect-back-port", std::to_string(backPort),
             "--soak", std::to_string(seconds), "--target-pid", std::to_string(pid)},
            soakOut);
        workers.go();
        // The host's memory every 30 s while the soak runs.
        std::vector<long> rssSamples;
        std::atomic<bool> sampling{true};
        std::thread sampler([&] {
            uint64_t next = nowUs();
            while (sampling.load()) {
                if (nowUs() >= next) {
                    rssSamples.push_back(rssKb(pid));
                    next += 30000000;
                }
                usleep(100000);
            }
        });
        std::vector<double> pingMs;
        const WorkerTally t = workers.collect(pingMs);
        int status = 0;
        if (soak > 0) waitpid(soak, &status, 0);
        sampling = false;
        sampler.join();
        rssSamples.push_back(rssKb(pid));
        const int rc = stop(pid, 60000);
        const std::string text = readText(log);
        const bool report =
            text.find("Sanitizer") != std::string::npos || text.find("runtime error") != std::string::npos;
        auto f = figures(readText(soakOut));
        std::remove(log.c_str());
        std::remove(soakOut.c_str());
        std::filesystem::remove_all(base);
        std::printf("play soak: %d of %d players in, %d lost; %d travels, %d steps, %d blows; PING %s\n",
                    entered, PLAYERS, t.lost, t.travels, t.steps, t.blows, pct3(pingMs).c_str());
        std::printf("  host memory every 30 s (MB):");
        for (long kb : rssSamples) std::printf(" %.1f", kb / 1024.0);
        std::printf("\n");
        // Growth after warm-up: the last sample beside the first one past a quarter of the run.
        const size_t warm = rssSamples.size() / 4;
        const double growthMb = rssSamples.size() > 1 ? (rssSamples.back() - rssSamples[warm]) / 1024.0 : 0.0;
        for (auto& [k, v] : f) state.counters[k] = v;
        state.counters["rss_growth_after_warmup_mb"] = growthMb;
        state.counters["players_in"] = entered;
        state.counters["players_lost"] = t.lost;
        state.counters["player_ping_p99_ms"] = percentile(pingMs, 0.99);
        state.counters["sanitized_host"] = sanitized ? 1 : 0;
        state.counters["sanitizer_reports"] = report ? 1 : 0;
        state.counters["clean_exit"] = rc == 0 ? 1 : 0;
        if (f.empty())
            state.SkipWithError("no soak figures from netload");
        else if (report || rc != 0 || entered < PLAYERS || t.lost > 0)
            state.SkipWithError("the soak lost players, or the host crashed or reported");
    }
}
BENCHMARK(BM_PlaySoak)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
