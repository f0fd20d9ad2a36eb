// The world view behind the game loop's walk step and hot keys answers from the client map: the
// keys act once the own hero's figure stands on the shown map, and quick use names that figure.
#include <gtest/gtest.h>

#include "client/view/ClientMap.h"
#include "client/view/ClientSprite.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/MsgTypes.h"
#include "tests/client/view/ViewFixture.h"

namespace {

constexpr int HERO_ID = 5;

class MapWorldTest : public ::testing::Test {
protected:
    MapWorldTest() { f.writeCharacter(0); }
    void dispatch(const Payload& p) {
        MsgFields fields;
        f.g().dispatchPayload(p.bytes.data(), static_cast<int>(p.bytes.size()), fields);
    }
    void key(int vk) { f.view->keyDown(vk, 1); }
    bool screensOpen() { return f.g().dlgScreens->isOpen(); }
    ViewFixture f;
};

TEST_F(MapWorldTest, HotKeysActOnceTheOwnHeroStandsOnTheMap) {
    dispatch(Payload().type(MsgType::ENTER_GAME).ints({0, 0, 0}));
    ASSERT_EQ(f.g().inGame, 1);
    key('H');
    EXPECT_FALSE(screensOpen()) << "no map yet";
    f.download(40, 80);
    key('H');
    EXPECT_FALSE(screensOpen()) << "no hero figure yet";

    f.placeHero(HERO_ID, 10, 20);
    ASSERT_NE(clientMap().getHeroSprite(), nullptr);
    key('H');
    EXPECT_TRUE(screensOpen());
    EXPECT_EQ(f.g().currentScreenName, "ScrHero");
    key('H');
    EXPECT_FALSE(screensOpen());
    key('C');
    EXPECT_TRUE(f.g().dlgControl->isOpen());

    // Quick use names the hero's figure; a dead hero uses nothing.
    ScrBackpack::Slot& potion = f.g().scrBackpack->slots[4];
    potion.kind = 12, potion.subtype = 8, potion.picture = 1, potion.wearSlot = 3;
    f.takeSent();
    key(49);
    std::vector<SentMessage> sent = f.takeSent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].type, ClientMsgType::USE_ITEM);
    EXPECT_EQ(sent[0].ints, (std::vector<int>{8, HERO_ID, 4}));

    potion.kind = 12, potion.subtype = 8;
    dispatch(Payload().type(MsgType::ENTITY_KILLED).ints({HERO_ID, 1}));
    ASSERT_TRUE(clientMap().isHeroDead());
    f.takeSent();
    key(49);
    for (const SentMessage& m : f.takeSent()) EXPECT_NE(m.type, ClientMsgType::USE_ITEM);
}

}  // namespace
