// The nit: heroes near home, known enemies a little farther, the group called when one is
// attacked, and treasure looked for at spawning.
#include <gtest/gtest.h>

#include "server/ai/AI_Nit.h"
#include "tests/support/BrainWorld.h"

namespace {

// Checks when a nit attacks, whom it calls and how far it looks for treasure. Each test fills in
// the monster table, adds monsters around HOME and then sends an event to one brain, or lets the
// spawning itself be the event, and reads the outcome from the bodies and path targets.
constexpr int NIT = 0;

struct Cell {
    int x, y;
};
constexpr Cell HOME{20, 30};

Cell along(Cell from, int stepX, int stepY, int n) {
    BrainWorld::stepAlong(from.x, from.y, stepX, stepY, n);
    return from;
}

// The cast is unchecked, so it holds only for monsters of type NIT.
AI_Nit& nitOf(Monster* m) {
    return *static_cast<AI_Nit*>(m->getBrain());
}

}  // namespace

TEST(Nit, AHeroElevenOrTwelveFromHomeOnlyWhenKnownThirteenNever) {
    struct Row {
        int fromHome;
        bool known, attacked;
    };
    // The first two rows differ only in whether the hero is known; 12 and 13 stand on either side
    // of the limit for known ones.
    const Row rows[] = {{11, false, false}, {11, true, true}, {12, true, true}, {13, true, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.fromHome << (r.known ? " known" : " unknown"));
        BrainWorld w;
        w.setMonster(NIT, 4, 30);
        Monster* m = w.addMonster(NIT, HOME.x, HOME.y);
        const Cell at = along(HOME, 1, 0, r.fromHome);
        Hero* h = w.addHero(at.x, at.y);
        const Cell beside = along(at, -1, 0, 1);
        // The distance that counts is the hero's from HOME, where the nit was spawned, so moving
        // the nit does not change the case.
        m->moveToCell(beside.x, beside.y);  // next to the hero: no step toward it first
        if (r.known) w.group.memberAttacked(m, h);
        nitOf(m).onHeroMoved(h);
        EXPECT_EQ(m->isMeleeAttacking(), r.attacked);
    }
}

TEST(Nit, AttackedItFightsBackAndTheWholeGroupIsCalled) {
    BrainWorld w;
    w.setMonster(NIT, 4, 30);
    w.setMonster(3, 4, 90);
    Monster* leader = w.addMonster(3, HOME.x, HOME.y + 8);
    Monster* m = w.addMonster(NIT, HOME.x, HOME.y);
    Monster* other = w.addMonster(NIT, HOME.x, HOME.y - 8);
    ASSERT_EQ(w.group.getLeader(), leader);
    const Cell at = along(HOME, 1, 0, 1);
    Hero* h = w.addHero(at.x, at.y);
    nitOf(m).onMeleeAttacked(h);
    EXPECT_TRUE(m->isMeleeAttacking());
    // Both the leader and the other nit, eight rows away on opposite sides, must take the hero as
    // their path target.
    EXPECT_EQ(leader->getBrain()->getPathTargetId(), h->getSpriteId());
    EXPECT_EQ(other->getBrain()->getPathTargetId(), h->getSpriteId());
}

TEST(Nit, AtSpawningItLooksTwentyCellsAloneSevenInAGroup) {
    struct Row {
        bool alone;
        int cells;
        bool fetches;
    };
    // The 15 cells lie between the two limits, so the same loot is fetched alone and left alone in
    // a group.
    for (const Row& r : {Row{true, 15, true}, Row{false, 15, false}, Row{false, 6, true}}) {
        SCOPED_TRACE(::testing::Message() << (r.alone ? "alone, " : "in a group, ") << r.cells);
        BrainWorld w;
        w.setMonster(NIT, 4, 30);
        if (!r.alone) w.addMonster(NIT, HOME.x, HOME.y - 10);
        const Cell loot = along(HOME, 1, 0, r.cells);
        // The loot has to lie there before the nit is added, because the search happens during
        // addMonster.
        w.addTreasure(loot.x, loot.y);
        Monster* m = w.addMonster(NIT, HOME.x, HOME.y);
        EXPECT_EQ(nitOf(m).isFetchingTreasure(), r.fetches);
    }
}
