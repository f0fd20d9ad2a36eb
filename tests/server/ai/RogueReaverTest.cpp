// The rogue reaver, the brain the other rule-driven brains are written after: its reactions to
// attacks and spells, its retreats and their ends, its scoring of several heroes, the treasure
// it carries home and the help calls it answers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "server/ai/AI_Rogue_Reaver.h"
#include "server/heroes/items/Treasure.h"
#include "server/world/DataTable.h"
#include "server/world/GameServer.h"
#include "tests/support/BrainWorld.h"

namespace {

// Drives the rogue reaver's brain through single events and checks what it records, where it walks
// and what it starts. Scene fills in the monster and spell tables of a BrainWorld and then creates
// reavers and heroes in it; crowd blocks the cells around a hero so that strikes have nowhere to
// go. Most tests place the bodies, call one brain method directly and read the path reason, the
// destination or the recorded steps, without letting world time run.
constexpr int REAVER = 99;
constexpr int SPELL = 5;

struct Cell {
    int x, y;
};
constexpr Cell ORIGIN{20, 30};

Cell along(Cell from, int stepX, int stepY, int n) {
    BrainWorld::stepAlong(from.x, from.y, stepX, stepY, n);
    return from;
}

// Measures to a cell instead of an entity, so that a planned destination can be checked before the
// walk has happened.
int distanceTo(const Entity* e, Cell c) {
    return Region::distance(e->getLocation().getX(), e->getLocation().getY(), c.x, c.y);
}

Cell destinationOf(const Entity* e) {
    // The start value lies off the map, so a destination that was not filled in cannot pass for a
    // real cell.
    Cell c{-1, -1};
    e->getDestination(c.x, c.y);
    return c;
}

struct Scene {
    explicit Scene(BrainWorld& world, bool spell = false) : w(world) {
        w.setMonster(REAVER, 4, 50);
        if (spell) {
            // The reaver's row names the spell, and the spell's own row gives it a reach of 20; a
            // cast needs both. Without the flag the reaver has no spell and its casts start
            // nothing.
            w.setMonster(REAVER, 11, SPELL);
            w.server().dataTables.setCell(SPELL_TABLE, SPELL, 3, 20);
        }
    }
    Monster* reaver(Cell c) { return w.addMonster(REAVER, c.x, c.y); }
    Hero* hero(Cell c, int characterClass = CLASS_KNIGHT, int bodyPoints = 100, int gold = 0) {
        return w.addHero(c.x, c.y, characterClass, bodyPoints, gold);
    }
    // Bare monsters as posts on n of the hero's free neighbour cells.
    void crowd(Hero* h, int n) {
        QEL_Pair cells[4];
        // Only as many posts are made as there are free cells: asking for 4 beside a hero with 3
        // free neighbours makes 3.
        const int free = h->freeNeighbourCells(cells);
        for (int i = 0; i < n && i < free; i++)
            posts.push_back(std::make_unique<Monster>(Location(w.region.get(), cells[i].x, cells[i].y)));
    }
    // The world is only referred to and must outlive the Scene. The tests declare it first, so the
    // posts are destroyed while their region still exists.
    BrainWorld& w;
    std::vector<std::unique_ptr<Monster>> posts;
};

AI_Monster& brainOf(Monster* m) {
    return *m->getBrain();
}

// Both conditions are needed, since a brain can hold a path target without walking toward it.
bool walksTo(const Monster* m, const Entity* e) {
    return m->getBrain()->getState() == BRAIN_WALKING && m->getBrain()->getPathTargetId() == e->getSpriteId();
}

// Walls on three whole rows: nothing sees or walks across them.
void wallRows(BrainWorld& w, int fromY) {
    for (int y = fromY; y < fromY + 3; y++)
        for (int x = 0; x < BrainWorld::WIDTH; x++) w.wall(x, y);
}

// The first cell straight up from `from` at exactly d cells.
Cell upAt(Cell from, int d) {
    for (int y = from.y - 1; y >= 0; y--)
        if (Region::distance(from.x, from.y, from.x, y) == d) return {from.x, y};
    // No cell on the column matched; the callers assert the distance they rely on.
    return {-1, -1};
}

}  // namespace

TEST(RogueReaver, HeldItIgnoresAttacksButStillRecordsACasterAndKeepsItsDistance) {
    BrainWorld w;
    Scene s(w);
    Monster* m = s.reaver(ORIGIN);
    Hero* h = s.hero(along(ORIGIN, 1, 0, 6));
    // The hold is set before the first event, so everything up to the idle check runs held.
    m->setHoldFlag(1);
    AI_Monster& b = brainOf(m);
    b.onMeleeAttacked(h);
    EXPECT_TRUE(b.meleeAttackers().contains(h));  // recorded all the same
    b.onTargeted(h);
    b.onMissileDamage(h, 5);
    b.onMagicDamage(h, 5);
    b.onHelpCall(h, m);
    EXPECT_EQ(b.getState(), BRAIN_IDLE);
    EXPECT_FALSE(m->isMoving());

    // The one event a held reaver still acts on: it walks up to one cell from the caster, 6 cells
    // away.
    b.onSpellCastAt(h);
    EXPECT_TRUE(b.missileAttackers().contains(h));  // the caster goes with the shooters
    EXPECT_FALSE(b.spellCasters().contains(h));
    EXPECT_TRUE(m->isMoving());
    EXPECT_EQ(b.getPathReason(), PATH_APPROACH);
    EXPECT_EQ(distanceTo(h, destinationOf(m)), 1);
}

TEST(RogueReaver, ShotAtUnseenItRetreatsThenTurnsOnTheLastShooter) {
    BrainWorld w;
    Scene s(w);
    Monster* m = s.reaver(ORIGIN);
    // Blocks rows 24 to 26, between the reaver on row 30 and the hero above them.
    wallRows(w, ORIGIN.y - 6);
    Hero* h = s.hero(upAt(ORIGIN, 11));
    ASSERT_EQ(h->distanceTo(m), 11);
    ASSERT_FALSE(m->hasLineOfSight(h));
    AI_Monster& b = brainOf(m);
    b.onTargeted(h);  // no spell: the cast starts nothing
    EXPECT_EQ(b.getPathReason(), PATH_FROM_SHOOTER);
    // The hero is 11 cells away, and the retreat must end at least 4 farther: 11 + 4 = 15.
    EXPECT_GE(distanceTo(h, destinationOf(m)), 15);
    EXPECT_TRUE(w.group.isMissileAttacker(h));
    // Enough world time for the walk to finish, so its end is reported by the world and not by the
    // test.
    w.after(30000);
    EXPECT_FALSE(m->isMoving());
    EXPECT_EQ(b.getState(), BRAIN_IDLE);  // out of sight: the turn ends there
}

TEST(RogueReaver, TheEndOfARetreatCastsAtAFarShooterAndBacksOffWhenItSeesIt) {
    BrainWorld w;
    Scene s(w, true);
    Monster* m = s.reaver(ORIGIN);
    Hero* h = s.hero(along(ORIGIN, 1, 0, 12));
    AI_Monster& b = brainOf(m);
    // The end of the retreat looks up the last shooter, so the hero must be noted as one first.
    b.noteMissileAttacker(h);
    // The method takes an array of Entity pointers, and a Hero pointer needs converting for that.
    // The temporary vector lives until the call has returned.
    ASSERT_EQ(b.moveAwayFrom(1, std::vector<Entity*>{h}.data(), 13, PATH_FROM_SHOOTER), 1);
    // The retreat is cut off where it began and its end reported by hand, so the shooter is still
    // 12 cells away, within the spell's reach of 20.
    m->stopAndClearPath();
    b.onMoveFinished();
    EXPECT_TRUE(m->isMissileAttacking());
    EXPECT_EQ(m->getRangedTargetId(), h->getSpriteId());
    EXPECT_EQ(b.getPathReason(), PATH_FROM_SHOOTER);  // and away again, in sight of it
    // At 12 cells the new retreat must end 16 or more from the hero.
    EXPECT_GE(distanceTo(h, destinationOf(m)), h->distanceTo(m) + 4);
}

TEST(RogueReaver, BelowHalfAgainstAStrongerHeroItRunsAndStillTriesFromWhereItStands) {
    BrainWorld w;
    Scene s(w, true);
    Monster* m = s.reaver(ORIGIN);
    // 24 is the highest value below half of 50; the second part uses 25, which is exactly half.
    m->setBodyPoints(24);  // of 50
    Hero* h = s.hero(along(ORIGIN, 1, 0, 8), CLASS_KNIGHT, 100);
    s.crowd(h, 4);  // no free cell beside it: every strike plans nothing
    auto& b = static_cast<AI_Rogue_Reaver&>(brainOf(m));
    std::vector<std::string> steps;
    b.recordSteps(&steps);
    b.onHeroMoved(h);
    // Each step is a name, its arguments and, last, its result. The flight succeeds, yet the
    // strike, the cast and the approach are still tried after it; both strikes give 0 because the
    // hero's neighbour cells are taken.
    const std::vector<std::string> fled{"rules 1", "flight 1",    "away 20 0 1", "strike 0",
                                        "cast 1",  "close 1 1 1", "strike 0"};
    EXPECT_EQ(steps, fled);

    m->setBodyPoints(25);  // at half: no flight, it closes in
    // The walk left over from the flight is cleared, so that the second decision starts from a
    // standstill.
    m->stopAndClearPath();
    steps.clear();
    b.onHeroMoved(h);
    // Stops the test before the index below could run past the end of a short list.
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps[1], "close 1 1 1");
}

TEST(RogueReaver, ScoresPreferTheReaverClassThenTheFirstListed) {
    struct Row {
        const char* name;
        int firstClass, secondClass;
        bool secondWins;
    };
    // In the first row both heroes are 6 cells away, so the sums come to 12 + 6 + 6 = 24 for the
    // reaver class and 6 + 6 + 2 = 14 for the knight.
    const Row rows[] = {
        {"class 2 scores 12 + (12 - d) + 6 against 6 + (12 - d) + 2", CLASS_KNIGHT, CLASS_REAVER, true},
        {"equal scores: the first in the region's list", CLASS_KNIGHT, CLASS_ELF, false},
        {"a class with no bonus loses to a knight", CLASS_KNIGHT, CLASS_MENTOR, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        BrainWorld w;
        Scene s(w);
        Monster* m = s.reaver(ORIGIN);
        Hero* a = s.hero(along(ORIGIN, 1, 0, 6), r.firstClass);
        Hero* b = s.hero(along(ORIGIN, -1, 0, 6), r.secondClass);
        Hero* listed[2];
        // The list order decides ties, so it is asked for and not assumed from the order of
        // adding.
        ASSERT_EQ(m->heroesInRange(listed, 30, 2), 2);
        // first: the one the region lists first
        if (listed[0] != a) {
            // Swaps the classes rather than the heroes, so that the first listed has firstClass in
            // each row.
            a->setCharacterClass(r.secondClass);
            b->setCharacterClass(r.firstClass);
        }
        Hero* first = listed[0];
        Hero* second = listed[1];
        // Two posts beside each hero keep their surroundings alike, leaving the class and the list
        // order to decide.
        s.crowd(first, 2);
        s.crowd(second, 2);
        brainOf(m).onHeroMoved(first);
        EXPECT_TRUE(walksTo(m, r.secondWins ? second : first));
    }
}

TEST(RogueReaver, AnIgnoredOrFleeingFromHeroInTheListStopsTheWholeDecision) {
    BrainWorld w;
    Scene s(w);
    Monster* m = s.reaver(ORIGIN);
    s.hero(along(ORIGIN, 1, 0, 4));
    Hero* ignored = s.hero(along(ORIGIN, -1, 0, 6));
    s.hero(along(ORIGIN, 0, 1, 8));
    // The ignored hero is the middle one, at 6 cells; the others at 4 and 8 would be fair targets,
    // yet nothing may start.
    m->setIgnoredEntity(ignored->getSpriteId());
    AI_Monster& b = brainOf(m);
    b.onHeroMoved(ignored);
    EXPECT_EQ(b.getState(), BRAIN_IDLE);
    EXPECT_FALSE(m->isMoving());

    // Lifts the ignoring, so that only the flee order is at work in the second part.
    m->setIgnoredEntity(-1);
    m->setFleeSteps(7);  // a spell's order: away from the first hero scored, then cleared
    b.onHeroMoved(ignored);
    EXPECT_EQ(m->getFleeSteps(), 0);
    EXPECT_EQ(b.getPathReason(), PATH_IDLE);
    EXPECT_TRUE(m->isMoving());
}

TEST(RogueReaver, ATreasureGoesHomeWithASlackOfThreeAndTheNextStrayIsFetched) {
    BrainWorld w;
    Scene s(w);
    Monster* m = s.reaver(ORIGIN);
    const Cell loot = along(ORIGIN, 1, 0, 5);
    Treasure* item = w.addTreasure(loot.x, loot.y);
    // Next to the loot the fetch ends at once with the treasure in hand; from farther away it
    // would only start a walk.
    m->moveToCell(along(loot, 1, 0, 1).x, along(loot, 1, 0, 1).y);
    AI_Monster& b = brainOf(m);
    ASSERT_EQ(b.fetchTreasure(item), 1);
    ASSERT_TRUE(m->isCarryingTreasure());
    Hero* h = s.hero(along(ORIGIN, -1, 0, 10));
    b.onHeroMoved(h);
    EXPECT_EQ(b.getPathReason(), PATH_IDLE);  // home first, not at the hero
    // The reaver stands 6 cells from home, so a route home cannot end farther from it than that.
    EXPECT_LE(distanceTo(m, destinationOf(m)), 6);
    EXPECT_LE(Region::distance(destinationOf(m).x, destinationOf(m).y, ORIGIN.x, ORIGIN.y), 3);

    const Cell far = along(ORIGIN, 0, 1, 9);
    Treasure* next = w.addTreasure(far.x, far.y);
    const Cell near = along(ORIGIN, 1, 0, 3);
    m->stopAndClearPath();
    // Exactly 3 cells from home counts as home, so the next event makes it drop its load and look
    // for another.
    m->moveToCell(near.x, near.y);
    b.onHeroMoved(h);
    EXPECT_FALSE(m->isCarryingTreasure());  // dropped within 3 of home
    EXPECT_TRUE(b.isFetchingTreasure());
    EXPECT_EQ(b.getPathReason(), PATH_TREASURE);
    (void)next;
}

TEST(RogueReaver, HelpCallsByKindEnemyClassAndGold) {
    struct Row {
        const char* name;
        int callerType;  // 100: the elf's graphic 143, 95: the air mage's 144
        int enemyClass;
        int gold;
        bool answers;
    };
    // The pair with 99 and 100 gold marks the point where a carried treasure makes the reaver
    // refuse; an enemy of the reaver class is answered all the same.
    const Row rows[] = {
        {"an elf's call", 100, CLASS_KNIGHT, 0, true},
        {"an air mage's call", 95, CLASS_KNIGHT, 0, false},
        {"an air mage's call against a reaver", 95, CLASS_REAVER, 0, true},
        {"an elf's call while carrying 100 gold", 100, CLASS_KNIGHT, 100, false},
        {"99 gold counts for nothing", 100, CLASS_KNIGHT, 99, true},
        {"a reaver enemy while carrying gold", 100, CLASS_REAVER, 100, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        BrainWorld w;
        Scene s(w);
        w.setMonster(r.callerType, 4, 50);
        Monster* m = s.reaver(ORIGIN);
        // The caller gets a plain AI_Monster brain, so its own kind's rules play no part and only
        // its type matters to the reaver.
        Monster* caller = w.addMonster(r.callerType, ORIGIN.x + 10, ORIGIN.y,
                                       [](Monster* body, AI_Group* g) { return new AI_Monster(body, g); });
        if (r.gold) {
            const Cell c = along(ORIGIN, 0, 1, 1);
            Treasure* pile = w.addTreasure(c.x, c.y, r.gold);
            // The pile lies one cell away and is picked up before the enemy appears, so the gold
            // is already carried when the call comes.
            ASSERT_EQ(brainOf(m).fetchTreasure(pile), 1);
        }
        Hero* enemy = s.hero(along(ORIGIN, 1, 0, 6), r.enemyClass);
        brainOf(m).onHelpCall(enemy, caller);
        EXPECT_EQ(walksTo(m, enemy), r.answers);
    }
}
