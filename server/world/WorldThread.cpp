#include "server/world/WorldThread.h"

#include <pthread.h>
#include <time.h>

#include <system_error>

#include "platform/log/Diag.h"
#include "platform/sync/Sync.h"
#include "qel/foundation/TimeReq.h"
#include "server/heroes/items/TreasureMapHooks.h"
#include "server/net/CommPump.h"
#include "server/world/CRegen.h"
#include "server/world/GameServer.h"
#include "server/world/MonsterNames.h"
#include "server/world/MonsterSourceTypes.h"
#include "server/world/ServerGuiBridge.h"
#include "server/world/ShapeMap.h"
#include "server/world/WorldTables.h"

namespace {

uint64_t monotonicMicros() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

// The periodic world events and the monster multiplier of the monster-source types take the
// world-start settings here once they exist; later changes of those settings do not reach them.
void takeWorldStartSettings(GameServer& server) {
    delete server.regen;
    server.regen = new CRegen(server.manaRegenSeconds, server.bpRegenSeconds, server.monsterMoveTime1,
                              server.monsterMoveTime2, server.cleanupPeriod * CLEANUP_PERIOD_UNIT_SECONDS);
    // The sources' records name monsters by the names table, so the names come first; the
    // counts are scaled once, by the multiplier of this moment.
    loadMonsterTypes(MONSTER_NAMES_FILE);
    delete server.monsterSourceTypes;
    server.monsterSourceTypes = new MonsterSourceTypes(MONSTER_SOURCE_FILE, server.monsterMultiplier);
}

// Every map loaded from here on builds a source for each of its monster-source records.
void installMonsterSourceHooks(GameServer& server) {
    MapLoadHooks::get().findMonsterSourceType = [&server](const QEL_String& key, int level) {
        return server.monsterSourceTypes ? server.monsterSourceTypes->find(key, level) : nullptr;
    };
}

// The start map with its region, monster sources and monsters; a map that cannot be read is
// reported by the loader and the world runs on without it.
void loadStartMap(GameServer& server) {
    ShapeMaps::get().loadShapeMap(nullptr, server.startMap);
}

}  // namespace

WorldThread::WorldThread(GameServer& server) : server_(server) {}

WorldThread::~WorldThread() {
    if (thread_.joinable()) stop();
}

bool WorldThread::start() {
    if (started_) {
        diagOut("Error: the world thread was started before\n");
        return false;
    }
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        notifyOperator("Run Server Thread Error", "RunServer Thread Error");
        return false;
    }
    started_ = true;
    return true;
}

double WorldThread::cpuMillis() {
    if (!thread_.joinable()) return -1;
    clockid_t clock;
    timespec t{};
    if (pthread_getcpuclockid(thread_.native_handle(), &clock) != 0 || clock_gettime(clock, &t) != 0)
        return -1;
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

void WorldThread::stop() {
    server_.requestStop();
    join();
}

void WorldThread::join() {
    if (thread_.joinable()) thread_.join();
}

int WorldThread::run() {
    takeWorldStartSettings(server_);
    // Special quests, unique items, NPC texts, riddles and skills, in that order.
    loadWorldTextTables(server_);

    // Never destroyed: another thread may still be signalling it while this one ends.
    static AutoResetEvent* wake = new AutoResetEvent;
    QEL_TimeReq::setWakeEvent(wake);
    // Every map loaded from here on places the treasures its cells mark.
    installTreasureMapHooks();
    installMonsterSourceHooks(server_);
    loadStartMap(server_);
    CommPump::deferSendsOnThisThread(true);
    looping_.store(true);

    for (;;) {
        if (server_.stopRequested()) {
            diagOut("Shutting Down Server \n");
            break;
        }
        const uint32_t wait = QEL_TimeReq::msUntilNextDue(WORLD_MAX_WAIT_MS);
        // A request due within the next millisecond is run at once rather than slept for.
        if (wait > 1) wake->wait(wait);
        WorldPassObserver* observer = observer_.load();
        const uint64_t passStart = observer ? monotonicMicros() : 0;
        QEL_TimeReq::runDue();
        // What the pass sent is written by the pump, one send per connection.
        CommPump::passEnded();
        if (observer) observer->passed(monotonicMicros() - passStart);
        turns_.fetch_add(1);
    }
    CommPump::deferSendsOnThisThread(false);
    QEL_TimeReq::setWakeEvent(nullptr);
    looping_.store(false);
    return 0;
}
