// Heroes: the spacing of missile and spell events, paid spells, respawn cells, damage, walking,
// telling the monsters around, unlocked cells and handing the client over.
#include <gtest/gtest.h>

#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/Path.h"
#include "qel/foundation/TimeReq.h"
#include "server/ai/AI_Monster.h"
#include "server/heroes/Treasure.h"
#include "server/world/Monster.h"
#include "tests/server/heroes/HeroFixture.h"
#include "tests/support/ScriptedRandom.h"

namespace {

// Drives a Hero and a few monsters directly, with no network and no real waiting. Scheduling calls
// put events in a queue; after() moves the test clock and runs what has come due, and the tests
// then read the hero's action state, its last shot or cast time and the messages its client got.
// Reading those messages also empties them, so a bare received() call throws away setup traffic
// before an exact comparison. The small monster and brain classes here supply fixed values or
// count calls, so each expected number can be traced to the test's own input.
class Target : public Monster {
public:
    explicit Target(const Location& at) : Monster(at) { bodyPoints_ = 10; }
    // Sets the points directly, so the monster stays in its region and only reads as dead.
    void kill() { bodyPoints_ = 0; }
};

// A spell-casting monster as the effect messages read it.
class Caster : public Monster {
public:
    // Starts at full body points, so the caster is alive; the two casters built below differ in
    // this maximum and in their position.
    Caster(const Location& at, int maxBody) : Monster(at), maxBody_(maxBody) { bodyPoints_ = maxBody; }
    int getMaxBodyPoints() override { return maxBody_; }
    int getSpellNumber() override { return 77; }
    int getSpellGraphic() override { return 12; }

private:
    int maxBody_;
};

// Counts what a monster's brain hears.
class CountingBrain : public AI_Monster {
public:
    using AI_Monster::AI_Monster;
    // The three overrides only count and do not call the base class, so a notified monster does
    // nothing that could disturb the counts.
    void onHeroAppeared(Hero*) override { appeared++; }
    void onHeroMoved(Hero*) override { moved++; }
    void onHeroStopped(Hero*) override { stopped++; }
    int appeared = 0, moved = 0, stopped = 0;
};

class HeroEvents : public HeroFixture {
protected:
    // The region holds raw pointers, so the monsters are taken out here, before the vector frees
    // them. This body runs ahead of the member and base destructors, while the fixture's region
    // still exists.
    ~HeroEvents() override {
        for (auto& m : monsters) region->removeMonster(m.get());
    }
    // The returned reference stays valid when more monsters are added: the vector may move its
    // pointers, but not the Target objects they own.
    Target& addMonster(int x, int y) {
        monsters.push_back(std::make_unique<Target>(Location(region.get(), x, y)));
        region->addMonster(monsters.back().get());
        return *monsters.back();
    }
    // Runs the queue after ms more milliseconds.
    void after(uint32_t ms) {
        // The clock moves first, so events falling due within the step run in this call; after(0)
        // runs only what is due already.
        clock.advance(ms);
        QEL_TimeReq::runDue();
    }
    std::vector<std::unique_ptr<Target>> monsters;
};

TEST_F(HeroEvents, MissileShotsAreSpacedBy1500Ms) {
    Hero& h = *addPlayer(5, 5).hero;
    Target& t = addMonster(8, 8);
    h.scheduleMissileAttack(&t);
    after(0);
    const uint32_t first = h.getLastMissileTime();
    EXPECT_EQ(first, clock.now());

    after(200);
    // 200 ms have passed since the first shot, so this one has to wait the remaining 1300.
    h.scheduleMissileAttack(&t);
    EXPECT_EQ(h.getActionState(), ACTION_MISSILE);
    // 200 + 1299 = 1499 ms after the first shot, one short of the spacing; the next millisecond
    // releases it.
    after(1299);
    EXPECT_EQ(h.getLastMissileTime(), first);
    after(1);
    EXPECT_EQ(h.getLastMissileTime(), first + 1500);

    // More than 1500 ms have gone by since the last shot, so the next one is due at once and
    // after(0) is enough.
    after(2000);
    h.scheduleMissileAttack(&t);
    after(0);
    EXPECT_EQ(h.getLastMissileTime(), clock.now());
    EXPECT_EQ(h.getActionState(), ACTION_NONE);
}

TEST_F(HeroEvents, SpellsAreSpacedBy1300MsAndSelfCastsFollowIn10Ms) {
    Hero& h = *addPlayer(5, 5).hero;
    Target& t = addMonster(8, 8);
    h.scheduleCast(&t, 0);
    after(1);
    const uint32_t first = h.getLastSpellTime();
    EXPECT_EQ(first, clock.now());
    after(300);
    h.scheduleCast(&t, 0);
    // 300 + 999 = 1299 ms since the first cast, so the second is still waiting.
    after(999);
    EXPECT_EQ(h.getLastSpellTime(), first);
    after(1);
    EXPECT_EQ(h.getLastSpellTime(), first + 1300);

    // Scheduled at the very moment the last spell went off: running 10 ms later shows that a
    // self-cast does not wait out the 1300 ms.
    h.scheduleCast(&t, -1);
    EXPECT_EQ(h.getActionState(), ACTION_SELF_CAST);
    after(9);
    EXPECT_EQ(h.getActionState(), ACTION_SELF_CAST);
    after(1);
    EXPECT_EQ(h.getActionState(), ACTION_NONE);

    // A dead target is not cast at.
    t.kill();
    h.scheduleCast(&t, 0);
    EXPECT_EQ(h.getActionState(), ACTION_NONE);
}

TEST_F(HeroEvents, APaidSpellWithTooLittleManaLeavesZeroAndStillCasts) {
    HeroPlayer& p = addPlayer(5, 5);
    Hero& h = *p.hero;
    Target& t = addMonster(8, 8);
    setSpell(40, 2, 15);  // the cost doubles while skills add nothing: 30
    Gem* gem = new Gem(0, nullptr, 0, T_GEM, 40);
    ASSERT_EQ(h.addSpellGem(gem), 1);
    h.selectSpell(40);
    // 20 is less than the cost of 30, so the mana must stop at 0 and not go to -10.
    h.setManaPoints(20);
    p.received();

    // The mana is taken when the cast is scheduled: the checks up to the next clock step already
    // see 0 and the MANA message.
    h.scheduleCast(&t, 1);
    EXPECT_EQ(h.getManaPoints(), 0);
    EXPECT_EQ(p.received(), (std::vector<HeroMsg>{{MsgType::MANA, {0}, {}}}));
    EXPECT_EQ(h.getActionState(), ACTION_PAID_SPELL);
    after(1300);
    EXPECT_EQ(h.getLastSpellTime(), clock.now());
    p.received();  // the spell's effect

    // Without a selection nothing is paid.
    h.deselectSpell();
    h.setManaPoints(50);
    h.scheduleCast(&t, 1);
    EXPECT_EQ(h.getManaPoints(), 50);
    EXPECT_TRUE(p.received().empty());
}

TEST_F(HeroEvents, TheRespawnLandsInItsRangesForEveryDraw) {
    Hero& h = *addPlayer(5, 5).hero;
    server().startX = 19;
    server().startY = 47;
    struct Case {
        std::vector<int> draws;
        int x, y;
    };
    const int L = ScriptedRandom::LOW, H = ScriptedRandom::HIGH;
    // The draws come in the order x side, x distance, y side, y distance. From the start cell (19,
    // 47), side 0 adds 4 to 10 columns or 2 to 9 rows, and side 1 takes off 1 to 14 columns or 4
    // to 9 rows. So {1, H, 1, H} gives 19 - 14 = 5 and 47 - 9 = 38.
    const Case cases[] = {
        {{0, L, 0, L}, 23, 49}, {{0, H, 0, H}, 29, 56}, {{1, L, 1, L}, 18, 43},
        {{1, H, 1, H}, 5, 38},  {{0, H, 1, L}, 29, 43}, {{1, L, 0, H}, 18, 56},
    };
    for (const Case& c : cases) {
        ScriptedRandom random;
        for (int d : c.draws) random.push(d);
        // Calls the event handler directly, so neither the queue nor the clock plays a part.
        h.callback(ACTION_RESPAWN);
        EXPECT_EQ(h.getArrivalX(), c.x);
        EXPECT_EQ(h.getArrivalY(), c.y);
        // Nothing left over means that the respawn used all four draws.
        EXPECT_EQ(random.remaining(), 0);
    }
}

TEST_F(HeroEvents, DamageAndHealing) {
    HeroPlayer& p = addPlayer(5, 5);
    Hero& h = *p.hero;
    EXPECT_EQ(h.takeDamage(100), 800);
    // The hero began with 900 points and has 800 left, so the result stops at 0 instead of going
    // negative.
    EXPECT_EQ(h.takeDamage(1000), 0);
    EXPECT_EQ(h.takeDamage(-50), 50);  // a negative amount heals, silently
    EXPECT_EQ(p.received(),
              (std::vector<HeroMsg>{{MsgType::HIT_POINTS, {800}, {}}, {MsgType::HIT_POINTS, {0}, {}}}));

    // With this flag set on the client, damage neither lowers the points nor sends a message.
    p.client.peacefulMap = 1;
    EXPECT_EQ(h.takeDamage(30), 50);
    EXPECT_TRUE(p.received().empty());

    // Strength 50 and no weapon: (1 + 15) / 2.
    EXPECT_EQ(h.meleeDamageEstimate(nullptr), 8);
    EXPECT_EQ(h.missileDamage(nullptr), 10);
    EXPECT_EQ(h.spellDamage(nullptr), 0);
}

TEST_F(HeroEvents, AWalkStartsAtTheFirstFreePoint) {
    HeroPlayer& p = addPlayer(5, 5);
    Hero& h = *p.hero;
    addPlayer(6, 6);
    addPlayer(6, 7);
    QEL_Path steps;
    for (auto [x, y] : {std::pair{6, 6}, {6, 7}, {6, 8}, {6, 9}}) steps.addTail(x, y);
    h.walkPath(steps);
    int x, y;
    // Must be an ASSERT: x and y are set only by this call, and the message check below uses them.
    ASSERT_TRUE(h.getPath().getFirstStep(x, y));
    // The other two players hold (6, 6) and (6, 7), which leaves two of the four points.
    EXPECT_EQ(h.getPathLength(), 2);
    EXPECT_EQ(h.getActionState(), ACTION_STEP);

    after(5);
    EXPECT_EQ(p.received(), (std::vector<HeroMsg>{{MsgType::HERO_STEP, {x, y}, {}}}));
    after(5);
    EXPECT_EQ(h.getPathLength(), 0);
    EXPECT_EQ(h.getActionState(), ACTION_NONE);
    EXPECT_EQ(typesOf(p.received()), (std::vector<int>{MsgType::HERO_STEP}));

    // Every point taken: the client hears where the hero stands.
    QEL_Path blocked;
    blocked.addTail(6, 6);
    // The answer names (5, 5) even after the two steps above, so sending HERO_STEP does not by
    // itself move the hero on the server.
    h.walkPath(blocked);
    EXPECT_EQ(p.received(), (std::vector<HeroMsg>{{MsgType::HERO_STEP, {5, 5}, {}}}));
}

TEST_F(HeroEvents, AStopClearsThePathAndTellsTheClient) {
    HeroPlayer& p = addPlayer(5, 5);
    Hero& h = *p.hero;
    QEL_Path steps;
    steps.addTail(5, 6);
    steps.addTail(5, 7);
    h.walkPath(steps);
    // Stopped before the clock moves, so no HERO_STEP has gone out and the stop is the only
    // message.
    h.stopAndClearPath();
    EXPECT_EQ(h.getPathLength(), 0);
    EXPECT_EQ(h.getActionState(), ACTION_NONE);
    EXPECT_EQ(p.received(), (std::vector<HeroMsg>{{MsgType::MOVEMENT_STOPPED, {}, {}}}));
}

TEST_F(HeroEvents, DistantMonstersHearLessOften) {
    // A region wide enough for 60 and 120 cells.
    ShapeMap wide(200 * 4, 200, 3);
    Region far(&wide, "Far");
    Hero h(nullptr, Location(&far, 0, 0));
    far.addHero(&h);
    // Distances 2, 29, 84 and 169: buckets 0, 7, 21 and 25.
    Target near(Location(&far, 2, 0)), close(Location(&far, 21, 0)), middle(Location(&far, 60, 0)),
        away(Location(&far, 120, 0));
    CountingBrain* brains[4];
    int i = 0;
    for (Target* m : {&near, &close, &middle, &away}) {
        far.addMonster(m);
        brains[i] = new CountingBrain(m, nullptr);
        m->setBrain(brains[i++]);
    }
    // Argument 1 reports a move, 0 an appearance and 2 a stop. Six calls divide evenly by both 2
    // and 3, so the thinned-out counts below come out whole.
    for (int call = 0; call < 6; call++) h.notifyMonsters(1);
    EXPECT_EQ(brains[0]->moved, 6);
    EXPECT_EQ(brains[1]->moved, 3);  // even calls
    EXPECT_EQ(brains[2]->moved, 2);  // calls 3 and 6
    EXPECT_EQ(brains[3]->moved, 0);  // only while it fights the hero
    h.notifyMonsters(0);
    h.notifyMonsters(2);
    EXPECT_EQ(brains[0]->appeared, 1);
    EXPECT_EQ(brains[0]->stopped, 1);
    // The monsters and the hero are local objects destroyed before the region, so it must let go
    // of its pointers to them first.
    for (Target* m : {&near, &close, &middle, &away}) far.removeMonster(m);
    far.removeHero(&h);
    h.setOffline(1);
}

TEST_F(HeroEvents, UnlockedCellsAndHandingTheClientOver) {
    HeroPlayer& p = addPlayer(5, 5);
    Hero& h = *p.hero;
    h.unlockCell(3, 4);
    // Unlocking the same cell twice keeps one entry, so a single relock is enough to close it
    // again.
    h.unlockCell(3, 4);
    EXPECT_EQ(h.unlockedCells().size(), 1u);
    EXPECT_TRUE(h.isUnlockedCell(3, 4));
    h.relockCell(3, 4);
    EXPECT_FALSE(h.isUnlockedCell(3, 4));

    HeroPlayer& other = addPlayer(9, 9);
    Hero& o = *other.hero;
    // Handing over to itself or to an id that no hero has changes nothing.
    h.handControlTo(h.getSpriteId());
    h.handControlTo(12345);
    EXPECT_EQ(h.getClient(), &p.client);

    h.handControlTo(o.getSpriteId());
    EXPECT_EQ(o.getClient(), &p.client);
    EXPECT_EQ(h.getClient(), nullptr);
    EXPECT_TRUE(h.isHandedOver());
    EXPECT_EQ(h.getControllingHero(), &o);
    const auto msgs = p.received();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].type, MsgType::HERO_PLACED);
    EXPECT_EQ(msgs[0].ints[0], o.getSpriteId());
    // The hero that gave its client away tells nobody anything.
    h.addManaPoints(5);
    EXPECT_TRUE(p.received().empty());
    // Undoes the swap, so that this hero no longer points at the client inside the other player's
    // record when the fixture is torn down.
    o.setClient(&other.client);
}

TEST_F(HeroEvents, OtherHeroesAreShownWithTheirWalkPeriod) {
    HeroPlayer& p = addPlayer(5, 5);
    HeroPlayer& q = addPlayer(9, 9);
    Hero& o = *q.hero;
    o.setName("Olga");
    o.base().dexterity = 80;
    o.setLevel(10);
    // Brings the derived values up to date with the changed dexterity and level before they are
    // sent.
    o.recalcStats(0);
    p.received();
    p.hero->sendRegionEntities();
    auto msgs = p.received();
    ASSERT_EQ(msgs.size(), 1u);
    // The sixth value is the walk period: 180 for dexterity 80 at level 10, and 100 for dexterity
    // 200 at level 1 further down.
    EXPECT_EQ(msgs[0].ints, (std::vector<int>{o.getSpriteId(), 9, 9, o.getSpriteGraphic(),
                                              o.getSpriteVariant(), 180, 0, 10, 900}));
    EXPECT_EQ(msgs[0].texts, (std::vector<std::string>{"Olga"}));

    o.base().dexterity = 200;
    o.setLevel(1);
    o.recalcStats(0);
    p.received();
    p.hero->sendEntity(&o);
    EXPECT_EQ(p.received()[0].ints[5], 100);
}

TEST_F(HeroEvents, CombatAndSpellMessagesNameBothSides) {
    HeroPlayer& p = addPlayer(5, 5);
    Hero& h = *p.hero;
    const int me = h.getSpriteId();
    // Neither caster is added to the region; the messages are built from the objects passed in.
    Caster small(Location(region.get(), 9, 9), 45), large(Location(region.get(), 9, 12), 250);
    const int s = small.getSpriteId();
    h.sendMeleeAttack(&small, &h);
    h.sendMissileAttack(&h, &small, 7);
    // A miss and a hit share the MELEE_RESULT type and differ in the last value: 1 for the miss, 0
    // for the hit.
    h.sendMeleeMiss(&h, &small);
    h.sendMeleeHit(&h, &small);
    h.sendEntityKilled(&small);
    h.sendCombatRelease();
    h.sendSpellAttack(&small, &h, 3, 5);
    // Same caster and numbers as the call before, but the monster target turns the fifth value
    // from 12 into 208.
    h.sendSpellAttack(&small, &large, 3, 5);  // a monster target
    // This caster's message carries 0 and 239 where the small one's carries 12 and 220.
    h.sendSpellAttack(&large, &h, 3, 236);
    h.sendSpellEffect(&small, &h, 4, 6);
    EXPECT_EQ(p.received(), (std::vector<HeroMsg>{
                                {MsgType::MELEE_ATTACK, {s, me}, {}},
                                {MsgType::MISSILE_ATTACK, {me, s, 7}, {}},
                                {MsgType::MELEE_RESULT, {me, s, 1}, {}},
                                {MsgType::MELEE_RESULT, {me, s, 0}, {}},
                                {MsgType::ENTITY_KILLED, {s, me}, {}},
                                {MsgType::COMBAT_RELEASE, {0}, {}},
                                {MsgType::SPELL_EFFECT, {s, me, 3, 77, 12, 220, 5}, {}},
                                {MsgType::SPELL_EFFECT, {s, large.getSpriteId(), 3, 77, 208, 220, 5}, {}},
                                {MsgType::SPELL_EFFECT, {large.getSpriteId(), me, 3, 77, 0, 239, 236}, {}},
                                {MsgType::SPELL_EFFECT, {s, me, 4, 77, 12, 220, 6}, {}},
                            }));

    // A hero caster shows its selected spell's picture.
    setSpell(9, 8, 30);
    h.addSpellGem(new Gem(0, nullptr, 0, T_GEM, 9));
    h.selectSpell(9);
    p.received();
    // With a hero as caster the spell number is sent as 0, and the picture comes from the selected
    // spell, not from the caster.
    h.sendSpellAttack(&h, &small, 1, 2);
    EXPECT_EQ(p.received(), (std::vector<HeroMsg>{{MsgType::SPELL_EFFECT, {me, s, 1, 0, 30, 238, 2}, {}}}));
}

}  // namespace
