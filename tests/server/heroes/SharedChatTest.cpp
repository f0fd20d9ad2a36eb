// A chat line to every player is built once and reaches each one whole; a player whose batch
// already holds a message gets the line after it.
#include <gtest/gtest.h>

#include "qel/foundation/MsgTypes.h"
#include "server/world/SharedFrames.h"
#include "tests/server/heroes/HeroFixture.h"

namespace {
// The fixture's region among the world's regions, where chat looks for its recipients.
class SharedChat : public HeroFixture {
protected:
    SharedChat() { Region::all().addHead(region.get()); }
    ~SharedChat() override { Region::all().remove(region.get()); }
};
}  // namespace

TEST_F(SharedChat, ALineToEveryPlayerIsBuiltOnce) {
    for (int i = 0; i < 5; ++i) addPlayer(5 + i, 5);
    players[0]->hero->setName("Ann");
    // The last player has a message of its own waiting in its batch.
    MsgBuffer& waiting = *players[4]->client.msgBuffer();
    waiting.hold();
    waiting.putByte(MsgType::MANA);
    waiting.pushInt(42);

    const uint64_t before = SharedMessage::builds();
    players[0]->hero->sendChat(-1, QEL_String(std::string(300, 'w').c_str()));
    EXPECT_EQ(SharedMessage::builds(), before + 1);

    // The first four got the same imploded frame.
    ASSERT_EQ(players[0]->sent.frameCount(), 1);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(players[i]->sent.frame(0), players[0]->sent.frame(0)) << i;
    const HeroMsg line{MsgType::CHAT_MESSAGE, {-1}, {"Ann", std::string(300, 'w')}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(players[i]->received(), std::vector<HeroMsg>{line}) << i;
    EXPECT_EQ(players[4]->received(), (std::vector<HeroMsg>{{MsgType::MANA, {42}, {}}, line}));
}
