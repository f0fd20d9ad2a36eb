// A hero's development over its client's messages: stat and skill points held to the hero's own
// pool, the class change and its guards, the cheat boost, quest status, NPC texts in pieces,
// riddles, skill rolls and the unlocked cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/log/DiagGate.h"
#include "qel/foundation/MapNpc.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/Quest.h"
#include "qel/foundation/Skill.h"
#include "server/heroes/Treasure.h"
#include "server/net/ClientMsgTypes.h"
#include "tests/server/heroes/HeroFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GameDataFiles.h"
#include "tests/support/ScriptedClient.h"
#include "tests/support/ScriptedRandom.h"
#include "tests/support/TestMessage.h"

namespace {

using Out = TestMessage;

constexpr int BODY_COLUMN_VALUE = 7;

class Development : public HeroFixture {
protected:
    Development() {
        for (int cls = 0; cls < 10; cls++) {
            setCharacter(cls, 22, BODY_COLUMN_VALUE);
            for (int col = 23; col <= 29; col++) setCharacter(cls, col, col - 20);  // 3..9
        }
        CSkill::clearLists();
    }
    ~Development() override { CSkill::clearLists(); }

    // A player whose client plays the hero (the client owns it).
    struct Played {
        HeroPlayer* player;
        Hero* hero;
        std::vector<HeroMsg> received() { return player->received(); }
        void send(const Out& m) {
            player->client.processMessages(m.bytes.data(), static_cast<int>(m.bytes.size()));
        }
    };
    Played play(int characterClass, int level, int levelsUp = 0, int pending = 0) {
        HeroPlayer& p = addPlayer(5, 5, characterClass);
        Hero* h = p.hero.release();
        p.client.setHero(h);
        h->setLevel(level);
        h->setLevelsUp(levelsUp);
        h->setPendingPoints(pending);
        p.sent.clear();
        return {&p, h};
    }
    // A skills file of one record; its key.
    int loadSkill(int level) {
        world.writeFile("table/skills.txt", skillRecordText(1, "Cleave", level));
        CSkill::loadTable("table\\skills.txt");
        return CSkill::at(0, 0)->key;
    }
};

Out statPoint(int p, int row, int amount) {
    return Out(ClientMsgType::ADD_STAT_POINT).i(p).i(row).i(amount);
}
Out skillPoint(int p, int key, int amount) {
    return Out(ClientMsgType::ADD_SKILL_POINT).i(p).i(key).i(amount);
}
Out applyPoints(int levelsUp, int pending) {
    return Out(ClientMsgType::APPLY_POINTS).i(levelsUp).i(pending);
}

TEST_F(Development, StatPointsRaiseTheirRowByTheClassColumns) {
    struct Case {
        int cls, level, row;
        int HeroValues::*field;  // null: Magic Skill, or no stat at all for row 8
        int perPoint;            // what one point adds
    };
    const Case cases[] = {
        {CLASS_KNIGHT, 15, 0, &HeroValues::body, BODY_COLUMN_VALUE - 1},
        {CLASS_KNIGHT, 21, 0, &HeroValues::body, BODY_COLUMN_VALUE - 2},
        {CLASS_KNIGHT, 5, 0, &HeroValues::body, BODY_COLUMN_VALUE},
        {CLASS_MREM, 25, 0, &HeroValues::body, BODY_COLUMN_VALUE - 1},
        {CLASS_MREM, 21, 0, &HeroValues::body, BODY_COLUMN_VALUE},
        {CLASS_REAVER, 30, 0, &HeroValues::body, BODY_COLUMN_VALUE},
        {CLASS_KNIGHT, 1, 1, &HeroValues::strength, 3},       // column 23
        {CLASS_KNIGHT, 1, 2, &HeroValues::dexterity, 4},      // column 24
        {CLASS_KNIGHT, 1, 3, &HeroValues::accuracy, 6},       // column 26
        {CLASS_KNIGHT, 1, 4, &HeroValues::defense, 5},        // column 25
        {CLASS_KNIGHT, 1, 5, &HeroValues::concentration, 7},  // column 27
        {CLASS_KNIGHT, 1, 6, &HeroValues::willPower, 8},      // column 28
        {CLASS_KNIGHT, 1, 7, &HeroValues::mana, 9},           // column 29
        {CLASS_KNIGHT, 1, 9, nullptr, 1},                     // Magic Skill
        {CLASS_KNIGHT, 1, 8, nullptr, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "class " << k.cls << " level " << k.level << " row " << k.row);
        Played p = play(k.cls, k.level, 0, 2);
        HeroValues expected = p.hero->base();
        int magic = p.hero->getBaseMagicSkill();
        if (k.field) {
            expected.*k.field += 2 * k.perPoint;
        } else {
            magic += 2 * k.perPoint;
        }
        p.send(statPoint(7, k.row, 2));
        EXPECT_EQ(p.hero->base(), expected);
        EXPECT_EQ(p.hero->getBaseMagicSkill(), magic);
        const auto msgs = p.received();
        ASSERT_TRUE(findMsg(msgs, MsgType::HERO_STATS));
        ASSERT_EQ(msgs.back().type, MsgType::STAT_POINTS);
        EXPECT_EQ(msgs.back().ints, std::vector<int>{7});
        players.clear();
    }
}

TEST_F(Development, TheStockClientsSpendingLeavesThePoolItShows) {
    // Pool 3: three points, a fourth press sent as a step of 0, then both screens apply.
    Played p = play(CLASS_REAVER, 10, 1, 0);
    for (int k = 0; k < 3; k++) p.send(statPoint(2 - k, 0, 1));
    p.send(statPoint(0, 0, 0));
    p.send(applyPoints(0, 0));
    p.send(applyPoints(0, 0));
    EXPECT_EQ(p.hero->base().body, 900 + 3 * BODY_COLUMN_VALUE);
    EXPECT_EQ(p.hero->pointPool(), 0);

    // Pool 5 shared by both screens: the skill screen applies first, the stat screen second.
    const int key = loadSkill(1);
    Played q = play(CLASS_KNIGHT, 10, 1, 2);
    for (int k = 0; k < 3; k++) q.send(statPoint(4 - k, 1, 1));
    q.send(skillPoint(1, key, 3));  // the skill's multiplier is 3
    q.send(applyPoints(1, 1));      // 5 - 1 skill point
    q.send(applyPoints(0, 1));      // 4 - 3 stat points
    EXPECT_EQ(q.hero->getLevelsUp(), 0);
    EXPECT_EQ(q.hero->getPendingPoints(), 1);
    EXPECT_EQ(q.hero->base().strength, 50 + 3 * 3);
    EXPECT_EQ(q.hero->skillLevels()[0], 3);
}

TEST_F(Development, PointsAreHeldToThePoolTheServerCounts) {
    Played p = play(CLASS_REAVER, 10, 0, 2);
    const int body = p.hero->base().body;
    p.send(statPoint(2, 0, 3));   // more than the pool
    p.send(statPoint(2, 1, -1));  // back from a row that got nothing
    EXPECT_EQ(p.hero->base(), (HeroValues{body, 75, 50, 100, 80, 90, 10, 100}));
    EXPECT_EQ(p.received().back(), (HeroMsg{MsgType::STAT_POINTS, {2}, {}}));

    p.send(statPoint(1, 0, 1));
    p.send(statPoint(0, 0, 1));
    p.send(statPoint(0, 1, 1));  // the pool is spent
    EXPECT_EQ(p.hero->base().body, body + 2 * BODY_COLUMN_VALUE);
    EXPECT_EQ(p.hero->base().strength, 50);

    // A settlement may lower the pool by what was spent, never raise it or lower it further.
    p.send(applyPoints(1, 0));
    p.send(applyPoints(0, -1));
    EXPECT_EQ(p.hero->getLevelsUp(), 0);
    EXPECT_EQ(p.hero->getPendingPoints(), 2);
    p.send(applyPoints(0, 0));
    EXPECT_EQ(p.hero->getPendingPoints(), 0);
    // What was settled stays spent.
    p.send(statPoint(1, 0, -1));
    EXPECT_EQ(p.hero->base().body, body + 2 * BODY_COLUMN_VALUE);

    // Leaving before the settlement: the character file keeps the pool without what was spent.
    Played q = play(CLASS_REAVER, 10, 2, 1);
    q.send(statPoint(6, 2, 1));
    int levelsUp = 0, pending = 0;
    q.hero->settledPoints(levelsUp, pending);
    EXPECT_EQ(levelsUp * 3 + pending, 6);
}

TEST_F(Development, SkillPointsFollowTheSlotsAndTheClassRules) {
    const int key = loadSkill(5);
    Played p = play(CLASS_KNIGHT, 5, 3, 0);
    // A step of 0 for a skill the hero lacks: no reply.
    p.send(skillPoint(9, key, 0));
    EXPECT_TRUE(p.received().empty());

    p.send(skillPoint(9, key, 3));
    auto msgs = p.received();
    EXPECT_EQ(std::count_if(msgs.begin(), msgs.end(),
                            [](const HeroMsg& m) { return m.type == MsgType::SKILL_VALUES; }),
              HERO_SKILL_SLOTS);
    EXPECT_EQ(msgs.back(), (HeroMsg{MsgType::SKILL_POINTS, {9}, {}}));
    EXPECT_EQ(p.hero->skillIds()[0], key);
    EXPECT_EQ(p.hero->skillLevels()[0], 3);
    // Taking back the step frees the slot.
    p.send(skillPoint(9, key, -3));
    EXPECT_EQ(p.hero->skillIds()[0], 0);
    EXPECT_EQ(p.hero->skillLevels()[0], 0);
    // Not a step of the multiplier, or more than the hero got: nothing changes.
    p.send(skillPoint(9, key, 2));
    p.send(skillPoint(9, key, -3));
    EXPECT_EQ(p.hero->skillIds()[0], 0);
    p.received();

    // Every slot taken by other skills: the client hears 99.
    for (int i = 0; i < HERO_SKILL_SLOTS; i++) {
        p.hero->skillIds()[i] = 1000 + i;
        p.hero->skillLevels()[i] = 1;
    }
    p.send(skillPoint(9, key, 3));
    EXPECT_EQ(p.received().back(), (HeroMsg{MsgType::SKILL_POINTS, {99}, {}}));

    // Only a skill the class may learn at its level; an unknown key gets nothing either.
    Played mage = play(CLASS_FIRE_MAGE, 30, 3, 0);  // the record allows class 0 only
    Played young = play(CLASS_KNIGHT, 4, 3, 0);     // the skill needs Level 5
    for (Played* q : {&mage, &young}) {
        q->send(skillPoint(9, key, 3));
        q->send(skillPoint(9, key + 1, 3));
        EXPECT_TRUE(q->received().empty());
        EXPECT_EQ(q->hero->skillIds()[0], 0);
    }
}

TEST_F(Development, ClassChangeNeedsLevel21AndOneOfTheDialogsClasses) {
    struct Case {
        int cls, level, to;
    };
    const Case refused[] = {
        {CLASS_KNIGHT, 5, CLASS_FIRE_MAGE},
        {CLASS_KNIGHT, 20, CLASS_FIRE_MAGE},
        {CLASS_KNIGHT, 30, CLASS_ELF},
        {CLASS_KNIGHT, 30, CLASS_MREM},
        {CLASS_KNIGHT, 30, CLASS_KNIGHT},
        {CLASS_KNIGHT, 30, CLASS_UNUSED},
        {CLASS_KNIGHT, 30, -1},
        {CLASS_MREM, 40, CLASS_KNIGHT},
    };
    for (const Case& k : refused) {
        SCOPED_TRACE(testing::Message() << "class " << k.cls << " level " << k.level << " to " << k.to);
        Played p = play(k.cls, k.level);
        p.send(Out(ClientMsgType::CHANGE_CLASS).i(k.to));
        EXPECT_EQ(p.hero->getCharacterClass(), k.cls);
        EXPECT_EQ(p.hero->getLevel(), k.level);
        EXPECT_TRUE(p.received().empty());
        players.clear();
    }

    Played p = play(CLASS_KNIGHT, 21);
    p.send(Out(ClientMsgType::CHANGE_CLASS).i(CLASS_FIRE_MAGE));
    EXPECT_EQ(p.hero->getCharacterClass(), CLASS_FIRE_MAGE);
    EXPECT_EQ(p.hero->getLevel(), 11);
    EXPECT_EQ(p.hero->getExperience(), p.hero->experienceForLevel(11) + 1);
    std::vector<int> spells;
    for (PtrListItem* c = p.hero->spellbook().first(); c; c = c->next())
        spells.push_back(static_cast<Gem*>(c->getPointer())->getSpell());
    std::sort(spells.begin(), spells.end());
    EXPECT_EQ(spells, (std::vector<int>{5, 8, 22, 29, 31, 49, 56, 192, 318, 319, 320, 321, 322, 323}));
    const int figure = heroSpriteGraphic(p.hero->getGender(), CLASS_FIRE_MAGE, p.hero->getWeaponKind());
    EXPECT_EQ(p.hero->getGraphic(), figure);
    const auto msgs = p.received();
    const HeroMsg* level = findMsg(msgs, MsgType::EXPERIENCE);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->ints[2], 11);
    EXPECT_EQ(level->ints.back(), 1);
    EXPECT_TRUE(findMsg(msgs, MsgType::UPDATE_HERO_SPRITE));
}

TEST_F(Development, BoostWaitsForTheDebugSetting) {
    Played p = play(CLASS_KNIGHT, 10);
    const HeroValues before = p.hero->base();
    p.send(Out(ClientMsgType::BOOST_HERO));
    EXPECT_EQ(p.hero->base(), before);
    EXPECT_TRUE(p.received().empty());

    server().debugCommands = 1;
    p.send(Out(ClientMsgType::BOOST_HERO));
    EXPECT_EQ(p.hero->base().body, before.body + 455);
    EXPECT_EQ(p.hero->base().willPower, before.willPower + 455);
    EXPECT_EQ(p.hero->getBaseNumSpells(), 3 + 20);
    EXPECT_EQ(p.hero->getBodyPoints(), before.body + 455);
    const auto types = typesOf(p.received());
    EXPECT_EQ(std::count(types.begin(), types.end(), MsgType::SPELL_ADDED), 20);
    EXPECT_EQ(types.back(), MsgType::SPELLBOOK_END);
}

TEST_F(Development, TextsComeInPiecesAndQuestsAnswerTheirStatus) {
    Played p = play(CLASS_KNIGHT, 10);
    map.addNpc(new MapNpc("Sage", 40, 1, 2, 2));  // on cell (4, 4), beside the hero
    p.send(Out(ClientMsgType::REQUEST_QUEST_STATUS));
    EXPECT_EQ(p.received(), (std::vector<HeroMsg>{{MsgType::NO_QUEST, {}, {}}}));

    // With a quest held, a draw below 30 gives one of its clues: here a long one.
    Quest quest;
    quest.clue1 = std::string(1200, 'c').c_str();
    p.hero->setCurrentQuest(&quest);
    ScriptedRandom random;
    random.push({29, 1});
    p.send(Out(ClientMsgType::REQUEST_NPC_TEXT).i(40));
    auto msgs = p.received();
    ASSERT_EQ(msgs.size(), 3u);
    const int sizes[] = {512, 512, 176};
    const int last[] = {0, 0, 1};
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(msgs[k].type, MsgType::TEXT_LINE);
        EXPECT_EQ(msgs[k].ints, (std::vector<int>{last[k], 0}));
        EXPECT_EQ(msgs[k].texts[0], std::string(sizes[k], 'c'));
    }
    // A draw of 30 or more: the NPC's own text (none in the table: empty, with a diagnostic).
    DiagCapture diag;
    random.push(30);
    p.send(Out(ClientMsgType::REQUEST_NPC_TEXT).i(40));
    EXPECT_EQ(p.received(), (std::vector<HeroMsg>{{MsgType::TEXT_LINE, {1, 0}, {""}}}));
    p.hero->setCurrentQuest(nullptr);

    // Riddles and rolls need no hero; the rolls pass above 75.
    HeroPlayer& bare = addPlayer(8, 8);
    const auto sendBare = [&](const Out& m) {
        bare.client.processMessages(m.bytes.data(), static_cast<int>(m.bytes.size()));
    };
    sendBare(Out(ClientMsgType::REQUEST_RIDDLE).i(3).i(11).i(12));
    EXPECT_EQ(bare.received(), (std::vector<HeroMsg>{{MsgType::RIDDLE, {11, 12}, {"", ""}}}));
    struct Roll {
        int d, w, draw, result;
    };
    for (const Roll& r : {Roll{0, 14, 74, 1}, Roll{0, 14, 73, 0}, Roll{10, 100, 66, 1}, Roll{10, 100, 65, 0},
                          Roll{INT32_MIN, 0, 1, 1}, Roll{INT32_MAX, INT32_MAX, 100, 0}}) {
        random.push(r.draw);
        sendBare(Out(ClientMsgType::SKILL_ROLL).i(r.d).i(r.w).i(5).i(6));
        EXPECT_EQ(bare.received(), (std::vector<HeroMsg>{{MsgType::SKILL_ROLL_RESULT, {r.result, 5, 6}, {}}}))
            << r.d << " " << r.w << " " << r.draw;
    }
}

TEST_F(Development, UnlockedCellsStayInsideTheRegionAndBounded) {
    Played p = play(CLASS_KNIGHT, 10);
    const auto query = [&](int x, int y) {
        p.send(Out(ClientMsgType::QUERY_TILE).i(x).i(y).i(1).i(2).i(3).i(4));
        const auto msgs = p.received();
        EXPECT_EQ(msgs.size(), 1u);
        return msgs.empty() ? -1 : msgs[0].ints.back();
    };
    p.send(Out(ClientMsgType::UNLOCK_TILE).i(3).i(4));
    // (WIDTH, 3) would be the index of (0, 4): outside, so neither unlocked nor an alias.
    p.send(Out(ClientMsgType::UNLOCK_TILE).i(WIDTH).i(3));
    p.send(Out(ClientMsgType::UNLOCK_TILE).i(-1).i(0));
    EXPECT_EQ(p.hero->unlockedCells().size(), 1u);
    p.send(Out(ClientMsgType::QUERY_TILE).i(3).i(4).i(1).i(2).i(3).i(4));
    EXPECT_EQ(p.received(), (std::vector<HeroMsg>{{MsgType::TILE_STATUS, {1, 2, 3, 4, 1}, {}}}));
    EXPECT_EQ(query(WIDTH, 3), 0);
    EXPECT_EQ(query(0, 4), 0);
    p.send(Out(ClientMsgType::RELOCK_TILE).i(3).i(4));
    EXPECT_EQ(query(3, 4), 0);

    for (int y = 0; y < HEIGHT; y++)
        for (int x = 0; x < WIDTH; x++) p.send(Out(ClientMsgType::UNLOCK_TILE).i(x).i(y));
    EXPECT_EQ(p.hero->unlockedCells().size(), Hero::MAX_UNLOCKED_CELLS);
    p.send(Out(ClientMsgType::CLEAR_UNLOCKED_TILES));
    EXPECT_TRUE(p.hero->unlockedCells().empty());
}

// The messages of a click on an NPC are served only beside an NPC that makes the client send
// them: the right role (and name, for a hand-in), less than five cells off. A refused one gets no
// answer and one line, and lines of many refusals are held back.
TEST_F(Development, NpcMessagesNeedTheirNpcBesideTheHero) {
    // Half-grid records; the cells they stand on in the comments.
    map.addNpc(new MapNpc("Mira", 5003, 1, 10, 10));   // giver of quest 3, (20, 20)
    map.addNpc(new MapNpc("Mira", 2, 1, 10, 14));      // taker, (20, 28)
    map.addNpc(new MapNpc("Sage", 40, 1, 14, 10));     // text 40, (28, 20)
    map.addNpc(new MapNpc("Elder", 2001, 1, 14, 14));  // a family's, (28, 28)
    map.addNpc(new MapNpc("Tobin", 18, 1, 4, 4));      // a merchant, (8, 8)
    const Out talk = Out(ClientMsgType::QUEST_TALK).i(3);
    const Out turnIn = Out(ClientMsgType::QUEST_TURN_IN).s("Mira");
    const Out text = Out(ClientMsgType::REQUEST_NPC_TEXT).i(40);
    const Out join = Out(ClientMsgType::FAMILY_ACTION).s("Clan").i(1);
    struct Case {
        const char* what;
        Out message;
        int hx, hy;
        bool served;
    };
    const Case cases[] = {
        {"quest talk beside its giver", talk, 21, 21, true},
        {"quest talk four cells off", talk, 20, 24, true},
        {"quest talk five cells off", talk, 20, 25, false},
        {"another quest beside the giver", Out(ClientMsgType::QUEST_TALK).i(4), 21, 21, false},
        {"hand-in beside the taker", turnIn, 20, 27, true},
        {"hand-in naming another beside the taker", Out(ClientMsgType::QUEST_TURN_IN).s("Tobin"), 20, 27,
         false},
        {"hand-in beside the giver of that name", turnIn, 21, 21, false},
        {"text beside its speaker", text, 27, 21, true},
        {"text six cells off", text, 34, 20, false},
        {"a merchant's role as a text beside it", Out(ClientMsgType::REQUEST_NPC_TEXT).i(18), 9, 9, false},
        {"joining beside a family's NPC", join, 28, 27, true},
        {"joining beside a merchant", join, 9, 9, false},
        {"leaving anywhere", Out(ClientMsgType::FAMILY_ACTION).s("").i(0), 9, 9, true},
    };
    Quest quest;
    quest.takerName = "Mira";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeroPlayer& p = addPlayer(c.hx, c.hy);
        Hero* hero = p.hero.release();
        p.client.setHero(hero);
        if (c.message.bytes[0] != ClientMsgType::FAMILY_ACTION) hero->setCurrentQuest(&quest);
        p.sent.clear();
        DiagCapture diag;
        p.client.processMessages(c.message.bytes.data(), static_cast<int>(c.message.bytes.size()));
        EXPECT_EQ(p.received().empty(), !c.served);
        EXPECT_EQ(diag.count("; refused"), c.served ? 0 : 1);
        EXPECT_EQ(hero->getFamilyFlag() == 1, c.served && c.message.bytes == join.bytes);
        hero->setCurrentQuest(nullptr);
    }

    // A client asking again and again from afar: each refused, the lines held to the gate's few.
    HeroPlayer& p = addPlayer(2, 2);
    p.client.setHero(p.hero.release());
    p.sent.clear();
    DiagCapture diag;
    for (int k = 0; k < 200; ++k)
        p.client.processMessages(talk.bytes.data(), static_cast<int>(talk.bytes.size()));
    EXPECT_TRUE(p.received().empty());
    EXPECT_LE(diag.count("; refused"), DiagGate::LINES_PER_WINDOW);
}

TEST_F(Development, FamilyAndQuestMessagesNeedAHero) {
    // Without a hero every one of these is consumed and answered by nothing.
    HeroPlayer& bare = addPlayer(8, 8);
    Out all = statPoint(1, 0, 1);
    all.then(skillPoint(1, 5, 1))
        .then(applyPoints(0, 0))
        .then(Out(ClientMsgType::CHANGE_CLASS).i(4))
        .then(Out(ClientMsgType::FAMILY_ACTION).s("Clan").i(1))
        .then(Out(ClientMsgType::BOOST_HERO))
        .then(Out(ClientMsgType::QUEST_TALK).i(1))
        .then(Out(ClientMsgType::QUEST_TURN_IN).s("Morla"))
        .then(Out(ClientMsgType::CANCEL_QUEST))
        .then(Out(ClientMsgType::REQUEST_QUEST_STATUS))
        .then(Out(ClientMsgType::REQUEST_NPC_TEXT).i(1))
        .then(Out(ClientMsgType::CLEAR_UNLOCKED_TILES))
        .then(Out(ClientMsgType::UNLOCK_TILE).i(1).i(1))
        .then(Out(ClientMsgType::RELOCK_TILE).i(1).i(1))
        .then(Out(ClientMsgType::QUERY_TILE).i(1).i(1).i(0).i(0).i(0).i(0))
        .then(Out(ClientMsgType::SKILL_ROLL).i(0).i(0).i(7).i(8));
    server().debugCommands = 1;
    bare.client.processMessages(all.bytes.data(), static_cast<int>(all.bytes.size()));
    const auto msgs = bare.received();
    ASSERT_EQ(msgs.size(), 1u);  // the roll, which needs no hero, shows the payload was read to its end
    EXPECT_EQ(msgs[0].type, MsgType::SKILL_ROLL_RESULT);

    Played p = play(CLASS_KNIGHT, 10);
    map.addNpc(new MapNpc("Elder", 2001, 1, 2, 2));  // a family's NPC beside the hero
    p.send(Out(ClientMsgType::FAMILY_ACTION).s("Clan").i(1));
    EXPECT_EQ(p.hero->getFamilyName(), QEL_String("Clan"));
    EXPECT_EQ(p.hero->getFamilyFlag(), 1);
    const auto types = typesOf(p.received());
    EXPECT_NE(std::find(types.begin(), types.end(), MsgType::FAMILY), types.end());
    EXPECT_EQ(types.back(), MsgType::HERO_STATS);

    Quest quest;
    p.hero->setCurrentQuest(&quest);
    p.send(Out(ClientMsgType::CANCEL_QUEST));
    EXPECT_EQ(p.hero->getCurrentQuest(), nullptr);
}

}  // namespace
