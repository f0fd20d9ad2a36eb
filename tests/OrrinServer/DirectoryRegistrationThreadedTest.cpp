// The console's registration with a directory on a loopback port.
#include <gtest/gtest.h>

#include "OrrinServer/DirectoryRegistration.h"
#include "server/net/RegServer.h"
#include "server/world/GameServer.h"
#include "tests/support/FakeDirectory.h"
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

}  // namespace
