// One player's floods of saves and of chat to everybody, over TCP beside a pinging player and a
// few bystanders on the sample world: the pinger's round trips stay near those under the same
// bytes sent as PINGs, and the log grows by little. The bounds are generous (the machine is
// shared); the faults they catch cost whole seconds and megabytes.
#include <gtest/gtest.h>

#include <cstdio>

#include "server/heroes/AccountStore.h"
#include "server/net/NetSettings.h"
#include "tests/server/net/LiveServerFixture.h"
#include "tests/support/CheapAccounts.h"
#include "tests/support/FloodKit.h"
#include "tools/worldgen/WorldGen.h"

namespace {

constexpr double SECONDS = 3;

class FloodLive : public ::testing::Test {
protected:
    FloodLive() { resetAccountStore(cheapAccountSettings()); }
    ~FloodLive() override { resetAccountStore(); }
};

TEST_F(FloodLive, SavesAndChatOfOneClientLeaveTheOthersRoundTripsAndTheLogAlone) {
    LiveServer live([](WorldFixture& world) { ASSERT_TRUE(writeSampleWorld(world.baseDir())); });
    ASSERT_TRUE(live.started());
    flood::Stage stage(live.clientOptions(""), 8);
    ASSERT_TRUE(stage.open()) << stage.error();
    for (flood::Kind kind : {flood::Kind::SAVES, flood::Kind::CHAT}) {
        const auto [f, pings] = stage.runWithYardstick(kind, SECONDS);
        std::printf("%s: %ld bytes, p50 %.2f ms (as PINGs %.2f ms), log %.0f bytes/s\n",
                    flood::kindName(kind), f.bytesSent, f.p50Ms(), pings.p50Ms(), f.logBytesPerSecond());
        EXPECT_FALSE(f.flooderCut) << flood::kindName(kind);
        // A pinger held for seconds gets a few round trips only.
        EXPECT_GT(f.roundTripsMs.size(), 5u) << flood::kindName(kind);
        EXPECT_GT(pings.roundTripsMs.size(), 5u) << flood::kindName(kind);
        // A few times the yardstick, with room for a noisy machine; a flood that holds the world
        // thread puts the p50 at hundreds of milliseconds.
        EXPECT_LT(f.p50Ms(), 10 * pings.p50Ms() + 25) << flood::kindName(kind);
        EXPECT_LT(f.logBytesPerSecond(), 1e6) << flood::kindName(kind);
    }
}

}  // namespace
