// Monsters on the fake clock: figures by type, step and blow intervals, waiting for a figure that
// leaves, casting, appearing, carrying and dropping items, dying and being removed.
#include <gtest/gtest.h>

#include "qel/foundation/MsgTypes.h"
#include "server/heroes/Treasure.h"
#include "server/heroes/TreasureGround.h"
#include "tests/server/heroes/CombatFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ScriptedRandom.h"

namespace {

// Runs single monsters on a clock that moves only when a test calls after(), so each timing is
// checked on both sides of its limit: nothing one millisecond early, the event on the last one.
// Tests set a type's row with setMonster, spawn the monster, give it an order and then read its
// state, the brain's notes or the messages a hero got. Rows can also change after the spawn, as
// the casting test does. The constructor gives types 0 to 3 the same 50 body points, which tests
// override where the figure matters.
class Monsters : public CombatFixture {
protected:
    Monsters() {
        for (int t = 0; t < 4; t++) setMonster(t, 4, 50);
    }
    // Cells are listed destination first, because a monster takes its steps from the tail: {5, 9},
    // {5, 8}, {5, 7} is walked as 7, 8, 9.
    static QEL_Path line(std::initializer_list<std::pair<int, int>> cells) {
        QEL_Path p;
        for (auto [x, y] : cells) p.addTail(x, y);
        return p;
    }
    // Reading takes the messages out of the player's buffer, so each count covers just the time
    // since the last read. That is why a count of 1 can be followed by 0.
    int countOf(HeroPlayer& p, int type) { return static_cast<int>(only(p.received(), type).size()); }
};

TEST_F(Monsters, TypesGiveTheirFigures) {
    struct Case {
        int type, graphic, variant;
    };
    const Case cases[] = {{0, 134, 1},  {5, 131, 2},  {8, 141, 4},   {48, 125, 1},  {85, 132, 1},
                          {90, 122, 4}, {93, 146, 1}, {100, 143, 1}, {101, 146, 1}, {109, 132, 1}};
    for (const Case& c : cases) {
        // Each monster is deleted at the end of its round, so cell (3, 3) is free again for the
        // next one.
        Monster& m = spawn(c.type, 3, 3);
        EXPECT_EQ(m.getGraphicId(), c.graphic) << c.type;
        EXPECT_EQ(m.getSpriteGraphic(), c.graphic) << c.type;
        EXPECT_EQ(m.getSpriteVariant(), c.variant) << c.type;
        EXPECT_EQ(m.getNeedsClearance(), c.type == 48 ? 1 : 0) << c.type;
        delete &m;
    }
    // Capturing starts before the spawn, so the reports are caught whether the constructor or a
    // getter makes them. A type with no figure gives graphic -1 and variant 0 and does not stop
    // the program.
    DiagCapture diag;
    Monster& odd = spawn(110, 3, 3);
    EXPECT_EQ(odd.getGraphicId(), -1);
    EXPECT_EQ(odd.getSpriteVariant(), 0);
    EXPECT_TRUE(diag.contains("********** Error in Get Index0 ***************\n"));
    EXPECT_TRUE(diag.contains("********** Error in Get Index ***************\n"));
}

// The delays fit 275 minus dexterity, held at 50 ms or more: 25 gives 250, 75 gives 200 in the
// tests below, and 300 would fall under zero and gives 50.
TEST_F(Monsters, StepIntervalsFollowDexterity) {
    setMonster(1, 5, 300);
    setMonster(2, 5, 25);
    Monster& quick = spawn(1, 5, 5);
    Monster& slow = spawn(2, 5, 20);
    EXPECT_EQ(quick.getMoveDelay().getMillis(), 50u);
    EXPECT_EQ(slow.getMoveDelay().getMillis(), 250u);
    // setSteps just stores the path; continuePath starts the clock for the first step, which comes
    // one full delay later.
    quick.getPath().setSteps(line({{5, 9}, {5, 8}, {5, 7}}));
    quick.continuePath();
    after(49);
    EXPECT_EQ(quick.getLocation().getY(), 5);
    after(1);
    EXPECT_EQ(quick.getLocation().getY(), 7);
    after(50);
    after(50);
    EXPECT_EQ(quick.getLocation().getY(), 9);
    // The brain is told once, at the end of the path, not at each step.
    EXPECT_EQ(notes, (std::vector<std::string>{"arrived"}));
}

TEST_F(Monsters, BlowsFollowTheirIntervalsUntilTheTargetGoes) {
    HeroPlayer& p = addPlayer(6, 6);
    setMonster(1, 5, 100);  // Dexterity: 1300 - 300 = 1000 ms between blows
    setMonster(1, 6, 10);
    Monster& m = spawn(1, 6, 7);  // (6, 6) is a diagonal neighbour of (6, 7)
    ASSERT_TRUE(m.isAdjacentTo(p.hero.get()));
    // Misses keep the hero alive, so the number of blow messages depends on timing alone.
    ScriptedRandom rolls(ScriptedRandom::WhenEmpty::High);  // every blow misses
    p.received();
    m.startMeleeAttack(p.hero.get());
    m.startMeleeAttack(p.hero.get());  // the same order again changes nothing
    EXPECT_TRUE(m.isMeleeAttacking());
    // The order itself strikes no blow; the first comes a whole interval later. Had the second
    // order restarted the wait or queued another blow, the counts below would still have to show
    // exactly one per interval.
    after(999);
    EXPECT_EQ(countOf(p, MsgType::MELEE_ATTACK), 0);
    after(1);
    EXPECT_EQ(countOf(p, MsgType::MELEE_ATTACK), 1);
    after(999);
    EXPECT_EQ(countOf(p, MsgType::MELEE_ATTACK), 0);
    after(1);
    EXPECT_EQ(countOf(p, MsgType::MELEE_ATTACK), 1);

    // Very quick monsters still leave 100 ms between blows.
    m.setDexterityMod(900);
    // Lets the blow already waiting under the old interval fall due. The read after it discards
    // what came so far, so the next 99 ms and 1 ms measure the new pace.
    after(1000);
    p.received();
    after(99);
    EXPECT_EQ(countOf(p, MsgType::MELEE_ATTACK), 0);
    after(1);
    EXPECT_EQ(countOf(p, MsgType::MELEE_ATTACK), 1);

    // A dead target is lost like one that stepped away: no further blow.
    p.hero->setBodyPoints(0);
    after(100);
    EXPECT_EQ(countOf(p, MsgType::MELEE_ATTACK), 0);
    EXPECT_EQ(notes.back(), "lost");
    EXPECT_FALSE(m.getActionRequest().isQueued());
}

TEST_F(Monsters, AFigureThatLeavesIsWaitedForThreeTimesThenWalkedAround) {
    setMonster(1, 5, 75);  // 200 ms steps
    Monster& walker = spawn(1, 10, 10);
    Monster& leaving = spawn(2, 10, 12);
    // Having steps left is what marks the figure as leaving. continuePath is not called for it, so
    // it keeps blocking cell (10, 12) through every wait.
    leaving.getPath().setSteps(line({{10, 30}}));  // about to leave, but not stepping
    walker.getPath().setSteps(line({{10, 16}, {10, 14}, {10, 12}}));
    walker.continuePath();
    // Tries at 200, 400 and 600 ms find the cell taken and keep the old path; the fourth, at 800
    // ms, gives it up.
    for (int wait = 1; wait <= 3; wait++) {
        after(200);
        EXPECT_EQ(walker.getActionState(), MONSTER_MOVE) << wait;
        EXPECT_EQ(walker.getLocation().getY(), 10);
    }
    after(200);
    EXPECT_EQ(walker.getActionState(), MONSTER_REROUTE);
    // The new way is not walked in the same moment: the reroute state lasts 10 ms before the first
    // step.
    after(9);
    EXPECT_EQ(walker.getLocation().getY(), 10);
    after(1);
    // The detour's exact cell is left open. What counts is that the walker moved and did not enter
    // the occupied cell.
    EXPECT_NE(walker.getLocation(), Location(region.get(), 10, 10));
    EXPECT_NE(walker.getLocation(), Location(region.get(), 10, 12));

    // A figure that stands still is walked around at once.
    Monster& other = spawn(1, 20, 10);
    // This blocker has an empty path, so no waiting rounds are spent on it and the first try at
    // 200 ms already reroutes.
    spawn(2, 20, 12);
    other.getPath().setSteps(line({{20, 16}, {20, 14}, {20, 12}}));
    other.continuePath();
    after(200);
    EXPECT_EQ(other.getActionState(), MONSTER_REROUTE);
}

TEST_F(Monsters, AMonsterWithoutASpellCastsOnce) {
    HeroPlayer& p = addPlayer(6, 6);
    Monster& m = spawn(1, 12, 12);
    ScriptedRandom rolls(ScriptedRandom::WhenEmpty::High);
    p.received();
    m.startMissileAttack(p.hero.get());
    EXPECT_TRUE(m.isMissileAttacking());
    after(1999);
    EXPECT_EQ(countOf(p, MsgType::SPELL_EFFECT), 0);
    after(1);
    EXPECT_EQ(countOf(p, MsgType::SPELL_EFFECT), 1);
    after(10000);
    EXPECT_EQ(countOf(p, MsgType::SPELL_EFFECT), 0);

    // With a spell the casts go on every 2 s.
    setMonster(1, 11, 7);
    // The first attack ended after its single cast, so a new order is needed. Nothing is read
    // between the two advances, hence the count of 2.
    m.startMissileAttack(p.hero.get());
    after(2000);
    after(2000);
    EXPECT_EQ(countOf(p, MsgType::SPELL_EFFECT), 2);
}

TEST_F(Monsters, HeroesSeeMonstersComeWithTheirNames) {
    HeroPlayer& p = addPlayer(6, 6);
    setMonster(3, 5, 75);
    // Built directly instead of through spawn, to give it a name. Among the numbers sent are
    // graphic 134, the 200 ms step delay that dexterity 75 gives, and the body points last.
    Monster& m = *new Monster(Location(region.get(), 9, 9), type(3, "cave troll"), nullptr, 0);
    const int id = m.getSpriteId();
    // Shown with 0 body points, then the maximum.
    EXPECT_EQ(p.received(), (std::vector<HeroMsg>{
                                {MsgType::SPRITE_APPEAR, {id, 9, 9, 134, 4, 200, 1, 0, 0}, {"cave troll"}},
                                {MsgType::SPRITE_HIT_POINTS, {id, 50}, {}}}));
    // A hero entering the region is shown every monster.
    HeroPlayer& late = addPlayer(2, 2);
    region->sendMonstersTo(late.hero.get());
    EXPECT_EQ(
        late.received(),
        (std::vector<HeroMsg>{{MsgType::SPRITE_APPEAR, {id, 9, 9, 134, 4, 200, 1, 0, 50}, {"cave troll"}}}));
}

TEST_F(Monsters, LargeCastersPickTheirPictureByElement) {
    HeroPlayer& p = addPlayer(6, 6);
    setMonster(1, 4, 80);  // 61..100 body points
    setMonster(1, 3, 1);   // element 1
    setMonster(1, 11, 7);
    Monster& m = spawn(1, 12, 12);
    Entity* target = p.hero.get();
    ScriptedRandom rolls(ScriptedRandom::WhenEmpty::Low);
    for (auto [draw, picture] : {std::pair{1, 1}, std::pair{2, 21}}) {
        p.received();
        // With the draws fixed, the picture is known: draw 1 gives 1 and draw 2 gives 21, and the
        // following number is 208 higher, so 209 and 229.
        rolls.push({1, draw});  // the roll, then the picture's draw
        m.spellAttack(&target, 1);
        const auto effects = only(p.received(), MsgType::SPELL_EFFECT);
        ASSERT_EQ(effects.size(), 1u);
        EXPECT_EQ(effects[0].ints[4], picture);
        EXPECT_EQ(effects[0].ints[5], picture + 208);
    }
}

TEST_F(Monsters, CarriedItemsAreDroppedAndGoldIsLootable) {
    HeroPlayer& p = addPlayer(6, 6);
    // One body point, so a single hit is enough to kill it further down.
    setMonster(2, 4, 1);
    Monster& m = spawn(2, 6, 7);
    auto* gold = new Gold(0, nullptr, 0);
    gold->setAmount(99);
    m.takeTreasure(gold);
    EXPECT_EQ(m.lootableGold(), 99);
    // Asked through Entity, the same 99 pieces count as nothing, while 100 count in full. The
    // monster holds the object itself, so the amount changed through gold is seen at once.
    EXPECT_EQ(static_cast<Entity&>(m).lootableGold(), 0);
    gold->setAmount(100);
    EXPECT_EQ(static_cast<Entity&>(m).lootableGold(), 100);

    // A second item puts the first down.
    const int dropCell = m.findDropCellHere();
    auto* second = new Gold(0, nullptr, 0);
    m.takeTreasure(second);
    EXPECT_EQ(m.getCarriedTreasure(), second);
    EXPECT_EQ(gold->getRegion(), region.get());
    EXPECT_EQ(gold->getCell(), dropCell);

    // Killed, it drops what it carries where an item can lie, and goes 15 s later.
    const int nextCell = m.findDropCellHere();
    EXPECT_NE(nextCell, dropCell);
    Entity* target = &m;
    ScriptedRandom rolls(ScriptedRandom::WhenEmpty::Low);
    // A scripted 1 makes the blow hit, and any further draw comes out low.
    rolls.push(1);
    EXPECT_EQ(p.hero->meleeAttack(&target), 1);
    EXPECT_EQ(m.getCarriedTreasure(), nullptr);
    EXPECT_EQ(second->getRegion(), region.get());
    EXPECT_EQ(second->getCell(), nextCell);
    // Taken while the monster is still there; after the 15 s only its id is needed, to recognise
    // the removal.
    const int id = m.getSpriteId();
    p.received();
    after(15000);
    EXPECT_EQ(p.received(), (std::vector<HeroMsg>{{MsgType::SPRITE_REMOVE, {id}, {}}}));
}

}  // namespace
