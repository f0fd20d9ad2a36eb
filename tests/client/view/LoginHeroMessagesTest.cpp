// The log-in road's and the hero's messages against a fake server's payloads, and the four
// log-in sends.
#include <gtest/gtest.h>

#include "OrrinClient/CharacterSlots.h"
#include "client/view/ClientMap.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/MsgTypes.h"
#include "tests/client/view/ViewFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

// HERO_RECORD is read strictly by position, so nearly every value here differs from its neighbours
// and a reader that skips or doubles one int puts a wrong number in a checked field. The second
// half sends HERO_STATS to the same hero, where base and modified values must land in separate
// arrays.
TEST(LoginHeroMessagesTest, HeroRecordAndStatsLandInTheirPlaces) {
    ViewFixture f;
    ClientHero& h = *f.g().hero;
    Payload record;
    record.type(MsgType::HERO_RECORD).s("Ann").s("Oaks");
    // class, body, mana, 8 stats, level, spells, experience, kills, level-ups, leftover, next,
    // hand, family, magic skill, max spells, per spell, quest, sex, face; then 6 keys.
    record.ints(
        {4, 33, 21, 60, 11, 12, 13, 14, 15, 16, 70, 3, 10, 900, 7, 2, 5, 1200, 1, 1, 8, 9, 2, -1, 1, 6});
    record.ints({101, 102, 103, 104, 105, 106});
    // A second message follows in the same buffer. The feed returns the bytes it consumed, so the
    // full size comes back only if the record's reader stopped exactly where PONG begins.
    record.type(MsgType::PONG);
    EXPECT_EQ(f.feed(record), static_cast<int>(record.bytes.size()));
    EXPECT_EQ(h.name, "Ann");
    EXPECT_EQ(h.familyName, "Oaks");
    EXPECT_EQ(h.heroClass, 4);
    EXPECT_EQ(h.bodyPoints, 33);
    EXPECT_EQ(h.manaPoints, 21);
    // The eight stats keep their wire order in the array: 60 at index 0, 11 to 16 at 1 to 6, and
    // 70 at 7. The odd values at both ends make a shift by one visible.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(h.stats[i], i == 0 ? 60 : i == 7 ? 70 : 10 + i) << i;
    EXPECT_EQ(h.stats[ClientHero::LEVEL], 3);
    EXPECT_EQ(h.stats[ClientHero::BASE_SPELLS], 10);
    EXPECT_EQ(std::vector<int>(h.progress, h.progress + 5), (std::vector<int>{900, 7, 2, 5, 1200}));
    EXPECT_EQ(h.activeHand, 1);
    EXPECT_EQ(h.familyValue, 1);
    EXPECT_EQ(h.magicSkillPerSpell, 2);
    EXPECT_EQ(h.questNumber, -1);
    EXPECT_EQ(h.gender, 1);
    EXPECT_EQ(h.creationChoice, 6);
    EXPECT_EQ(f.g().spellKeys[5], 106);

    // A negative body value does not survive the stats message: it comes out as 80, the new
    // MAX_BODY.
    h.bodyPoints = -1;
    Payload stats;
    // Wire order is not array order here: accuracy (23) comes eighth, after the two maxima 80 and
    // 77. The second group repeats that order for the modified values, and the last int, 6,
    // replaces the class 4 from the record.
    stats.type(MsgType::HERO_STATS).ints({21, 22, 24, 25, 26, 80, 77, 23, 4, 1500, 11, 3, 4, 5, 1800});
    stats.ints({31, 32, 34, 35, 36, 90, 87, 33, 12, 6});
    f.feed(stats);
    EXPECT_EQ(h.stats[ClientHero::STRENGTH], 21);
    EXPECT_EQ(h.stats[ClientHero::ACCURACY], 23);
    EXPECT_EQ(h.stats[ClientHero::MAX_BODY], 80);
    EXPECT_EQ(h.modifiedStats[ClientHero::DEFENSE], 34);
    EXPECT_EQ(h.modifiedStats[ClientHero::MAX_MANA], 87);
    EXPECT_EQ(h.modifiedStats[ClientHero::BASE_SPELLS], 12);
    EXPECT_EQ(h.heroClass, 6);
    EXPECT_EQ(h.bodyPoints, 80);
}

TEST(LoginHeroMessagesTest, ExperienceSkillsAndOverlongArrays) {
    ViewFixture f;
    ClientGlobals& g = f.g();
    ASSERT_EQ(g.lastLevel, 0);
    f.feed(Payload().type(MsgType::EXPERIENCE).ints({50, 1, 1, 0, 0, 100, 0}));
    EXPECT_EQ(g.lastLevel, 1);
    EXPECT_EQ(g.hero->progress[4], 100);

    // Index 199 is the last one stored. The message for 200 follows in the same payload and must
    // leave 7 and 3 in place.
    f.feed(Payload()
               .type(MsgType::SKILL_VALUES)
               .ints({199, 7, 3})
               .type(MsgType::SKILL_VALUES)
               .ints({200, 8, 4}));
    EXPECT_EQ(g.hero->skillKeys[199], 7);
    EXPECT_EQ(g.hero->skillLevels[199], 3);

    // Both arrays announce 300 entries, but only the first 200 are kept. The surplus still has to
    // be read, or the second count would be taken from the middle of the keys and the levels would
    // be wrong.
    Payload all;
    all.type(MsgType::SKILL_VALUES_ALL).i(300);
    for (int k = 0; k < 300; ++k) all.i(1000 + k);
    all.i(300);
    for (int k = 0; k < 300; ++k) all.i(k);
    all.type(MsgType::FREEZE_END);
    EXPECT_EQ(f.feed(all), static_cast<int>(all.bytes.size()));
    EXPECT_EQ(g.hero->skillKeys[0], 1000);
    EXPECT_EQ(g.hero->skillKeys[199], 1199);
    EXPECT_EQ(g.hero->skillLevels[199], 199);

    f.feed(Payload().type(MsgType::COMBAT_RELEASE).i(0).type(MsgType::MOVEMENT_STOPPED));
    EXPECT_EQ(g.stopRequested, 1);
}

TEST(LoginHeroMessagesTest, SlotsAndGameDataOutsideTheirRangesAreRefused) {
    ViewFixture f;
    ClientGlobals& g = f.g();
    DiagCapture diag;
    // One index past the top and one below zero: each is reported once and neither stops the valid
    // slot 1 from being filled afterwards.
    f.feed(Payload().type(MsgType::CHARACTER_SLOT).ints({5, 9, 1}).s("Ghost").i(0));
    f.feed(Payload().type(MsgType::CHARACTER_SLOT).ints({-1, 9, 1}).s("Ghost").i(0));
    EXPECT_EQ(diag.count("CHARACTER_SLOT - slot"), 2);
    f.feed(Payload().type(MsgType::CHARACTER_SLOT).ints({1, 4, 3}).s("Ann").i(2));
    EXPECT_EQ(g.slots.names[1], "Ann");
    EXPECT_EQ(g.slots.levels[1], 4);
    EXPECT_EQ(g.slots.created[1], 1);
    // Class 3 has no name: the text stays.
    EXPECT_EQ(g.slots.classNames[1], "");
    // The announced count is cut to 200, which matches the last skill index of 199, and the excess
    // is reported.
    f.feed(Payload().type(MsgType::LOADING_GAME_DATA).i(500));
    EXPECT_EQ(g.skillCount, 200);
    EXPECT_TRUE(diag.contains("500 skill records announced"));
}

TEST(LoginHeroMessagesTest, TheVersionAnswerSendsTheLogInOnceAndTheEntryStartsPlay) {
    ViewFixture f;
    ClientGlobals& g = f.g();
    g.userName = "ann";
    g.password = "pw";
    // The same answer comes twice, yet the two log-in messages appear once in the list below.
    for (int k = 0; k < 2; ++k) f.feed(Payload().type(MsgType::VERSION_CHECK).i(0));
    EXPECT_EQ(f.sentTypes(),
              (std::vector<int>{ClientMsgType::LIST_CHARACTERS, ClientMsgType::REQUEST_GAME_DATA}));
    f.feed(Payload().type(MsgType::VERSION_CHECK).i(130));
    EXPECT_EQ(g.connectionState, CONN_BAD_VERSION);

    // A refused entry still stores the two family amounts, but the hero stays out of the game.
    f.feed(Payload().type(MsgType::ENTER_GAME).ints({1, 55, 66}));
    EXPECT_EQ(g.connectionState, CONN_LEVEL_TOO_HIGH);
    EXPECT_EQ(g.familyLeaveCost, 55);
    EXPECT_EQ(g.familyJoinReward, 66);
    EXPECT_EQ(g.inGame, 0);
    // 142 is the value playCharacter leaves behind while it waits; a granted entry must clear it.
    g.pendingAction = 142;
    f.feed(Payload().type(MsgType::ENTER_GAME).ints({0, 1, 2}));
    EXPECT_EQ(g.inGame, 1);
    EXPECT_EQ(g.pendingAction, ClientMap::NO_PENDING);
    EXPECT_EQ(f.sentTypes(),
              (std::vector<int>{ClientMsgType::REQUEST_SPELL_PICTURES, ClientMsgType::ENTER_GAME_ACK}));

    // Entries are keyed by the number, so the repeated 9 adds no second row. With 1 in the second
    // place the message removes number 9, and its empty name does not matter.
    for (int k = 0; k < 2; ++k) f.feed(Payload().type(MsgType::PLAYER_LIST_ENTRY).ints({9, 0}).s("Bo"));
    f.feed(Payload().type(MsgType::PLAYER_LIST_ENTRY).ints({3, 0}).s("Cy"));
    EXPECT_EQ(g.playerList.size(), 2u);
    f.feed(Payload().type(MsgType::PLAYER_LIST_ENTRY).ints({9, 1}).s(""));
    ASSERT_EQ(g.playerList.size(), 1u);
    EXPECT_EQ(g.playerList[0].first, "Cy");
}

TEST(LoginHeroMessagesTest, CreateAndPlaySends) {
    ViewFixture f;
    ClientGlobals& g = f.g();
    g.userName = "ann";
    g.password = "pw";
    sendCreateCharacter(2, "Ann", 1, 4, 3);
    // The slot counts as created as soon as the request is sent, before any answer.
    EXPECT_EQ(g.slots.created[2], 1);
    g.slots.levels[2] = 5;
    // The second call sends nothing. The message carries the 5 stored as the slot's level, not the
    // slot number 2.
    playCharacter(2);
    playCharacter(2);
    std::vector<SentMessage> sent = f.takeSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].type, ClientMsgType::CREATE_CHARACTER);
    EXPECT_EQ(sent[1].type, ClientMsgType::PLAY_CHARACTER);
    EXPECT_EQ(sent[1].ints, std::vector<int>{5});
    EXPECT_EQ(g.characterSlot, 2);
    EXPECT_EQ(g.pendingAction, 142);
}

}  // namespace
