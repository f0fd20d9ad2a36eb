// The kobold pack: roles by the relay's running count, a member in melee passing its role on,
// the leader keeping off, and the guarded treasure put down again.
#include <gtest/gtest.h>

#include "server/ai/AI_Kobold.h"
#include "server/heroes/items/Treasure.h"
#include "tests/support/BrainWorld.h"

namespace {

// Runs a five-strong kobold pack in a small test world and checks who goes for whom. Pack builds
// the world, a type 7 leader, one type 4 kobold to be attacked and three type 5 members; each test
// adds heroes or a treasure, feeds one event to a brain or the group, then reads back targets,
// path reasons and fetching. The body points must be set before the monsters are added.
struct Cell {
    int x, y;
};
constexpr Cell ORIGIN{20, 30};

// The cell is taken by value, so stepAlong moves the copy and the caller's constant stays put.
Cell along(Cell from, int stepX, int stepY, int n) {
    BrainWorld::stepAlong(from.x, from.y, stepX, stepY, n);
    return from;
}

struct Pack {
    Pack() {
        for (int type = 4; type <= 7; type++) w.setMonster(type, 4, 20 + type);
        leader = w.addMonster(7, ORIGIN.x, ORIGIN.y + 16);
        attacked = w.addMonster(4, ORIGIN.x, ORIGIN.y);
        // Puts the members at columns 14, 20 and 26, eight rows below the attacked kobold.
        for (int i = 0; i < 3; i++) members[i] = w.addMonster(5, ORIGIN.x - 6 + 6 * i, ORIGIN.y + 8);
    }
    int targetOf(Monster* m) const { return m->getBrain()->getPathTargetId(); }
    BrainWorld w;
    Monster* leader;
    Monster* attacked;
    Monster* members[3];
};

}  // namespace

TEST(Kobold, APackOfFiveSharesOutTheEnemiesByCount) {
    Pack p;
    ASSERT_EQ(p.w.group.getLeader(), p.leader);
    const Cell a = along(ORIGIN, 1, 0, 1), b = along(ORIGIN, -1, 0, 3), c = along(ORIGIN, 0, 1, 3);
    Hero* attacker = p.w.addHero(a.x, a.y, CLASS_KNIGHT, 100);
    Hero* weak = p.w.addHero(b.x, b.y, CLASS_KNIGHT, 3);
    Hero* other = p.w.addHero(c.x, c.y, CLASS_KNIGHT, 100);
    // One blow starts the whole relay; no member is told anything directly.
    p.attacked->getBrain()->onMeleeAttacked(attacker);
    EXPECT_EQ(p.targetOf(p.members[0]), attacker->getSpriteId());  // count 1
    EXPECT_EQ(p.targetOf(p.members[1]), weak->getSpriteId());      // count 2: the weakest
    const int third = p.targetOf(p.members[2]);                    // the front of the shared list
    EXPECT_TRUE(third == attacker->getSpriteId() || third == other->getSpriteId());
    // The leader has the attacker as its path target while its path reason stays idle, so target
    // and reason are checked apart.
    EXPECT_EQ(p.targetOf(p.leader), attacker->getSpriteId());  // keeping 2 steps off
    EXPECT_EQ(p.leader->getBrain()->getPathReason(), PATH_IDLE);
}

TEST(Kobold, AMemberInMeleePassesItsRoleOn) {
    Pack p;
    const Cell a = along(ORIGIN, 1, 0, 1);
    Hero* attacker = p.w.addHero(a.x, a.y);
    const Cell d = along({ORIGIN.x - 6, ORIGIN.y + 8}, 1, 0, 1);
    Hero* busy = p.w.addHero(d.x, d.y);
    // The fight must begin before the relay runs, or this member would take count 1 itself.
    ASSERT_EQ(p.members[0]->getBrain()->meleeIfAdjacent(busy), 1);
    p.attacked->getBrain()->onMeleeAttacked(attacker);
    EXPECT_EQ(p.members[0]->getBrain()->getTargetId(), busy->getSpriteId());  // still at its own fight
    EXPECT_EQ(p.targetOf(p.members[1]), attacker->getSpriteId());             // the role of count 1
}

TEST(Kobold, TheGuardedTreasurePutDownIsTakenByTheFirstTold) {
    Pack p;
    const Cell at = along({ORIGIN.x, ORIGIN.y + 16}, 1, 0, 5);  // near the leader
    Treasure* item = p.w.addTreasure(at.x, at.y);
    p.w.guard(item);
    // Each brain needs the guard target first, so that the drop concerns all five.
    for (Monster* m : {p.leader, p.attacked, p.members[0], p.members[1], p.members[2]})
        m->getBrain()->setGuardTarget(item);
    p.w.group.treasureDropped(item);
    EXPECT_TRUE(p.leader->getBrain()->isFetchingTreasure());
    EXPECT_EQ(p.leader->getBrain()->getPathReason(), PATH_TREASURE);
}
