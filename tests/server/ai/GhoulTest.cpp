// The ghoul: it backs away from heroes, turns after three retreats in a row, lets its leader
// pick the fight and runs from a stronger shooter when hurt.
#include <gtest/gtest.h>

#include "server/ai/AI_Ghoul.h"
#include "tests/support/BrainWorld.h"

namespace {

constexpr int GHOUL = 40, BIG_GHOUL = 43;

struct Cell {
    int x, y;
};
constexpr Cell ORIGIN{20, 30};

// The start cell comes in by value and is stepped in place, so ORIGIN and the caller's own cells
// stay as they were.
Cell along(Cell from, int stepX, int stepY, int n) {
    BrainWorld::stepAlong(from.x, from.y, stepX, stepY, n);
    return from;
}

Cell destinationOf(const Entity* e) {
    Cell c{-1, -1};
    e->getDestination(c.x, c.y);
    return c;
}

// The cast is unchecked, so the monster must carry an AI_Ghoul brain. Any other brain here would
// be undefined behaviour rather than a failed test.
AI_Ghoul& ghoulOf(Monster* m) {
    return *static_cast<AI_Ghoul*>(m->getBrain());
}

struct Pack {
    // Both types are set up before a test adds a ghoul. The 100 for GHOUL is the full body points
    // that the half-health test below counts from.
    Pack() {
        w.setMonster(GHOUL, 4, 100);
        w.setMonster(BIG_GHOUL, 4, 300);
    }
    Monster* ghoul(int type, Cell c) { return w.addMonster(type, c.x, c.y); }
    BrainWorld w;
};

}  // namespace

TEST(Ghoul, AGhoulThatIsNotTheLeaderBacksAwayAndKeepsBackingAway) {
    Pack p;
    // The bigger ghoul is there to take the lead, so that m acts as an ordinary member. It stands
    // twenty steps off, away from the hero.
    Monster* leader = p.ghoul(BIG_GHOUL, along(ORIGIN, 0, 1, 20));
    Monster* m = p.ghoul(GHOUL, ORIGIN);
    ASSERT_EQ(p.w.group.getLeader(), leader);
    Hero* h = p.w.addHero(along(ORIGIN, 1, 0, 3).x, along(ORIGIN, 1, 0, 3).y);
    ghoulOf(m).onHeroMoved(h);
    EXPECT_EQ(ghoulOf(m).getPathReason(), 9);
    const Cell to = destinationOf(m);
    EXPECT_GE(Region::distance(to.x, to.y, h->getLocation().getX(), h->getLocation().getY()), 5);
    // Starting from 2 tells a restart from a plain increment: without the restart the next retreat
    // would make it 3, with it the count ends at 1.
    ghoulOf(m).retreatCount = 2;
    m->stopAndClearPath();
    ghoulOf(m).onMoveFinished();  // code 9: the count starts again, then a retreat
    EXPECT_EQ(ghoulOf(m).retreatCount, 1);
    EXPECT_EQ(ghoulOf(m).getPathReason(), 9);
}

TEST(Ghoul, AfterThreeRetreatsItAttacksWhatStandsBesideIt) {
    Pack p;
    p.ghoul(BIG_GHOUL, along(ORIGIN, 0, 1, 20));
    Monster* m = p.ghoul(GHOUL, ORIGIN);
    const Cell beside = along(ORIGIN, 1, 0, 1);
    p.w.addHero(beside.x, beside.y);
    AI_Ghoul& g = ghoulOf(m);
    // Finishing a walk with code 9 would restart the count. Code 0 leaves the 3 set below in place
    // for onMoveFinished to act on.
    ASSERT_EQ(g.walkToCell(ORIGIN.x, ORIGIN.y + 2, PATH_IDLE), 1);  // a walk with code 0
    m->stopAndClearPath();
    g.retreatCount = 3;
    g.onMoveFinished();
    EXPECT_EQ(g.getState(), BRAIN_MELEE);
    EXPECT_TRUE(m->isMeleeAttacking());
}

TEST(Ghoul, TheLeaderEngagesTheWeakerHeroAndCallsTheGroup) {
    Pack p;
    Monster* leader = p.ghoul(BIG_GHOUL, ORIGIN);
    Monster* other = p.ghoul(GHOUL, along(ORIGIN, 0, 1, 8));
    Monster* third = p.ghoul(GHOUL, along(ORIGIN, 0, -1, 8));
    ASSERT_EQ(p.w.group.getLeader(), leader);
    Hero* strong = p.w.addHero(along(ORIGIN, 1, 0, 3).x, along(ORIGIN, 1, 0, 3).y, CLASS_KNIGHT, 500);
    Hero* weak = p.w.addHero(along(ORIGIN, -1, 0, 3).x, along(ORIGIN, -1, 0, 3).y, CLASS_KNIGHT, 5);
    // Only the leader's brain is called, and with the strong hero. Both heroes stand three steps
    // away on opposite sides, so the target must come from comparing them, 5 against 500, and the
    // other two ghouls can only have it from the leader.
    ghoulOf(leader).onHeroMoved(strong);
    EXPECT_EQ(ghoulOf(leader).getPathTargetId(), weak->getSpriteId());
    EXPECT_EQ(ghoulOf(other).getPathTargetId(), weak->getSpriteId());
    EXPECT_EQ(ghoulOf(third).getPathTargetId(), weak->getSpriteId());
}

TEST(Ghoul, ShotWhenBelowHalfItRunsTwentyCellsAtHalfOrAboveItClosesIn) {
    for (int points : {40, 60}) {
        SCOPED_TRACE(points);
        Pack p;
        Monster* m = p.ghoul(GHOUL, ORIGIN);
        m->setBodyPoints(points);
        // Six steps lies between the two expected results, so neither holds if the ghoul stays
        // put: 20 or more needs a retreat, exactly 1 an approach.
        const Cell at = along(ORIGIN, 1, 0, 6);
        Hero* h = p.w.addHero(at.x, at.y, CLASS_ELF, 100);
        ghoulOf(m).onMissileDamage(h, 5);
        const Cell to = destinationOf(m);
        const int d = Region::distance(to.x, to.y, at.x, at.y);
        // The distance is taken from the shooter, not from where the ghoul began. With 40 of 100
        // points it is under the half mark of 50 and runs; with 60 it walks up beside the hero.
        if (points == 40)
            EXPECT_GE(d, 20);
        else
            EXPECT_EQ(d, 1);
    }
}
