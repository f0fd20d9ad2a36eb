// Players travelling and chatting: the server host's core on the sample world with its sockets,
// and 500 scripted clients over loopback (each on its own address) that log in by the whole road
// (version check, character, game data, start map, GAME_COMMAND 142), then for 60 s each walk
// to the link between the two maps with PATH_STEP and follow it every few seconds (the download
// of the other map and the arrival) and chat to everybody every ten seconds, answering every
// heartbeat. A walk that others' figures cut short is tried again a moment later.
//
// Measured side by side in the same run: the same crowd standing idle for 15 s first (heartbeats
// only) is the baseline of the travel phase. Figures: the heartbeat round trip as the server
// measures it (beats every second), and how late a 10 ms tick on the world's time-request queue
// runs, which is how long the world's passes keep a due request waiting. p50, p99 and max of
// both phases and the travel phase's ratio to the idle one.
//
// Log-ins are paced as a patient client would: at most 48 players wait for their password
// checks at a time, and one that heard nothing for 3 s (turned away as busy) tries again. The
// run fails when not every client entered the world. Also reported: the world thread's CPU time
// per link travel and its share of the wall clock in each phase.
//
// The crowd is driven by four threads, each reading, answering and walking for its share of the
// players (ORRIN_TRAVEL_DRIVERS changes the number).
//
// ORRIN_TRAVEL_CLIENTS and ORRIN_TRAVEL_SECONDS change the crowd and the travel phase.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchKit.h"
#include "bench/RoadKit.h"
#include "platform/clock/Clock.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/TimeReq.h"
#include "server/heroes/AccountStore.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/NetSettings.h"
#include "server/net/SocketServer.h"
#include "server/net/hbServer.h"
#include "server/world/GameServer.h"
#include "server/world/ShapeMap.h"
#include "server/world/WorldThread.h"
#include "tests/support/CheapAccounts.h"
#include "tests/support/PlayerRoad.h"
#include "tests/support/ScriptedClient.h"
#include "tests/support/WorldFixture.h"
#include "tools/worldgen/WorldGen.h"

namespace {

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// The server's heartbeat round trips, per phase.
class PingBridge : public ServerGuiBridge {
public:
    void removeClient(int) override {}
    void setPing(int, int ms) override {
        std::lock_guard<std::mutex> lock(m_);
        if (recording_) pings_.push_back(ms);
    }
    void addClientRows(int, const char*, const char*) override {}
    void sendPlayerCount() override {}
    void showNotice(const char*, const char*) override {}
    std::vector<double> take(bool recordNext) {
        std::lock_guard<std::mutex> lock(m_);
        std::vector<double> out(pings_.begin(), pings_.end());
        pings_.clear();
        recording_ = recordNext;
        return out;
    }

private:
    std::mutex m_;
    bool recording_ = false;
    std::vector<int> pings_;
};

// One scripted player's road and its travels.
struct Player {
    enum Step {
        VERSION,
        AWAIT_CHECK,
        CHARACTER,
        GAME_DATA,
        START_MAP,
        ENTERING,
        STANDING,
        WALKING,
        TRAVELLING,
        ARRIVING
    };
    // Password checks in flight at most, and how long a check may stay unanswered.
    static constexpr int CHECKS_IN_FLIGHT = 48;
    ScriptedClient* c = nullptr;
    std::string account;
    Step step = VERSION;
    bool inWood = false;
    uint32_t nextTravel = 0;
    uint32_t nextChat = 0;
    int travels = 0;
    int shortWalks = 0;  // walks to the link that others' figures cut short
    int steps = 0;
    int x = 0, y = 0;
    std::vector<std::pair<int, int>> route;    // the walk to the link under way
    std::vector<std::pair<int, int>> blocked;  // cells others stood on, on the way to the link
    int walkFromX = 0, walkFromY = 0;
    uint32_t checkSentAt = 0;

    const char* link() const { return inWood ? "ToTown" : "ToDarkWood"; }

    void send(const std::vector<unsigned char>& m) const { c->sendFrame(m); }
    void begin() const { send(road::version()); }
    // Reacts to one message; travelAllowed says whether the travel phase runs.
    void handle(const ScriptedMsg& m, uint32_t now, int seed) {
        switch (m.type) {
            case MsgType::VERSION_CHECK:
                step = AWAIT_CHECK;
                return;
            case MsgType::CHARACTER_SLOT:
                if (step != CHARACTER) return;
                step = GAME_DATA;
                road::sendPlay(*c);
                step = START_MAP;
                return;
            case MsgType::MAP_TILE:
            case MsgType::MAP_START:
                road::ackDownload(*c, m);
                return;
            case MsgType::MAP_COMPLETE:
                if (step == START_MAP) {
                    send(road::enterWorld(account));
                    step = ENTERING;
                } else if (step == TRAVELLING) {
                    send(road::linkArrival());
                    step = ARRIVING;
                }
                return;
            case MsgType::ENTER_GAME:
                step = STANDING;
                nextTravel = now + 1000 + static_cast<uint32_t>(seed % 4000);
                nextChat = now + static_cast<uint32_t>(seed % 10000);
                return;
            case MsgType::HERO_PLACED:
                x = readTestInt(m.bytes, 5);
                y = readTestInt(m.bytes, 9);
                if (step != ARRIVING) return;
                inWood = !inWood;
                blocked.clear();
                ++travels;
                step = STANDING;
                nextTravel = now + 3000 + static_cast<uint32_t>(seed % 2000);
                return;
            case MsgType::HERO_STEP:
                // A step refused: the hero stands there.
                x = readTestInt(m.bytes, 1);
                y = readTestInt(m.bytes, 5);
                return;
            case MsgType::PONG:
                // The end of the walk's answers: near the link, the hero follows it; cut short,
                // it tries again a moment later from where it stands.
                if (step != WALKING) return;
                if (besideLink(inWood ? "DarkWood" : "StartMap", link(), x, y)) {
                    auto follow = road::msg(ClientMsgType::FOLLOW_MAP_LINK);
                    pushTestString(follow, link());
                    send(follow);
                    step = TRAVELLING;
                } else {
                    ++shortWalks;
                    noteCutShort(route, walkFromX, walkFromY, x, y, blocked);
                    step = STANDING;
                    nextTravel = now + 200 + static_cast<uint32_t>(seed % 300);
                }
                return;
            default:
                return;
        }
    }
    // The account's checks: the character's creation, then the list.
    void startCheck(uint32_t now) {
        send(road::account(ClientMsgType::CREATE_CHARACTER, account));
        send(road::account(ClientMsgType::LIST_CHARACTERS, account));
        checkSentAt = now;
        step = CHARACTER;
    }
    void act(uint32_t now) {
        if (step != STANDING) return;
        if (tickDiff(now, nextChat) >= 0) {
            auto m = road::msg(ClientMsgType::CHAT);
            pushTestInt(m, -1);
            pushTestString(m, "on the road");
            send(m);
            nextChat = now + 10000;
        }
        if (tickDiff(now, nextTravel) >= 0) {
            // The walk to the link's cell, a PING marking the end of the server's answers.
            walkFromX = x, walkFromY = y;
            route = linkRouteRound(inWood ? "DarkWood" : "StartMap", link(), x, y, 2, blocked);
            auto walk = pathStepsMsg(route);
            walk.push_back(static_cast<unsigned char>(ClientMsgType::PING));
            steps += static_cast<int>(route.size());
            if (!route.empty()) x = route.back().first, y = route.back().second;
            send(walk);
            step = WALKING;
        }
    }
};

// A share of the crowd and the thread that drives it. One thread reading for 500 clients, each
// of which hears every step of the 250 around it, is itself the bottleneck of the round trips it
// measures: each driver reads, answers and walks for its own share.
struct Driver {
    ScriptedCrowd crowd;
    std::vector<Player> players;
    size_t first = 0;  // the index of its first player in the whole crowd
    int retries = 0;   // check retries over the run
    int checksAllowed = Player::CHECKS_IN_FLIGHT;

    void drive(uint32_t untilMs, bool travel) {
        while (tickDiff(tickCount(), untilMs) < 0) {
            crowd.pump(5);
            const uint32_t now = tickCount();
            retries += road::paceChecks(players, now, checksAllowed);
            for (size_t i = 0; i < players.size(); ++i) {
                auto& inbox = crowd[i].inbox();
                while (!inbox.empty()) {
                    players[i].handle(inbox.front(), now, static_cast<int>((first + i) * 7919));
                    inbox.pop_front();
                }
                if (travel) players[i].act(now);
            }
        }
    }
};

// Every driver on a thread of its own until untilMs.
void drive(std::vector<std::unique_ptr<Driver>>& drivers, uint32_t untilMs, bool travel) {
    std::vector<std::thread> threads;
    for (auto& d : drivers) threads.emplace_back([&d, untilMs, travel] { d->drive(untilMs, travel); });
    for (std::thread& t : threads) t.join();
}

// The players' figure, summed over every driver's share.
template <class F>
long long sumOver(const std::vector<std::unique_ptr<Driver>>& drivers, F each) {
    long long n = 0;
    for (const auto& d : drivers)
        for (const Player& p : d->players) n += each(p);
    return n;
}

void report(const char* what, const std::vector<double>& idle, const std::vector<double>& load) {
    const double i99 = percentile(idle, 0.99), l99 = percentile(load, 0.99);
    std::printf(
        "%-28s idle: n %zu p50 %.0f p99 %.0f max %.0f | travel: n %zu p50 %.0f p99 %.0f max %.0f | p99 ratio "
        "%.2f\n",
        what, idle.size(), percentile(idle, 0.5), i99, percentile(idle, 1.0), load.size(),
        percentile(load, 0.5), l99, percentile(load, 1.0), i99 > 0 ? l99 / i99 : 0.0);
}

void BM_TravelLoad(benchmark::State& state) {
    const int clients = envInt("ORRIN_TRAVEL_CLIENTS", 500);
    const int seconds = envInt("ORRIN_TRAVEL_SECONDS", 60);
    const int driverCount = std::clamp(envInt("ORRIN_TRAVEL_DRIVERS", 4), 1, 16);
    for (auto _ : state) {
        resetAccountStore(cheapAccountSettings());
        heartbeatSeconds = 1;
        PingBridge bridge;
        WorldFixture world;
        writeSampleWorld(world.baseDir());
        teachPlayerLayouts();
        resetNetSettings();
        netSettings().listenAddress = "127.0.0.1";
        netSettings().connectBackPort = testPortBase() + 1;
        world.settings.listenPort = testPortBase();
        world.settings.playerLimit = clients + 100;
        world.settings.gui = &bridge;
        world.buildServer();
        SocketServer sockets(world.server());
        sockets.init();
        sockets.start();
        const int port = sockets.waitUntilListening(5000);

        ScriptedClient::Options base;
        base.serverPort = port;
        base.connectBackPort = netSettings().connectBackPort;
        base.answerHeartbeats = true;
        std::vector<std::unique_ptr<Driver>> drivers;
        bool opened = port > 0;
        int ready = 0;
        for (int g = 0; g < driverCount && opened; ++g) {
            auto d = std::make_unique<Driver>();
            d->first = static_cast<size_t>(clients) * g / driverCount;
            const size_t end = static_cast<size_t>(clients) * (g + 1) / driverCount;
            d->checksAllowed = std::max(1, Player::CHECKS_IN_FLIGHT / driverCount);
            opened = d->crowd.open(static_cast<int>(end - d->first), base, static_cast<int>(d->first));
            drivers.push_back(std::move(d));
        }
        if (!opened) {
            state.SkipWithError("the server or the crowd did not start");
            return;
        }
        for (auto& d : drivers) {
            ready += d->crowd.waitAll(MsgType::SERVER_INFO, 60000);
            d->players.resize(d->crowd.size());
            for (size_t i = 0; i < d->players.size(); ++i) {
                Player& p = d->players[i];
                p.c = &d->crowd[i];
                p.account = "p" + std::to_string(d->first + i);
                p.begin();
            }
        }
        auto retries = [&] {
            int n = 0;
            for (const auto& d : drivers) n += d->retries;
            return n;
        };
        auto closeCrowd = [&] {
            for (auto& d : drivers) d->crowd.clear();
        };
        // Every player through the road into the world.
        const uint32_t loginStart = tickCount();
        int entered = 0;
        while (entered < clients && tickDiff(tickCount(), loginStart) < 120000) {
            drive(drivers, tickCount() + 100, false);
            entered = static_cast<int>(
                sumOver(drivers, [](const Player& p) { return p.step == Player::STANDING ? 1 : 0; }));
        }
        const double loginSeconds = tickDiff(tickCount(), loginStart) / 1000.0;

        if (entered < clients) {
            std::printf(
                "travel load: only %d of %d clients entered the world in %.1f s (%d retried checks)\n",
                entered, clients, loginSeconds, retries());
            state.SkipWithError("not every client entered the world");
            closeCrowd();
            sockets.shutdown();
            break;
        }

        WorldThread* worldThread = sockets.worldThread();
        LatenessTick tick;
        tick.start();
        bridge.take(true);
        tick.take(true);
        const double idleCpu0 = worldThread->cpuMillis();
        const uint32_t idle0 = tickCount();
        drive(drivers, tickCount() + 15000, false);
        const double idleBusy = (worldThread->cpuMillis() - idleCpu0) / tickDiff(tickCount(), idle0);
        const auto idlePings = bridge.take(true);
        const auto idleLate = tick.take(true);
        const double loadCpu0 = worldThread->cpuMillis();
        const uint32_t load0 = tickCount();
        drive(drivers, tickCount() + static_cast<uint32_t>(seconds) * 1000u, true);
        const double loadCpu = worldThread->cpuMillis() - loadCpu0;
        const double loadBusy = loadCpu / tickDiff(tickCount(), load0);
        const auto loadPings = bridge.take(false);
        const auto loadLate = tick.take(false);
        tick.stop();
        const int travels = static_cast<int>(sumOver(drivers, [](const Player& p) { return p.travels; }));
        const int shortWalks = static_cast<int>(sumOver(drivers, [](const Player& p) { return p.shortWalks; }));
        const long long steps = sumOver(drivers, [](const Player& p) { return p.steps; });

        std::printf(
            "travel load: %d clients on %d driver threads, %d ready, %d entered the world in %.1f s (%d retried "
            "checks), %d link travels in %d s\n",
            clients, driverCount, ready, entered, loginSeconds, retries(), travels, seconds);
        std::printf(
            "walks to the links: %lld PATH_STEPs, %.1f a travel; %d walks cut short and tried again\n", steps,
            travels > 0 ? static_cast<double>(steps) / travels : 0.0, shortWalks);
        report("heartbeat round trip (ms)", idlePings, loadPings);
        report("world tick lateness (ms)", idleLate, loadLate);
        std::printf("world thread: idle %.0f %% busy | travel %.0f %% busy, %.2f ms CPU per travel\n",
                    100 * idleBusy, 100 * loadBusy, travels > 0 ? loadCpu / travels : 0.0);
        state.counters["world_busy_pct"] = 100 * loadBusy;
        state.counters["world_ms_per_travel"] = travels > 0 ? loadCpu / travels : 0.0;
        state.counters["entered"] = entered;
        state.counters["travels"] = travels;
        state.counters["short_walks"] = shortWalks;
        state.counters["hb_p99_ms"] = percentile(loadPings, 0.99);
        state.counters["idle_hb_p99_ms"] = percentile(idlePings, 0.99);
        state.counters["tick_late_p99_ms"] = percentile(loadLate, 0.99);
        state.counters["idle_tick_late_p99_ms"] = percentile(idleLate, 0.99);
        closeCrowd();
        sockets.shutdown();
    }
    resetAccountStore();
    resetNetSettings();
}
BENCHMARK(BM_TravelLoad)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
