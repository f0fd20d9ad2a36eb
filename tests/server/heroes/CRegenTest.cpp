/*
 * Checks how much mana and body a hero wins back, which messages tell the clients, when passes
 * fall due again and which monsters a pass sets wandering. The fixture builds heroes with exact
 * points and cleared message queues, and keeps its region on the global region list while a test
 * runs. Passes run directly or by moving the test clock and running due requests, with scripted
 * random draws making jitter and wandering predictable.
 */
#include <gtest/gtest.h>

#include "qel/foundation/MsgTypes.h"
#include "server/ai/AI_Monster.h"
#include "server/world/CRegen.h"
#include "server/world/Monster.h"
#include "tests/server/heroes/HeroFixture.h"
#include "tests/support/ScriptedRandom.h"

namespace {

// Counts calls instead of moving the monster, so a test can tell which monsters a pass picked.
class WanderCounter : public AI_Monster {
public:
    using AI_Monster::AI_Monster;
    void wander() override { wanders++; }
    int wanders = 0;
};

class Regen : public HeroFixture {
protected:
    Regen() { Region::all().addHead(region.get()); }
    ~Regen() override { Region::all().remove(region.get()); }

    HeroPlayer& hero(int mana, int maxMana, int body, int maxBody, int strength) {
        HeroPlayer& p = addPlayer(5, 5 + 2 * static_cast<int>(players.size()));
        Hero& h = *p.hero;
        h.base().mana = maxMana;
        h.base().body = maxBody;
        h.base().strength = strength;
        // Current points are set after the recalculation, so nothing it does to them can alter a
        // case's starting values.
        h.recalcStats(0);
        h.setManaPoints(mana);
        h.setBodyPoints(body);
        // Clears every player's queue, not just the new one's, because a joining hero may also
        // cause messages to the others.
        for (auto& q : players) q->sent.clear();
        return p;
    }
    // Seconds from now until the request of code is due.
    int dueIn(const CRegen& r, int code) {
        return static_cast<int>(r.request(code).getDue().millis - clock.now()) / 1000;
    }
};

TEST_F(Regen, ManaGainsHalfItsShareAndStopsAtTheMaximum) {
    struct Case {
        // 40 gains 20 and ends at 60, 0 still gains 1, and 99 stops at 100. With a maximum of 0
        // the 5 points stay: mana above the maximum is not lowered.
        int mana, max, after;
    } cases[] = {{0, 100, 1}, {40, 100, 60}, {99, 100, 100}, {100, 100, 100}, {5, 0, 5}};
    for (const Case& c : cases) {
        HeroPlayer& p = hero(c.mana, c.max, 900, 900, 100);
        CRegen::regenMana(*p.hero);
        EXPECT_EQ(p.hero->getManaPoints(), c.after) << c.mana << "/" << c.max;
        const auto msgs = p.received();
        if (c.after == c.mana) {
            EXPECT_TRUE(msgs.empty()) << c.mana << "/" << c.max;
        } else {
            ASSERT_EQ(msgs.size(), 1u);
            EXPECT_EQ(msgs[0], (HeroMsg{MsgType::MANA, {c.after}, {}}));
        }
    }
}

TEST_F(Regen, BodyGainsByStrengthAndMaximumAndEveryHeroSeesIt) {
    HeroPlayer& watcher = hero(0, 0, 900, 900, 100);
    HeroPlayer& p = hero(0, 0, 100, 900, 100);
    CRegen::regenBody(*p.hero);
    EXPECT_EQ(p.hero->getBodyPoints(), 120);  // (100 + 900) / 50
    const auto own = p.received();
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0], (HeroMsg{MsgType::HIT_POINTS, {120}, {}}));
    EXPECT_EQ(own[1], (HeroMsg{MsgType::SPRITE_HIT_POINTS, {p.hero->getSpriteId(), 120}, {}}));
    // The watcher gets the sprite message alone; the plain hit points message is private to the
    // hero that heals.
    EXPECT_EQ(watcher.received(), (std::vector<HeroMsg>{own[1]}));

    p.hero->setBodyPoints(890);
    CRegen::regenBody(*p.hero);
    EXPECT_EQ(p.hero->getBodyPoints(), 900);
    // Empties the queue, so the last check covers just the full and the dead hero.
    p.received();
    CRegen::regenBody(*p.hero);  // full
    p.hero->setBodyPoints(0);
    CRegen::regenBody(*p.hero);  // dead
    EXPECT_EQ(p.hero->getBodyPoints(), 0);
    EXPECT_TRUE(p.received().empty());
}

TEST_F(Regen, PeriodsComeFromConstructionAndMonsterPassesJitter) {
    CRegen regen(20, 7, 13, 3, 2 * CLEANUP_PERIOD_UNIT_SECONDS);
    EXPECT_EQ(dueIn(regen, REGEN_MANA), 20);
    EXPECT_EQ(dueIn(regen, REGEN_BODY), 7);
    EXPECT_EQ(dueIn(regen, REGEN_MAP_CLEANUP), 600);

    ScriptedRandom random(ScriptedRandom::WhenEmpty::Low);
    // The scripted draw is added to the base period of 13: -3 gives 10 seconds, and 2 gives 15.
    random.push({-3});
    regen.runPass(REGEN_MONSTER_MOVE1);
    EXPECT_EQ(dueIn(regen, REGEN_MONSTER_MOVE1), 10);
    random.push({2});
    regen.runPass(REGEN_MONSTER_MOVE1);
    EXPECT_EQ(dueIn(regen, REGEN_MONSTER_MOVE1), 15);
    random.push({2});
    regen.runPass(REGEN_MONSTER_MOVE2);
    EXPECT_EQ(dueIn(regen, REGEN_MONSTER_MOVE2), 5);  // 3 + 2 is still held to 5

    // Passes over heroes reschedule by their period and regenerate.
    HeroPlayer& p = hero(40, 100, 900, 900, 100);
    // The 20 seconds equal the mana period, so that pass runs once and takes 40 to 60.
    clock.advance(20000);
    QEL_TimeReq::runDue();
    EXPECT_EQ(p.hero->getManaPoints(), 60);
    EXPECT_EQ(dueIn(regen, REGEN_MANA), 20);
    regen.callback(7);  // unknown codes do nothing
}

TEST_F(Regen, MonsterPassesWanderOneInThree) {
    Monster* monsters[3];
    WanderCounter* brains[3];
    for (int i = 0; i < 3; i++) {
        monsters[i] = new Monster(Location(region.get(), 10, 10 + 2 * i));
        brains[i] = new WanderCounter(monsters[i], nullptr);
        monsters[i]->setBrain(brains[i]);
        region->addMonster(monsters[i]);
    }
    CRegen regen(14, 7, 13, 9, 900);
    ScriptedRandom random(ScriptedRandom::WhenEmpty::Low);
    // The list runs from its head: the last monster added first.
    random.push({0, 1, 2, 0});
    regen.runPass(REGEN_MONSTER_MOVE2);
    EXPECT_EQ(brains[2]->wanders, 1);
    EXPECT_EQ(brains[1]->wanders, 0);
    EXPECT_EQ(brains[0]->wanders, 0);
}

}  // namespace
