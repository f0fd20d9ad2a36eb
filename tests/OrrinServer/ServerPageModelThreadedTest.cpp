// The Server page on the real server core, without a display: Start copies the console's
// settings into the world and starts it, the bridge's calls (posted from the world and read
// threads) change the rows on the user-interface thread alone, and closing stops it all.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "OrrinServer/ConsoleGuiBridge.h"
#include "OrrinServer/ServerPageModel.h"
#include "platform/protect/DataProtector.h"
#include "server/net/NetSettings.h"
#include "server/net/SocketServer.h"
#include "server/world/ConsoleServices.h"
#include "server/world/GameServer.h"
#include "server/world/ShapeMap.h"
#include "tests/support/MapFiles.h"
#include "tests/support/QueuedGuiPoster.h"
#include "tests/support/RecordingOperatorUi.h"
#include "tests/support/ScriptedClient.h"
#include "tests/support/WorldFixture.h"

namespace {

// Records the core's calls without starting anything.
struct CountingCore : ServerCore {
    // Keeps a reference to the world, which therefore has to outlive this core.
    explicit CountingCore(GameServer& w) : w_(w) {}
    void init() override { ++inits; }
    void start(const ServerSettings& s) override {
        ++starts;
        // The settings are copied, so a test can read them after the page's call has returned.
        last = s;
    }
    void stop() override { ++stops; }
    GameServer& world() override { return w_; }
    int inits = 0, starts = 0, stops = 0;
    ServerSettings last;
    GameServer& w_;
};

struct Page : ::testing::Test {
    WorldFixture world;
    ConsoleState state;
    QueuedGuiPoster poster;
    RecordingOperatorUi ui;

    void SetUp() override {
        // The network settings are shared by the process. They are reset before and after a test
        // so that the ports and address set here do not leak into another.
        resetNetSettings();
        netSettings().listenAddress = "127.0.0.1";
        // The port for connecting back is one above the server's own port, which the threaded test
        // takes from the same base.
        netSettings().connectBackPort = testPortBase() + 1;
        ASSERT_TRUE(world.writeFile("maps/StartMap", ""));
        ASSERT_TRUE(storeMap(*patternedMap(64, 64), world.path("maps/StartMap")));
        world.buildServer();
    }
    void TearDown() override { resetNetSettings(); }
};

TEST_F(Page, AMissingStartMapIsOneBoxAndStartsNothing) {
    CountingCore core(world.server());
    ServerPageModel page(state, core, nullptr);
    page.activate();
    state.server.baseDir = world.baseDir();
    state.options.startMap = "Nowhere";
    EXPECT_FALSE(page.startServer());
    // The core is initialised before the map is looked for, so a refused start still counts one
    // init but no start.
    EXPECT_EQ(core.inits, 1);
    EXPECT_EQ(core.starts, 0);
    EXPECT_FALSE(page.running());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text,
              world.baseDir() + "\\maps\\Nowhere StartMap Name or Directory could Not Be Found");
    // The default base "." is this process's folder, where no map is.
    state.options.startMap = "StartMap";
    state.server.baseDir = ".";
    EXPECT_FALSE(page.startServer());
    // Another attempt initialises the core again; the earlier failure is not remembered.
    EXPECT_EQ(core.inits, 2);
    // A base folder elsewhere holds the map: the start goes on, with the program's switches.
    state.server.baseDir = world.baseDir();
    // This switch is a field of the page and not of the saved console state. Start has to carry it
    // into the settings given to the core.
    page.clientEditing = 1;
    EXPECT_TRUE(page.startServer());
    EXPECT_EQ(core.starts, 1);
    EXPECT_EQ(core.last.baseDir, world.baseDir());
    EXPECT_EQ(core.last.clientEditing, 1);
    EXPECT_EQ(core.last.debugCommands, 0);
    EXPECT_EQ(core.last.dropRandomWhenKilled, 0);
    EXPECT_EQ(core.last.playerLimit, 4);
    // The two refused starts gave one box each, and the successful one added none.
    EXPECT_EQ(ui.boxes.size(), 2u);
}

TEST_F(Page, TheOnlineClockCountsSecondsOneToSixty) {
    CountingCore core(world.server());
    ServerPageModel page(state, core, nullptr);
    // The seconds run from 1 to 60, not from 0 to 59. Tick 60 still reads 0 minutes 60 seconds,
    // and the carry happens on tick 61, which reads 1 minute 1 second.
    for (int tick = 1; tick <= 61; ++tick) {
        page.tickClock();
        if (tick == 1) {
            EXPECT_EQ(state.server.onlineTime, "0 Days 0 Hours 0 Minutes 1 Seconds");
        }
        if (tick == 60) {
            EXPECT_EQ(state.server.onlineTime, "0 Days 0 Hours 0 Minutes 60 Seconds");
        }
    }
    EXPECT_EQ(state.server.onlineTime, "0 Days 0 Hours 1 Minutes 1 Seconds");
}

TEST_F(Page, RowsFollowTheBridgeNewestFirst) {
    CountingCore core(world.server());
    ServerPageModel page(state, core, nullptr);
    // Replacing the clock gives the time column a fixed text that can be compared.
    page.nowText = [] { return std::string("12/27/26 08:00:00"); };
    page.addClientRows(1, "N/A", "0.0.0.0");
    page.addClientRows(2, "N/A", "0.0.0.0");
    page.setPing(1, 42);
    // No row has client 9, so this ping is ignored and creates no row; removing the unknown client
    // 5 below is ignored in the same way.
    page.setPing(9, 1);
    ASSERT_EQ(page.rows().size(), 2u);
    // Client 2 was added last and so comes first, which moves client 1 to index 1.
    EXPECT_EQ(page.rows()[0].clientId, 2);
    EXPECT_EQ(page.rows()[1].player[3], "42");
    EXPECT_EQ(page.rows()[1].player[5], "12/27/26 08:00:00");
    page.removeClientRows(2);
    page.removeClientRows(5);
    ASSERT_EQ(page.rows().size(), 1u);
    EXPECT_EQ(page.rows()[0].clientId, 1);
    // The world's rows fill the first rows of their client; one without a hero changes nothing.
    std::vector<PlayerRow> fromWorld(2);
    fromWorld[0].clientId = 1;
    fromWorld[0].hasHero = true;
    fromWorld[0].name = "Annwyn";
    fromWorld[0].className = "Fire Mage";
    fromWorld[0].userName = "ann";
    fromWorld[0].level = 12;
    fromWorld[0].address = "127.0.0.2";
    fromWorld[0].bodyPoints = 30;
    fromWorld[0].kills = 5;
    fromWorld[0].playerKills = 2;
    fromWorld[0].gold = 900;
    fromWorld[1].clientId = 2;
    // Stands in for the world's answer: it fills the list and returns true to say that the rows
    // are usable.
    page.rowSource = [&](std::vector<PlayerRow>& out) {
        out = fromWorld;
        return true;
    };
    page.refreshRows();
    // One refresh fills two sets of columns for the client: the player columns hold account,
    // class, level and address, and the stats columns hold hero name, body points, kills and gold.
    const PlayerRows& r = page.rows()[0];
    EXPECT_EQ(r.player[0], "ann");
    EXPECT_EQ(r.player[1], "Fire Mage");
    EXPECT_EQ(r.player[2], "12");
    EXPECT_EQ(r.player[4], "127.0.0.2");
    EXPECT_EQ(r.stats[0], "Annwyn");
    EXPECT_EQ(r.stats[1], "30");
    EXPECT_EQ(r.stats[4], "5");  // kills
    EXPECT_EQ(r.stats[5], "2");  // PC kills
    EXPECT_EQ(r.stats[6], "900");
    // The trackbar writes the world's limit at once.
    page.setPlayersAllowed(6);
    // The limit reaches the world although the server was not started in this test.
    EXPECT_EQ(world.server().playerLimit.load(), 6);
    EXPECT_EQ(page.playersLabel(), "Number of Players Allowed - 6");
}

TEST_F(Page, SaveAndLoadAskForAFileAndTellWhatFailed) {
    CountingCore core(world.server());
    ServerPageModel page(state, core, nullptr);
    page.activate();
    DataProtector protector(world.path("key"));
    state.server.serverName = "Kept";
    // Queues the answer to the next file question. The name has no extension, and the file is
    // found as mine.odv afterwards, so the page adds it.
    ui.pick(world.path("mine"));
    page.saveSettings(protector);
    ASSERT_EQ(ui.fileQuestions.size(), 1u);
    EXPECT_TRUE(ui.fileQuestions[0].save);
    // The server name is offered as the file name.
    EXPECT_EQ(ui.fileQuestions[0].defaultName, "Kept");
    EXPECT_TRUE(ui.boxes.empty());
    ASSERT_FALSE(world.readFile("mine.odv").empty());

    // The folder does not exist, so the write fails and the operator gets a box.
    ui.pick(world.path("no/such/folder/x.odv"));
    page.saveSettings(protector);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "Save Error");

    // The name is changed first so that a load which did nothing could not pass.
    state.server.serverName = "Changed";
    ui.pick(world.path("mine.odv"));
    page.loadSettings(protector);
    EXPECT_EQ(state.server.serverName, "Kept");
    // Twenty bytes are too few for the whole sequence. The load is refused with a second box, and
    // the changed name stays as it was.
    ASSERT_TRUE(world.writeFile("cut.odv", world.readFile("mine.odv").substr(0, 20)));
    state.server.serverName = "Changed";
    ui.pick(world.path("cut.odv"));
    page.loadSettings(protector);
    EXPECT_EQ(state.server.serverName, "Changed");
    EXPECT_EQ(ui.boxes.size(), 2u);
    // A cancelled question is not a failure, so the number of boxes stays at two.
    ui.pick(std::nullopt);  // cancelled
    page.loadSettings(protector);
    EXPECT_EQ(ui.boxes.size(), 2u);
}

TEST_F(Page, StartCopiesTheSettingsAndPlayersComeAndGoThreaded) {
    // Declared outside the block so that it outlives the core and the page. Calls still in the
    // queue can then run on it at the end.
    ConsoleGuiBridge bridge(poster);
    {
        LiveServerCore core(world.server());
        ServerPageModel page(state, core, &bridge);
        // The link goes both ways: the page holds the bridge to hand to the world, and the bridge
        // holds the page whose rows it changes. It is set before the start, ahead of the first
        // client.
        bridge.setPage(&page);
        page.activate();
        state.server.baseDir = world.baseDir();
        state.server.port = testPortBase();
        // Table rows and the world's distribution do not share indexes. Row 17 goes to entry 18
        // and row 18 to entry 20, while entries 17 and 19 have no row of their own and stay 0.
        state.options.gameTreasure[17] = 31;  // "Herb"
        state.options.gameTreasure[18] = 41;  // "No Treasure"
        state.options.monsterTreasure[17] = 32;
        state.options.monsterTreasure[18] = 42;
        ASSERT_TRUE(page.startServer());
        GameServer& gs = world.server();
        EXPECT_EQ(gs.treasure.mapDistribution[18], 31);
        EXPECT_EQ(gs.treasure.mapDistribution[20], 41);
        EXPECT_EQ(gs.treasure.monsterDistribution[18], 32);
        EXPECT_EQ(gs.treasure.monsterDistribution[20], 42);
        for (int e : {17, 19}) {
            EXPECT_EQ(gs.treasure.mapDistribution[e], 0);
            EXPECT_EQ(gs.treasure.monsterDistribution[e], 0);
        }
        EXPECT_EQ(gs.gui, &bridge);
        // The start copied the console's default limit of 4 into the world. It is raised
        // afterwards, or the 16 clients could not all come in.
        gs.playerLimit.store(16);
        // The clients must not try to connect before the server listens, so wait up to five
        // seconds for that.
        ASSERT_GT(core.sockets()->waitUntilListening(5000), 0);

        // 16 clients join from a thread of their own while this one drains the poster as the
        // user-interface thread does; then half of them leave.
        std::atomic<bool> joined{false}, left{false};
        // Filled by the client thread and read here once joined is true. The atomic flag orders
        // the two, so the vector needs no lock; after that neither side changes its size.
        std::vector<std::unique_ptr<ScriptedClient>> clients;
        std::thread players([&] {
            for (int i = 0; i < 16; ++i) {
                ScriptedClient::Options o;
                o.address = testClientAddress(i);
                o.serverPort = testPortBase();
                o.connectBackPort = netSettings().connectBackPort;
                auto c = std::make_unique<ScriptedClient>(o);
                // A client that fails to connect is left out. The wait for 16 rows would then run
                // out, so the failure does not go unnoticed.
                if (c->open() && c->acceptConnectBack(3000)) clients.push_back(std::move(c));
            }
            joined = true;
            while (!left) std::this_thread::yield();
            // Closes indexes 0, 2, up to 14, which is 8 of the 16 clients.
            for (size_t i = 0; i < clients.size(); i += 2) clients[i]->closeLine();
        });
        // Runs the queued calls on this thread, then sleeps 5 ms, for about ten seconds at most.
        // Rows change during the drain, so the condition has to be tested again after it, and once
        // more when time is up.
        auto drainUntil = [&](const std::function<bool()>& done) {
            for (int waited = 0; waited < 10000 && !done(); waited += 5) {
                poster.drain();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return done();
        };
        ASSERT_TRUE(drainUntil([&] { return joined.load() && page.rows().size() == 16; }))
            << page.rows().size();
        std::set<int> ids;
        for (const PlayerRows& r : page.rows()) ids.insert(r.clientId);
        std::set<int> want;
        // Comparing the ids as sets leaves out the order of joining and shows that the rows carry
        // the ids which the clients were given.
        for (const auto& c : clients) want.insert(static_cast<int>(c->clientId()));
        EXPECT_EQ(ids, want);
        // Must come before the join: the client thread waits for this flag and would not end
        // without it.
        left = true;
        players.join();
        ASSERT_TRUE(drainUntil([&] { return page.rows().size() == 8; })) << page.rows().size();
        // The odd indexes stayed connected. Exactly one row for each of them shows that the right
        // clients were removed and none was listed twice.
        for (size_t i = 1; i < clients.size(); i += 2) {
            const int id = static_cast<int>(clients[i]->clientId());
            EXPECT_EQ(std::count_if(page.rows().begin(), page.rows().end(),
                                    [&](const PlayerRows& r) { return r.clientId == id; }),
                      1);
        }
        // The server is stopped while the page and the bridge are still linked. The bridge then
        // lets go of the page, because the page is destroyed at the end of this block.
        page.stopServer();
        bridge.setPage(nullptr);
    }
    // Runs what the stopping threads may still have queued. The bridge is alive but has no page
    // now, so such calls must cope with that.
    poster.drain();
}

}  // namespace
