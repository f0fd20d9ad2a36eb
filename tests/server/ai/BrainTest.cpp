// The base brain: how it answers attacks, heroes, deaths and the ends of its walks, the toolkit
// the brains of the monster types build on, its sets of entities and its wandering.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qel/foundation/Path.h"
#include "server/ai/AI_Monster.h"
#include "server/ai/EntitySet.h"
#include "server/heroes/items/Treasure.h"
#include "server/world/DataTable.h"
#include "server/world/GameServer.h"
#include "tests/support/BrainWorld.h"
#include "tests/support/DiagCapture.h"

namespace {

// A row in the monster table. The brain does not depend on it, since Scene supplies its own.
constexpr int BEAST = 0;

struct Cell {
    int x, y;
};

// The start of every case, on an open map.
constexpr Cell ORIGIN{20, 30};

// Works on a copy of the start and leaves the caller's cell as it was. Steps follow the diamond
// axes of the map, so n steps cannot be replaced by adding n to x or y; negative steps go the
// opposite way.
Cell along(Cell from, int stepX, int stepY, int n) {
    BrainWorld::stepAlong(from.x, from.y, stepX, stepY, n);
    return from;
}

// Uses the region's own distance, the measure in which the limits in the cases are given, not a
// difference of coordinates.
int distanceBetween(Cell a, Cell b) {
    return Region::distance(a.x, a.y, b.x, b.y);
}

Cell cellOf(const Entity* e) {
    return {e->getLocation().getX(), e->getLocation().getY()};
}

Cell destinationOf(const Entity* e) {
    // Starts off the map, so a destination that was not filled in cannot match a real cell by
    // chance.
    Cell c{-1, -1};
    e->getDestination(c.x, c.y);
    return c;
}

struct Scene {
    // The table row is set before a case can create a monster of this type.
    explicit Scene(BrainWorld& world) : w(world) { w.setMonster(BEAST, 4, 50); }
    Monster* beast(Cell c) { return w.addMonster(BEAST, c.x, c.y, baseBrain); }
    // These cases are about the base brain, whatever brain the type has.
    static AI_Monster* baseBrain(Monster* body, AI_Group* group) { return new AI_Monster(body, group); }
    // The default of 100 makes a living hero; a case that passes 0 gets one that is dead from the
    // start.
    Hero* hero(Cell c, int bodyPoints = 100) { return w.addHero(c.x, c.y, CLASS_KNIGHT, bodyPoints); }
    BrainWorld& w;
};

// Needs a monster that already has a brain, as the ones made by Scene do.
AI_Monster& brainOf(Monster* m) {
    return *m->getBrain();
}

// The name appears in the failure trace, and run receives a scene that no other case has touched.
struct Case {
    const char* name;
    std::function<void(Scene&)> run;
};

// A bare monster as a post: it stands on its cell and is nobody's enemy.
std::vector<std::unique_ptr<Monster>> postsAround(BrainWorld& w, Hero* h) {
    QEL_Pair cells[4];
    // Fills in the free cells next to the hero, at most four, and returns how many there are.
    // Occupied or walled cells get no post, so callers that need a full ring check the count.
    const int n = h->freeNeighbourCells(cells);
    std::vector<std::unique_ptr<Monster>> posts;
    for (int i = 0; i < n; i++)
        posts.push_back(std::make_unique<Monster>(Location(w.region.get(), cells[i].x, cells[i].y)));
    // The caller has to keep the vector: when the posts are destroyed, their cells are free again.
    return posts;
}

// The melee target of a brain standing at `at` dies; what else is about decides what follows.
void targetDies(Scene& s, const std::function<Hero*(Scene&, Cell)>& other,
                const std::function<void(AI_Monster&, Hero*)>& expect) {
    Monster* m = s.beast(ORIGIN);
    const Cell at = along(ORIGIN, 0, 1, 8);  // away from home
    // The brain has taken ORIGIN as home by now, so this move puts it 8 steps away. The case where
    // it stays put relies on that distance being more than 5.
    m->moveToCell(at.x, at.y);
    Hero* target = s.hero(along(at, 1, 0, 1));
    Hero* next = other(s, at);
    AI_Monster& b = brainOf(m);
    b.onMeleeAttacked(target);
    // An ASSERT in a helper ends just the helper. Without a melee under way the rest would prove
    // nothing, so expect is not run.
    ASSERT_TRUE(b.isMeleeTarget(target));
    // The points go to zero before the brain is told, so that a search for a new target already
    // sees this hero as dead.
    target->setBodyPoints(0);
    b.onEntityDied(target);
    EXPECT_FALSE(b.meleeAttackers().contains(target));
    EXPECT_FALSE(s.w.group.isKnownEnemy(target));
    expect(b, next);
}

// The brain walks toward a hero it cannot reach in the end, having started from `start` steps.
void unreachableAfterWalk(Scene& s, int start, const std::function<void(AI_Monster&)>& expect) {
    const Cell t{30, 30};
    Hero* target = s.hero(t);
    auto posts = postsAround(s.w, target);
    // With fewer than four posts a neighbouring cell would be open and the hero could be reached
    // after all.
    ASSERT_EQ(posts.size(), 4u);
    Monster* m = s.beast(along(t, 0, 1, start));
    AI_Monster& b = brainOf(m);
    // The walk is accepted although the hero is fenced in, because it aims near him and not at a
    // cell beside him. That he cannot be reached shows when the walk ends.
    ASSERT_EQ(b.approachNear(target, PATH_TARGET_DIED), 1);
    s.w.after(20000);
    // The posts must still be standing here; without them the hero could be reached and the
    // outcome would be different.
    expect(b);
    posts.clear();
}

// Walls everywhere but on the cells given.
void openOnly(BrainWorld& w, const std::vector<Cell>& cells) {
    // Marks the listed cells by index first, then walls the unmarked ones. Call it before placing
    // anybody, so that walls and listed cells are settled when they arrive.
    std::vector<bool> open(w.region->getCellCount());
    for (const Cell& c : cells) open[w.region->cellIndex(c.x, c.y)] = true;
    for (int y = 0; y < BrainWorld::HEIGHT; y++)
        for (int x = 0; x < BrainWorld::WIDTH; x++)
            if (!open[w.region->cellIndex(x, y)]) w.wall(x, y);
}

// A corridor along a diamond axis from ORIGIN.
void corridor(BrainWorld& w, int length) {
    std::vector<Cell> cells;
    // Includes ORIGIN itself, so a length of 5 ends 4 steps away.
    for (int i = 0; i < length; i++) cells.push_back(along(ORIGIN, 1, 0, i));
    openOnly(w, cells);
}

void keepAt(Scene& s, int distance, int expected, const std::function<void(Monster*, Hero*)>& expect) {
    Monster* m = s.beast(ORIGIN);
    Hero* h = s.hero(along(ORIGIN, 1, 0, distance));
    // The two fives are different things: one is the distance to keep and the other is the reason
    // recorded for the walk, which a case reads back. The result is 1 when a walk begins and 0
    // when the monster is already well placed.
    EXPECT_EQ(brainOf(m).keepDistance(h, 5, 5), expected);
    expect(m, h);
}

const std::vector<Case>& baseCases() {
    // Built on the first call and kept. The cases capture nothing, so they share no state and may
    // run in any order.
    static const std::vector<Case> cases = {
        {"an idle monster next to its attacker strikes at once and the hero stops",
         [](Scene& s) {
             Monster* m = s.beast(ORIGIN);
             const Cell hc = along(ORIGIN, 1, 0, 1);
             Hero* h = s.hero(hc);
             const Cell ahead = along(hc, 1, 0, 1);
             // Gives the hero a step to take. Without it he would be standing still anyway, and
             // the check that the attack stopped him would mean nothing.
             h->getPath().addStep(ahead.x, ahead.y);
             ASSERT_TRUE(h->isMoving());
             AI_Monster& b = brainOf(m);
             b.onMeleeAttacked(h);
             EXPECT_EQ(b.getState(), BRAIN_MELEE);
             EXPECT_EQ(b.getTargetId(), h->getSpriteId());
             // Brain and body each hold the target id, and both have to name the hero, or the
             // decision was made without the blow being started.
             EXPECT_TRUE(m->isMeleeAttacking());
             EXPECT_EQ(m->getTargetId(), h->getSpriteId());
             EXPECT_FALSE(h->isMoving());
             EXPECT_EQ(b.meleeAttackers().firstId(), h->getSpriteId());
             EXPECT_EQ(s.w.group.lastMeleeAttacker(), h);
         }},
        {"attacked while in its melee attack it records and relays but keeps its target",
         [](Scene& s) {
             Monster* m = s.beast(ORIGIN);
             Hero* first = s.hero(along(ORIGIN, 1, 0, 1));
             Hero* second = s.hero(along(ORIGIN, -1, 0, 1));
             AI_Monster& b = brainOf(m);
             b.onMeleeAttacked(first);
             // The newest attacker goes to the front, giving second, first, and the group's record
             // moves to second. The fight itself goes on against first.
             b.onMeleeAttacked(second);
             EXPECT_TRUE(b.isMeleeTarget(first));
             EXPECT_EQ(m->getTargetId(), first->getSpriteId());
             EXPECT_EQ(b.meleeAttackers().ids(),
                       (std::vector<int>{second->getSpriteId(), first->getSpriteId()}));
             EXPECT_EQ(s.w.group.lastMeleeAttacker(), second);
         }},
        {"a melee target stepping away is followed with reason 14, then waited for",
         [](Scene& s) {
             Monster* m = s.beast(ORIGIN);
             Hero* h = s.hero(along(ORIGIN, 1, 0, 1));
             AI_Monster& b = brainOf(m);
             b.onMeleeAttacked(h);
             const Cell away = along(ORIGIN, 1, 0, 4);
             // Moves the hero without telling the brain, so it finds out when its blow falls due.
             h->moveToCell(away.x, away.y);
             s.w.after(s.w.server().meleeFirstDelay);  // the blow is due: the target is gone
             EXPECT_EQ(b.getState(), BRAIN_WALKING);
             EXPECT_EQ(b.getPathReason(), PATH_MELEE_TARGET);
             EXPECT_EQ(b.getPathTargetId(), h->getSpriteId());
             EXPECT_TRUE(b.lostTargets().contains(h));
             // The walk ends beside the hero, but here arriving does not start an attack: there is
             // no blow and none queued. It takes the next event about him to begin the fight
             // again.
             s.w.after(5000);
             EXPECT_EQ(b.getState(), BRAIN_IDLE);
             EXPECT_TRUE(m->isAdjacentTo(h));
             EXPECT_FALSE(m->isMeleeAttacking());
             EXPECT_FALSE(m->getActionRequest().isQueued());
             b.onHeroMoved(h);  // its next event decides
             EXPECT_TRUE(b.isMeleeTarget(h));
         }},
        {"a hero 11 cells away is engaged",
         [](Scene& s) {
             Monster* m = s.beast(ORIGIN);
             Hero* h = s.hero(along(ORIGIN, 1, 0, 11));
             // Confirms that 11 steps along this axis are 11 cells by the monster's own measure,
             // the last distance at which it reacts.
             ASSERT_EQ(m->distanceTo(h), 11);
             AI_Monster& b = brainOf(m);
             b.onHeroMoved(h);
             EXPECT_EQ(b.getState(), BRAIN_WALKING);
             EXPECT_EQ(b.getPathReason(), PATH_SEEN_HERO);
             EXPECT_EQ(b.getPathTargetId(), h->getSpriteId());
             s.w.after(8000);
             EXPECT_TRUE(b.isMeleeTarget(h));  // the walk's end strikes
         }},
        {"a hero 12 cells away is not",
         [](Scene& s) {
             Monster* m = s.beast(ORIGIN);
             Hero* h = s.hero(along(ORIGIN, 1, 0, 12));
             // One cell beyond the limit. The event is a hero stopping, not moving, so this event
             // is held to the range as well.
             ASSERT_EQ(m->distanceTo(h), 12);
             brainOf(m).onHeroStopped(h);
             EXPECT_EQ(brainOf(m).getState(), BRAIN_IDLE);
             EXPECT_FALSE(m->isMoving());
         }},
        {"the melee target dies: an adjacent hero is attacked",
         [](Scene& s) {
             targetDies(
                 s, [](Scene& sc, Cell at) { return sc.hero(along(at, -1, 0, 1)); },
                 [](AI_Monster& b, Hero* next) { EXPECT_TRUE(b.isMeleeTarget(next)); });
         }},
        {"the melee target dies: else the first reachable enemy within 14 steps",
         [](Scene& s) {
             // Nine steps on the side away from the dead target: too far to strike at once, near
             // enough for a walk.
             targetDies(
                 s, [](Scene& sc, Cell at) { return sc.hero(along(at, -1, 0, 9)); },
                 [](AI_Monster& b, Hero* next) {
                     EXPECT_EQ(b.getState(), BRAIN_WALKING);
                     EXPECT_EQ(b.getPathReason(), PATH_TARGET_DIED);
                     EXPECT_EQ(b.getPathTargetId(), next->getSpriteId());
                 });
         }},
        {"the melee target dies: else it stays, even far from home",
         [](Scene& s) {
             // Fifteen steps, one more than the search covers. The brain does not turn back
             // either, although it stands 8 steps from home.
             targetDies(
                 s, [](Scene& sc, Cell at) { return sc.hero(along(at, -1, 0, 15)); },
                 [](AI_Monster& b, Hero*) {
                     EXPECT_EQ(b.getState(), BRAIN_IDLE);
                     EXPECT_EQ(b.getTargetId(), 0);
                     EXPECT_FALSE(b.getBody()->isMoving());
                     EXPECT_FALSE(b.getBody()->getActionRequest().isQueued());  // the blow is dropped
                     EXPECT_GT(b.distanceFromHome(), 5);
                 });
         }},
        {"a reason-17 walk that ends with nobody reachable goes home",
         [](Scene& s) {
             // Home is the starting cell, 12 steps from the hero. The walk carries the monster
             // more than 5 cells off, so it turns round, and the reason changes to PATH_IDLE for
             // the way back.
             unreachableAfterWalk(s, 12, [](AI_Monster& b) {
                 EXPECT_EQ(b.getPathReason(), PATH_IDLE);
                 EXPECT_LE(b.distanceFromHome(), 2);
             });
         }},
        {"a reason-17 walk that ends with nobody reachable stays within 5 cells of home",
         [](Scene& s) {
             // Starting 2 steps away, it cannot get far from home. It stays where the walk ended,
             // and the reason is still the one the walk began with.
             unreachableAfterWalk(s, 2, [](AI_Monster& b) {
                 EXPECT_EQ(b.getPathReason(), PATH_TARGET_DIED);
                 EXPECT_EQ(b.getState(), BRAIN_IDLE);
                 EXPECT_LE(b.distanceFromHome(), 5);
                 EXPECT_FALSE(b.getBody()->isMoving());
             });
         }},
        {"attackNearby tries the hero found last in mode 0 and the weakest in mode 1",
         [](Scene& s) {
             Monster* m = s.beast(ORIGIN);
             Hero* oldest = s.hero(along(ORIGIN, 1, 0, 4), 500);
             Hero* weakest = s.hero(along(ORIGIN, 0, 1, 5), 50);
             s.hero(along(ORIGIN, -1, 0, 6), 900);
             AI_Monster& b = brainOf(m);
             // The heroes stand 4, 5 and 6 steps away with 500, 50 and 900 body points. Mode 0
             // settles on the one added first, with 500; mode 1 goes by the points and takes the
             // 50.
             EXPECT_EQ(b.attackNearby(0, PATH_TARGET_DIED, false), 1);
             EXPECT_EQ(b.getPathTargetId(), oldest->getSpriteId());
             // The first call left the monster walking, so this one also shows that a new choice
             // replaces the walk in progress.
             EXPECT_EQ(b.attackNearby(1, PATH_TARGET_DIED, false), 1);
             EXPECT_EQ(b.getPathTargetId(), weakest->getSpriteId());
         }},
        {"moveAwayFrom without a cell far enough takes the farthest one seen",
         [](Scene& s) {
             // Five cells in a line: the hero on the first, the monster on the second. The last is
             // 4 steps from the hero, short of the 10 asked for, so it is the best there is.
             corridor(s.w, 5);
             Hero* h = s.hero(ORIGIN);
             Monster* m = s.beast(along(ORIGIN, 1, 0, 1));
             // The method takes a count and an array of entities to avoid, and here there is one.
             Entity* const from[1] = {h};
             EXPECT_EQ(brainOf(m).moveAwayFrom(1, from, 10, 5), 1);
             const Cell end = destinationOf(m), far = along(ORIGIN, 1, 0, 4);
             EXPECT_EQ(end.x, far.x);
             EXPECT_EQ(end.y, far.y);
         }},
        {"moveAwayFrom stays when no cell seen is farther than where it stands",
         [](Scene& s) {
             // The one free cell, beside the monster, is as near the hero as the monster is.
             const Cell at = along(ORIGIN, 1, 0, 1), beside = along(at, 0, 1, 1);
             openOnly(s.w, {ORIGIN, at, beside});
             Hero* h = s.hero(ORIGIN);
             Monster* m = s.beast(at);
             // Proves the setting before the decision is judged: the free cell is 1 from the hero,
             // just like the monster's own, so moving would gain nothing.
             ASSERT_EQ(distanceBetween(beside, ORIGIN), 1);
             Entity* const from[1] = {h};
             EXPECT_EQ(brainOf(m).moveAwayFrom(1, from, 10, 5), 0);
             EXPECT_FALSE(m->isMoving());
             EXPECT_EQ(brainOf(m).getState(), BRAIN_IDLE);
         }},
        {"keepDistance at the distance does nothing",
         [](Scene& s) { keepAt(s, 5, 0, [](Monster* m, Hero*) { EXPECT_FALSE(m->isMoving()); }); }},
        {"keepDistance nearer retreats to the distance",
         [](Scene& s) {
             keepAt(s, 2, 1, [](Monster* m, Hero* h) {
                 // From 2 cells away the destination must be at least 5 from the hero. It is the
                 // planned end that is measured, as no time has passed.
                 EXPECT_GE(distanceBetween(destinationOf(m), cellOf(h)), 5);
                 EXPECT_EQ(brainOf(m).getPathReason(), 5);
             });
         }},
        {"keepDistance farther stops the steps short of the entity",
         [](Scene& s) {
             keepAt(s, 12, 1, [](Monster* m, Hero* h) {
                 // The walk is cut short by a number of steps, while the check measures cells
                 // between two points. The two need not agree, so 4 to 8 is accepted around the
                 // wanted 5.
                 const int d = distanceBetween(destinationOf(m), cellOf(h));
                 EXPECT_GE(d, 4);
                 EXPECT_LE(d, 8);
                 EXPECT_EQ(brainOf(m).getPathTargetId(), h->getSpriteId());
             });
         }},
        {"stray treasure lies beyond 6 cells of home, a stray treasure cell beyond 3",
         [](Scene& s) {
             Monster* m = s.beast(ORIGIN);
             // One item lies 5 cells from home, the other 8. With a limit of 6 just the far one is
             // stray; with the limit of 3 used for cells the near one counts too, and it is the
             // one returned.
             const Cell nearCell = along(ORIGIN, 1, 0, 5), farCell = along(ORIGIN, -1, 0, 8);
             s.w.addTreasure(nearCell.x, nearCell.y);
             Treasure* far = s.w.addTreasure(farCell.x, farCell.y);
             AI_Monster& b = brainOf(m);
             EXPECT_EQ(b.findStrayTreasure(20), far);
             EXPECT_EQ(b.findStrayTreasure(7), nullptr);  // and at most that far from the monster
             int x = -1, y = -1;
             ASSERT_EQ(b.findStrayTreasureCell(20, x, y), 1);
             EXPECT_EQ(x, nearCell.x);
             EXPECT_EQ(y, nearCell.y);
             EXPECT_EQ(b.fetchStrayTreasure(20), 1);
             EXPECT_TRUE(b.isFetchingTreasure());
             // Time for the walk to end. Being near does not take the item: a second fetch call
             // from beside it does, and the monster then becomes its holder.
             s.w.after(5000);
             EXPECT_EQ(b.fetchTreasure(far), 1);  // next to it now: taken
             EXPECT_TRUE(m->isCarryingTreasure());
             EXPECT_EQ(far->getHolder(), m);
         }},
        {"a monster 40 cells from home walks home in legs, staying on its walk between them",
         [](Scene& s) {
             const Cell home{4, 30};
             Monster* m = s.beast(home);
             const Cell far{34, 30};
             // Puts the monster far away without a walk. Its home stays at the first cell, and 30
             // columns come to at least 40 cells by the region's measure.
             m->moveToCell(far.x, far.y);
             AI_Monster& b = brainOf(m);
             ASSERT_GE(b.distanceFromHome(), 40);
             const QEL_Pair goal(home.x, home.y);
             // A negative result shows that one path search cannot cover this distance, so the
             // return home has to be split. The next line clears whatever this attempt left on the
             // monster.
             ASSERT_LT(m->pathToNearest(1, &goal), 0);  // more than one search plans
             m->stopAndClearPath();
             EXPECT_EQ(b.returnHome(5), 1);
             int gx = -1, gy = -1;
             EXPECT_TRUE(b.walksInLegs(gx, gy));
             // The goal of the whole walk is a cell within 2 of home, not the end of the current
             // leg.
             EXPECT_LE(distanceBetween({gx, gy}, home), 2);
             // Looks every 250 units of time, at most 200 times, so a walk that never finishes
             // fails the test instead of hanging it. The state must not drop to idle in the gap
             // between two legs.
             for (int i = 0; i < 200 && b.walksInLegs(gx, gy); i++) {
                 s.w.after(250);
                 // Asks again because the walk may have ended during the wait, and then idle would
                 // be right.
                 if (b.walksInLegs(gx, gy)) EXPECT_EQ(b.getState(), BRAIN_WALKING);
             }
             // When no more legs are due the monster may still have steps to take, so time passes
             // before its place is checked.
             s.w.after(5000);
             EXPECT_LE(b.distanceFromHome(), 2);
             EXPECT_EQ(b.getState(), BRAIN_IDLE);
             EXPECT_FALSE(m->isMoving());
         }},
        {"a treasure 36 rows away is fetched in legs",
         [](Scene& s) {
             Monster* m = s.beast({20, 4});
             Treasure* item = s.w.addTreasure(20, 40);
             AI_Monster& b = brainOf(m);
             // Returns 0 because the item is not in hand yet, though the fetch has begun. The same
             // call gives 1 later, when the monster stands next to it.
             EXPECT_EQ(b.fetchTreasure(item), 0);
             EXPECT_TRUE(b.isFetchingTreasure());
             s.w.after(30000);
             EXPECT_TRUE(m->isAdjacentToCell(20, 40));
             EXPECT_EQ(b.fetchTreasure(item), 1);
             EXPECT_EQ(item->getHolder(), m);
         }},
        {"a long walk that a wall cuts ends at the wall and the monster is idle",
         [](Scene& s) {
             for (int y = 0; y < BrainWorld::HEIGHT; y++) s.w.wall(30, y);
             Monster* m = s.beast({4, 30});
             AI_Monster& b = brainOf(m);
             // The wall fills column 30 and cuts off the target at 50, yet the walk is accepted,
             // since the first leg from column 4 is possible.
             EXPECT_EQ(b.walkToCell(50, 30, PATH_IDLE), 1);
             s.w.after(60000);
             EXPECT_EQ(b.getState(), BRAIN_IDLE);
             EXPECT_FALSE(m->isMoving());
             // It has to end on the near side of the wall, but also past column 15, so giving up
             // at the start would not pass.
             EXPECT_LT(m->getLocation().getX(), 30);
             EXPECT_GT(m->getLocation().getX(), 15);
         }},
        {"a caster shoots within its spell's reach",
         [](Scene& s) {
             const int caster = 1, spell = 3;
             s.w.setMonster(caster, 4, 50);
             // The monster's row names spell 3 in column 11, and that spell's row holds the range,
             // 10. The heroes then stand at 11 and 9 steps, one on each side of it.
             s.w.setMonster(caster, 11, spell);
             s.w.server().dataTables.setCell(SPELL_TABLE, spell, 3, 10);  // its range
             Monster* m = s.w.addMonster(caster, ORIGIN.x, ORIGIN.y, Scene::baseBrain);
             Hero* beyond = s.hero(along(ORIGIN, 1, 0, 11));
             Hero* within = s.hero(along(ORIGIN, -1, 0, 9));
             AI_Monster& b = brainOf(m);
             // The refused hero is tried first. It returns 0 and must leave the brain free to
             // accept the next one.
             EXPECT_EQ(b.castIfInRange(beyond), 0);
             EXPECT_EQ(b.castIfInRange(within), 1);
             EXPECT_TRUE(b.isRangedTarget(within));
             EXPECT_TRUE(m->isMissileAttacking());
             EXPECT_EQ(m->getRangedTargetId(), within->getSpriteId());
         }},
        {"a dead entity handed to a decision is reported and the decision goes on",
         [](Scene& s) {
             DiagCapture diag;
             Monster* m = s.beast(ORIGIN);
             // Both heroes start with 0 body points, so they are dead without a death event having
             // been sent.
             Hero* corpse = s.hero(along(ORIGIN, 1, 0, 3), 0);
             Hero* beside = s.hero(along(ORIGIN, -1, 0, 1), 0);
             AI_Monster& b = brainOf(m);
             EXPECT_EQ(b.meleeIfAdjacent(beside), 0);
             // The dead hero is reported, but the walk toward him starts all the same. The count
             // of 1 covers both calls, so the refusal just above printed nothing or this one did
             // not repeat itself.
             EXPECT_EQ(b.engage(corpse, PATH_MELEE_ATTACKER), 1);
             EXPECT_EQ(b.getState(), BRAIN_WALKING);
             EXPECT_EQ(diag.count("ERROR: trying to attack a dead entity\n"), 1);
         }},
    };
    return cases;
}

TEST(Brain, BaseBrainDecisions) {
    for (const Case& c : baseCases()) {
        SCOPED_TRACE(c.name);
        // A new world for each case, since the cases change its tables, walls, clock and group.
        // The scene refers to the world and so comes after it.
        BrainWorld world;
        Scene scene(world);
        c.run(scene);
    }
}

TEST(Brain, EntitySetKeepsTheMostRecentFourAndReadsTheGoneAsAbsent) {
    BrainWorld w;
    std::vector<Hero*> h;
    for (int i = 0; i < 5; i++) h.push_back(w.addHero(10 + i, 10));
    // Turns hero numbers into sprite ids, so the expected order can be written as positions in h.
    auto ids = [&](std::initializer_list<int> which) {
        std::vector<int> v;
        for (int i : which) v.push_back(h[i]->getSpriteId());
        return v;
    };
    EntitySet set;
    for (int i = 0; i < 4; i++) set.pushFront(h[i]);
    // The set is full with 3, 2, 1, 0, so the fifth hero pushes out number 0 at the back.
    set.pushFront(h[4]);
    EXPECT_EQ(set.ids(), ids({4, 3, 2, 1}));
    // Already present, so it moves to the front and nothing drops out: 4, 3, 2, 1 becomes 2, 4, 3,
    // 1.
    set.pushFront(h[2]);
    EXPECT_EQ(set.ids(), ids({2, 4, 3, 1}));
    set.remove(h[4]);
    // Null is ignored and takes no place.
    set.pushFront(nullptr);
    EXPECT_EQ(set.ids(), ids({2, 3, 1}));
    EXPECT_FALSE(set.contains(h[0]));
    EXPECT_EQ(set.first(w.region.get()), h[2]);
    w.removeHero(h[2]);
    // The hero at the front has left the world. first() answers null for him and does not go on to
    // hero 3, who is still there, so null does not mean that the set is empty.
    EXPECT_EQ(set.first(w.region.get()), nullptr);
    EXPECT_EQ(EntitySet().first(w.region.get()), nullptr);
}

TEST(Brain, TypeTiers) {
    // The rows include the ends of the range: 109 has a tier, while 110 and -1 give 0. Types 86
    // and 87 show that neighbouring numbers may differ, here 7 and 3.
    const std::pair<int, int> rows[] = {{0, 6},  {1, 4},  {2, 2},   {3, 8},   {72, 4},
                                        {75, 4}, {84, 7}, {86, 7},  {87, 3},  {91, 5},
                                        {92, 6}, {93, 9}, {109, 9}, {110, 0}, {-1, 0}};
    for (auto [type, tier] : rows) EXPECT_EQ(AI_Monster::typeTier(type), tier) << type;
    // Tier 0 is left for numbers outside the range, so each real type must have a higher one.
    for (int type = 0; type <= 109; type++) EXPECT_GT(AI_Monster::typeTier(type), 0) << type;
}

TEST(Brain, WanderDrawsACellWithinFourThenWithinFive) {
    using Draws = std::vector<std::pair<int, int>>;
    // Keeps the bounds of each recorded draw and drops the rest, so a case can check both how many
    // draws were made and how wide they were.
    auto boundsOf = [](const ScriptedRandom& r) {
        Draws d;
        for (const ScriptedRandom::Call& c : r.calls()) d.emplace_back(c.a, c.b);
        return d;
    };
    {
        BrainWorld w;
        Scene s(w);
        Monster* m = s.beast(ORIGIN);
        // Forgets draws made while the world and the monster were set up, leaving those of wander
        // alone.
        w.random.clearCalls();
        // The scripted values are offsets from the monster's cell, x first: 20 + 2 and 30 + 3 give
        // (22, 33).
        w.random.push({2, 3});
        brainOf(m).wander();
        EXPECT_EQ(boundsOf(w.random), (Draws{{-4, 4}, {-4, 4}}));
        const Cell end = destinationOf(m);
        EXPECT_EQ(end.x, ORIGIN.x + 2);
        EXPECT_EQ(end.y, ORIGIN.y + 3);
        EXPECT_EQ(brainOf(m).getPathReason(), PATH_IDLE);

        // Walking, it draws nothing.
        w.random.clearCalls();
        brainOf(m).wander();
        EXPECT_TRUE(w.random.calls().empty());
    }
    {
        BrainWorld w;
        Scene s(w);
        Monster* m = s.beast(ORIGIN);
        // Blocks the cell that the first two values lead to. The second try draws from -5 to 5,
        // and its -1 and 1 give (19, 31).
        w.wall(ORIGIN.x + 2, ORIGIN.y + 3);
        w.random.clearCalls();
        w.random.push({2, 3, -1, 1});
        brainOf(m).wander();
        EXPECT_EQ(boundsOf(w.random), (Draws{{-4, 4}, {-4, 4}, {-5, 5}, {-5, 5}}));
        const Cell end = destinationOf(m);
        EXPECT_EQ(end.x, ORIGIN.x - 1);
        EXPECT_EQ(end.y, ORIGIN.y + 1);
    }
    {
        BrainWorld w;
        Scene s(w);
        Monster* m = s.beast(ORIGIN);
        Hero* h = s.hero(along(ORIGIN, 1, 0, 1));
        brainOf(m).onMeleeAttacked(h);
        // Cleared after the fight has begun, so the empty list shows that wander leaves a fighting
        // monster alone without drawing a number.
        w.random.clearCalls();
        brainOf(m).wander();
        EXPECT_TRUE(w.random.calls().empty());
        EXPECT_TRUE(brainOf(m).isMeleeTarget(h));
    }
}

}  // namespace
