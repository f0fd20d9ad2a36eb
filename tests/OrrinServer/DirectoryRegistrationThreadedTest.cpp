// The console's registration with a directory on a loopback port.
#include <gtest/gtest.h>

#include <thread>

#include "OrrinServer/ConsoleGuiBridge.h"
#include "OrrinServer/DirectoryRegistration.h"
#include "OrrinServer/ServerPageModel.h"
#include "server/net/RegServer.h"
#include "server/world/GameServer.h"
#include "tests/support/FakeDirectory.h"
#include "tests/support/QueuedGuiPoster.h"
#include "tests/support/RecordingOperatorUi.h"
#include "tests/support/WorldFixture.h"

namespace {

TEST(DirectoryRegistrationThreaded, OnlyAYesRegistersAndCountsFollowTheRegistration) {
    WorldFixture world;
    FakeDirectory dir;
    ASSERT_TRUE(dir.listening());
    RegServer reg;
    ASSERT_TRUE(reg.setDirectory(dir.address()));
    RecordingOperatorUi ui;
    DirectoryRegistration console(world.server(), reg);

    console.sendPlayerCount();  // not registered: nothing
    ui.answer(BoxAnswer::No);
    console.onRegServer();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "Server Register");
    EXPECT_EQ(ui.boxes[0].buttons, BoxButtons::YesNo);
    EXPECT_EQ(dir.connections(), 0);

    ui.answer(BoxAnswer::Yes);
    console.onRegServer();
    ASSERT_TRUE(dir.waitMessages(1, 5000));
    const FakeDirectory::Bytes rec = dir.messages()[0];
    ASSERT_GE(rec.size(), 26u);
    EXPECT_EQ(rec[3], 1);
    EXPECT_EQ(rec[6], 0);  // no password bytes
    console.sendPlayerCount();
    ASSERT_TRUE(dir.waitMessages(2, 5000));
    EXPECT_EQ(dir.messages()[1], (FakeDirectory::Bytes{0xFF, 0xFE, 0xFB, 3, 0, 0, 0, 0}));
}

// A core that starts nothing: the page's directory link stands for the running server's.
struct IdleCore : ServerCore {
    explicit IdleCore(GameServer& w) : w_(w) {}
    void init() override {}
    void start(const ServerSettings&) override {}
    void stop() override {}
    GameServer& world() override { return w_; }
    GameServer& w_;
};

TEST(DirectoryRegistrationThreaded, TheServerPageRegistersAndPassesOnTheBridgesPlayerCounts) {
    WorldFixture world;
    FakeDirectory dir;
    ASSERT_TRUE(dir.listening());
    RegServer reg;
    ASSERT_TRUE(reg.setDirectory(dir.address()));
    RecordingOperatorUi ui;
    IdleCore core(world.server());
    ConsoleState state;
    ServerPageModel page(state, core, nullptr);
    QueuedGuiPoster poster;
    ConsoleGuiBridge bridge(poster, &page);

    // Nothing runs: no question, no record, no count.
    page.regServer();
    bridge.sendPlayerCount();
    poster.drain();
    EXPECT_TRUE(ui.boxes.empty());

    page.directory = [&reg] { return &reg; };
    ui.answer(BoxAnswer::Yes);
    page.regServer();
    ASSERT_EQ(ui.boxes.size(), 1u);
    ASSERT_TRUE(dir.waitMessages(1, 5000));
    // A client came: the socket thread calls the bridge, the page sends on the GUI thread.
    world.server().playerCount = 2;
    std::thread([&bridge] { bridge.sendPlayerCount(); }).join();
    EXPECT_EQ(dir.messages().size(), 1u);
    EXPECT_EQ(poster.drain(), 1);
    ASSERT_TRUE(dir.waitMessages(2, 5000));
    EXPECT_EQ(dir.messages()[1], (FakeDirectory::Bytes{0xFF, 0xFE, 0xFB, 3, 2, 0, 0, 0}));
}

}  // namespace
