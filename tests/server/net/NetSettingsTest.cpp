// The lines cap: it follows the player limit unless set, and never asks for more descriptors
// than the process may hold (each line may become a session with a connect-back socket).
#include <gtest/gtest.h>

#include "server/net/NetSettings.h"

namespace {

TEST(NetSettings, LinesCapFollowsThePlayerLimitWithinTheDescriptorLimit) {
    resetNetSettings();
    EXPECT_EQ(linesForPlayers(2000), 4064);
    EXPECT_EQ(descriptorsForPlayers(2000), 2 * 4064 + RESERVED_DESCRIPTORS);
    EXPECT_EQ(effectiveMaxLines(2000, -1), 4064);       // limit unknown
    EXPECT_EQ(effectiveMaxLines(2000, 1 << 20), 4064);  // room enough
    EXPECT_EQ(effectiveMaxLines(2000, 1024), (1024 - RESERVED_DESCRIPTORS) / 2);
    EXPECT_EQ(effectiveMaxLines(2000, 10), 1);
    netSettings().maxLines = 100;
    EXPECT_EQ(effectiveMaxLines(2000, 1 << 20), 100);
    EXPECT_EQ(effectiveMaxLines(2000, 164), 50);
    resetNetSettings();
}

}  // namespace
