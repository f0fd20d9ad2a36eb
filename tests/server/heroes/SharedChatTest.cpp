// A chat line to every player is built once and reaches each one whole; a player whose batch
// already holds a message gets the line after it.
#include <gtest/gtest.h>

#include <functional>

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

TEST_F(SharedChat, ARegionsBroadcastsAreBuiltOnceAndReadAsEachHerosOwnWere) {
    for (int i = 0; i < 5; ++i) addPlayer(5 + 2 * i, 5);
    Hero& mover = *players[0]->hero;
    mover.setName("Ann");
    const int id = mover.getSpriteId();
    // What one hero's own buffer sends for the mover's appearance, for comparison.
    players[1]->hero->sendEntity(&mover);
    const std::vector<HeroMsg> appearance = players[1]->received();
    ASSERT_EQ(appearance.size(), 1u);
    struct Case {
        const char* what;
        std::function<void()> act;
        bool moverToo;
        HeroMsg expected;
    } cases[] = {
        {"step", [&] { mover.broadcastPosition(); }, false, {MsgType::SPRITE_MOVE, {id, 5, 5}, {}}},
        {"removal", [&] { mover.broadcastRemoval(0); }, false, {MsgType::SPRITE_REMOVE, {id}, {}}},
        {"appearance", [&] { mover.broadcastAppearance(); }, false, appearance[0]},
        {"body points",
         [&] { static_cast<Entity&>(mover).broadcastBodyPoints(id, 77); },
         true,
         {MsgType::SPRITE_HIT_POINTS, {id, 77}, {}}},
        {"tile",
         [&] { map.updateTile(region.get(), 44, 1, 2, 3, 1); },
         true,
         {MsgType::MAP_TILE_UPDATE, {44, 1, 2, 3, 1}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The third hero has a message of its own waiting in its batch: the broadcast follows it.
        MsgBuffer& waiting = *players[2]->client.msgBuffer();
        waiting.hold();
        waiting.putByte(MsgType::MANA);
        waiting.pushInt(42);
        const uint64_t before = SharedMessage::builds();
        c.act();
        EXPECT_EQ(SharedMessage::builds(), before + 1);
        for (size_t i = 0; i < players.size(); ++i) {
            std::vector<HeroMsg> want;
            if (i == 2) want.push_back({MsgType::MANA, {42}, {}});
            if (i != 0 || c.moverToo) want.push_back(c.expected);
            EXPECT_EQ(players[i]->received(), want) << "hero " << i;
        }
    }
}

TEST_F(SharedChat, ARegionsBroadcastReachesItsHeroesAsTheyComeAndGo) {
    for (int i = 0; i < 4; ++i) addPlayer(5 + 2 * i, 5);
    Hero& mover = *players[0]->hero;
    const int id = mover.getSpriteId();
    const HeroMsg step{MsgType::SPRITE_MOVE, {id, 5, 5}, {}};
    auto got = [&](size_t i) { return players[i]->received().size(); };
    // Two leave (one of them comes back), one is listed twice (each listing is sent to), and
    // one listing of it goes again.
    region->removeHero(players[1]->hero.get());
    region->removeHero(players[2]->hero.get());
    region->addHero(players[2]->hero.get());
    region->addHero(players[3]->hero.get());
    mover.broadcastPosition();
    EXPECT_EQ(got(0), 0u);
    EXPECT_EQ(got(1), 0u);
    EXPECT_EQ(got(2), 1u);
    EXPECT_EQ(players[3]->received(), (std::vector<HeroMsg>{step, step}));
    region->removeHero(players[3]->hero.get());
    mover.broadcastPosition();
    EXPECT_EQ(got(2), 1u);
    EXPECT_EQ(got(3), 1u);
    region->removeHero(players[3]->hero.get());
    region->removeHero(players[2]->hero.get());
    mover.broadcastPosition();
    EXPECT_EQ(got(2), 0u);
    EXPECT_EQ(got(3), 0u);
    EXPECT_EQ(region->heroCount(), 1);
}
