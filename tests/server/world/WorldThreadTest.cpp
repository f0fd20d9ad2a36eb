#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/clock/Clock.h"
#include "qel/foundation/TimeReq.h"
#include "server/net/ServedClient.h"
#include "server/world/GameServer.h"
#include "server/world/WorldThread.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/WorldFixture.h"

namespace {

// Waits (really) until the condition holds or a generous time has passed.
template <typename Pred>
bool eventually(Pred pred, uint32_t ms = 5000) {
    const uint32_t begin = tickCount();
    while (!pred()) {
        if (tickDiff(tickCount(), begin) > static_cast<int32_t>(ms)) return false;
        sleepMs(1);
    }
    return true;
}

class Flag : public QEL_Callback {
public:
    void callback(int code) override {
        value.store(code);
        fired.fetch_add(1);
    }
    QEL_TimeReq request;
    std::atomic<int> fired{0};
    std::atomic<int> value{0};
};

TEST(WorldThreadThreaded, RequestScheduledFromAnotherThreadFires) {
    WorldFixture world;
    world.startWorld();
    Flag now, soon;
    std::thread other([&] {
        now.request.schedule(QEL_Time::delay(0), &now, 5);
        soon.request.schedule(QEL_Time::delay(3), &soon, 6);
    });
    other.join();
    EXPECT_TRUE(eventually([&] { return now.fired.load() == 1 && soon.fired.load() == 1; }));
    EXPECT_EQ(now.value.load(), 5);
    EXPECT_EQ(soon.value.load(), 6);
    world.stopWorld();
}

TEST(WorldThreadThreaded, EmptyQueueWakesAtMostEveryTenMilliseconds) {
    WorldFixture world;
    world.startWorld();
    const uint64_t before = world.world()->turns();
    sleepMs(200);
    const uint64_t turns = world.world()->turns() - before;
    world.stopWorld();
    // About 20 turns; it must neither sleep through the period nor spin.
    EXPECT_GE(turns, 4u);
    EXPECT_LE(turns, 120u);
}

TEST(WorldThreadThreaded, StopEndsTheLoopWithOneShutdownLine) {
    WorldFixture world;
    DiagCapture diag;
    world.startWorld();
    ASSERT_TRUE(world.world()->isLooping());
    world.server().requestStop();
    world.world()->join();
    EXPECT_FALSE(world.world()->isLooping());
    EXPECT_EQ(diag.count("Shutting Down Server \n"), 1);

    // A second start of the same server ends at once: its stop flag stays set.
    WorldThread again(world.server());
    ASSERT_TRUE(again.start());
    again.join();
    EXPECT_EQ(diag.count("Shutting Down Server \n"), 2);
    EXPECT_FALSE(again.start());
}

// A callback that uses a client for a while; deleting the client from another thread must
// wait until the callback is done with it.
class SlowUse : public QEL_Callback {
public:
    explicit SlowUse(GameServer& s) : server(s) {}
    void callback(int id) override {
        ServedClient* c = server.findClient(id);
        started.store(true);
        sleepMs(60);
        if (c) seenId.store(c->getId());  // a deleted client here is a use after free
        finished.store(true);
    }
    GameServer& server;
    QEL_TimeReq request;
    std::atomic<bool> started{false}, finished{false};
    std::atomic<int> seenId{0};
};

TEST(WorldThreadThreaded, DeletingAClientWaitsForTheRunningPass) {
    WorldFixture world;
    GameServer& server = world.server();
    server.connectClient(42);
    world.startWorld();
    SlowUse use(server);
    use.request.schedule(QEL_Time::delay(0), &use, 42);
    ASSERT_TRUE(eventually([&] { return use.started.load(); }));
    std::atomic<bool> finishedBeforeDelete{false};
    std::thread console([&] {
        EXPECT_TRUE(server.deleteClient(42));
        finishedBeforeDelete.store(use.finished.load());
    });
    console.join();
    EXPECT_TRUE(finishedBeforeDelete.load());
    EXPECT_EQ(use.seenId.load(), 42);
    EXPECT_EQ(server.lookupClient(42), nullptr);
    world.stopWorld();
}

TEST(WorldThreadThreaded, TableReloadAndSaveRunOnTheWorld) {
    WorldFixture world;
    world.writeFile("table/keep", std::string());
    world.startWorld();
    GameServer& server = world.server();
    // One Items row, big-endian: magic, 14 columns, 1 row, then 14 ints of which column 0 is 3.
    std::string image = {'\xAB', '\xCD', '\xAB', '\xCD', 0, 0, 0, 14, 0, 0, 0, 1};
    image.append(14 * 4, '\0');
    image[12 + 3] = 3;
    world.writeFile("table/table_3.dat", image);
    server.requestTableReload();
    int rows = 0;
    EXPECT_TRUE(eventually([&] {
        world.runOnWorld([&] { rows = server.dataTables.rowCount(ITEM_TABLE); });
        return rows == 1;
    }));
    ASSERT_TRUE(world.runOnWorld([&] { server.dataTables.setCell(ITEM_TABLE, 0, 0, 8); }));
    server.requestTableSave();
    EXPECT_TRUE(eventually([&] {
        std::string saved = world.readFile("table/table_3.dat");
        return saved.size() == image.size() && saved[12 + 3] == 8;
    }));
    world.stopWorld();
}

TEST(WorldThreadThreaded, TheConsolesTableJobsTellTheirResult) {
    WorldFixture world;
    world.writeFile("table/keep", std::string());
    GameServer& server = world.server();
    // Before Start the work is done at once: no table file yet, so nothing is replaced.
    int values[14] = {5};
    ASSERT_TRUE(server.dataTables.setRow(0, ITEM_TABLE, values, 14));
    EXPECT_FALSE(server.reloadAllTables());
    EXPECT_EQ(server.dataTables.value(ITEM_TABLE, 0, 0), 5);
    // Tables that never loaded are refused by the save, the added one is written.
    std::vector<int> unsaved = server.saveAllTables();
    EXPECT_EQ(unsaved, (std::vector<int>{MONSTER_TABLE, CHARACTER_TABLE, SPELL_TABLE}));

    world.startWorld();
    world.writeFile("table/SpellDsc.txt", "DESCRIPTION# 1\nSTART_TEXT\nFresh words\nEND_TEXT\n");
    std::atomic<int> saved{-1};
    server.requestTableSave([&](std::vector<int> u) { saved.store(static_cast<int>(u.size())); });
    ASSERT_TRUE(eventually([&] { return saved.load() >= 0; }));
    EXPECT_EQ(saved.load(), 3);
    std::string answer;
    ASSERT_TRUE(world.runOnWorld([&] { answer = server.spellDescriptions.getDescription(0).getText(); }));
    EXPECT_EQ(answer, "Fresh words ");

    std::atomic<int> reloaded{-1};
    server.requestTableReload([&](bool all) { reloaded.store(all ? 1 : 0); });
    ASSERT_TRUE(eventually([&] { return reloaded.load() >= 0; }));
    EXPECT_EQ(reloaded.load(), 0);
    int kept = 0;
    ASSERT_TRUE(world.runOnWorld([&] { kept = server.dataTables.value(ITEM_TABLE, 0, 0); }));
    EXPECT_EQ(kept, 5);
    world.stopWorld();
}

TEST(WorldThreadThreaded, RunOnWorldRunsOnTheWorldThread) {
    WorldFixture world;
    world.startWorld();
    std::thread::id where;
    ASSERT_TRUE(world.runOnWorld([&] { where = std::this_thread::get_id(); }));
    EXPECT_NE(where, std::this_thread::get_id());
    world.stopWorld();
    // Without a running world nothing runs, and the fixture says so instead of hanging.
    EXPECT_FALSE(world.runOnWorld([] {}, 50));
}

}  // namespace
