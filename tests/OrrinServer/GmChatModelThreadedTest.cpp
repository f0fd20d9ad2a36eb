// The game master's chat over the running world's services.
#include <gtest/gtest.h>

#include "OrrinServer/GmChatModel.h"
#include "server/world/GameServer.h"
#include "tests/support/RecordingOperatorUi.h"
#include "tests/support/WorldFixture.h"

namespace {

using namespace gm_chat_ids;

// Runs the chat model against a started world without any players. A line sent to all is followed
// from the control into the world's log and back into the incoming text; then a send to a player
// is refused because none is chosen.
TEST(GmChatModelThreaded, LinesGoToTheLogAndAPlayerTargetNeedsAChoice) {
    WorldFixture world;
    world.startWorld();
    ConsoleServices services(world.server());
    RecordingOperatorUi ui;
    GmChatModel chat(services);
    PageControls c;
    chat.open(c);
    EXPECT_EQ(c.checked[TO_ALL], 1);
    EXPECT_FALSE(chat.enabled(PLAYERS));

    c.text[OUTGOING] = "hello all";
    chat.send(c);
    EXPECT_EQ(c.text[OUTGOING], "");
    chat.refreshIncoming(c);
    const std::string& in = c.text[INCOMING];
    ASSERT_GE(in.size(), 13u);
    // The tail is 13 characters long: two for the arrow, nine of text and the line end. What
    // stands before it is not checked.
    EXPECT_EQ(in.substr(in.size() - 13), "->hello all\r\n");

    // "Send to All" cleared, "Send to Player" ticked: no player chosen, so a box and nothing sent.
    chat.clickTarget(TO_ALL, c);
    EXPECT_TRUE(chat.enabled(PLAYERS));
    EXPECT_FALSE(chat.enabled(SEND));
    // The player target could be ticked only after "all" was cleared, and it now locks "all" in
    // turn.
    chat.clickTarget(TO_PLAYER, c);
    EXPECT_EQ(chat.target(), GmChatModel::TARGET_PLAYER);
    EXPECT_FALSE(chat.enabled(TO_ALL));
    chat.refreshPlayers(c);
    EXPECT_TRUE(chat.playerIds().empty());
    c.text[OUTGOING] = "just you";
    chat.send(c);
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The refusal keeps both target and text, so the operator can choose a player and send again.
    EXPECT_EQ(chat.target(), GmChatModel::TARGET_PLAYER);
    EXPECT_EQ(c.text[OUTGOING], "just you");
    std::vector<std::string> log;
    ASSERT_EQ(services.chatLog(log), ServiceResult::Done);
    EXPECT_EQ(log.size(), 1u);

    chat.clearIncoming(c);
    EXPECT_EQ(c.text[INCOMING], "");
    ASSERT_EQ(services.chatLog(log), ServiceResult::Done);
    // Clearing empties the world's log as well as the control.
    EXPECT_TRUE(log.empty());
    world.stopWorld();
}

}  // namespace
