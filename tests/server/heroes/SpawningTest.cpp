// Monster sources on the fake clock: waves, their groups and guarded items, the respawn checks;
// and the queries the brains ask of a monster.
#include <gtest/gtest.h>

#include <set>

#include "qel/foundation/MsgTypes.h"
#include "server/ai/AI_Group.h"
#include "server/heroes/items/Treasure.h"
#include "server/world/MonsterSource.h"
#include "tests/server/heroes/CombatFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ScriptedRandom.h"

namespace {

// Puts a monster source at (20, 20) and follows it through its checks. addSource only queues the
// first check, after(0) runs it, and later ones come every two minutes, which is 120000 ms. A
// check spawns a wave when none of the last one lives; its monsters share the source's group,
// whose leader and guarded item the tests read back. Many tests then delete things in differing
// orders, because source, group, brains and item point at each other and each must be forgotten
// when it goes. The default type has one entry: three rats of kind 0.
class Spawning : public CombatFixture {
protected:
    static constexpr int SX = 20, SY = 20;

    Spawning() {
        // Every type row gets body points, so tests may spawn types beyond the first few without
        // setting them up.
        for (int t = 0; t < TYPE_ROWS; t++) setMonster(t, 4, 50);  // body points
        sourceType.setRespawnMinutes(2);
        sourceType.setEntry(0, 0, type(3, "rat"), 3);
    }
    MonsterSource& addSource() {
        return *region->addMonsterSource(&sourceType, Location(region.get(), SX, SY));
    }
    // Returns a copy of the region's list, so the caller can delete monsters while walking the
    // result.
    std::vector<Monster*> monsters() const {
        std::vector<Monster*> out;
        PtrListItem* c = nullptr;
        for (Monster* m = region->firstMonster(c); m; m = region->nextMonster(c)) out.push_back(m);
        return out;
    }
    // Deleting a monster also takes it off the region's list, the source's live count and the
    // group, as the tests check.
    void killWave() {
        for (Monster* m : monsters()) delete m;
    }

    MonsterSourceType sourceType;
};

TEST_F(Spawning, FirstCheckSpawnsAWaveOnFreeCellsWithOneDrop) {
    MonsterSource& source = addSource();
    EXPECT_TRUE(monsters().empty());
    // Zero time passes, but the check that was already due gets its turn.
    after(0);
    const auto wave = monsters();
    ASSERT_EQ(wave.size(), 3u);
    // A set drops duplicates, so its size of 3 proves that no two monsters share a cell.
    std::set<std::pair<int, int>> cells;
    for (Monster* m : wave) {
        cells.insert({m->getLocation().getX(), m->getLocation().getY()});
        EXPECT_LE(Region::distance(SX, SY, m->getLocation().getX(), m->getLocation().getY()), 3);
        EXPECT_EQ(m->getSource(), &source);
        ASSERT_NE(m->getBrain(), nullptr);
        EXPECT_EQ(m->getBrain()->getGroup(), source.getGroup());
    }
    EXPECT_EQ(cells.size(), 3u);
    EXPECT_EQ(source.liveCount(0), 3);
    EXPECT_EQ(source.getGroup()->memberCount(), 3);
    EXPECT_EQ(region->treasureCount(), 1);  // the kind-0 drop

    // The next check comes one period later; while one lives there is no wave.
    delete wave[0];
    EXPECT_EQ(source.liveCount(0), 2);
    EXPECT_EQ(source.getGroup()->memberCount(), 2);
    // Collects the survivors afresh, so wave[0], already deleted, is not touched again.
    killWave();
    EXPECT_EQ(source.liveCount(0), 0);
    // The period runs from the check at 0 ms, not from the deaths. An empty source still waits
    // until 120000 ms.
    after(119999);
    EXPECT_TRUE(monsters().empty());
    after(1);
    EXPECT_EQ(monsters().size(), 3u);
}

TEST_F(Spawning, AKindOneWaveDropsNothingAndSilentTypesNeverSpawn) {
    // Clears the rats of kind 0, so the wave is made of kind 1 alone and the missing drop can be
    // put down to the kind.
    sourceType.setEntry(0, 0, nullptr, 0);
    sourceType.setEntry(0, 1, type(5, "bat"), 2);
    MonsterSource& source = addSource();
    after(0);
    EXPECT_EQ(source.liveCount(1), 2);
    EXPECT_EQ(region->treasureCount(), 0);

    MonsterSourceType never;  // respawn 1000: never
    never.setEntry(0, 0, type(3), 2);
    MonsterSource* silent = region->addMonsterSource(&never, Location(region.get(), 5, 30));
    // The request is not queued at all, so there is nothing to wait for on the clock.
    EXPECT_FALSE(silent->respawnRequest().isQueued());
}

TEST_F(Spawning, RandomLevelDrawsAnEntryAtEveryCheck) {
    sourceType.setLevel(MonsterSourceType::RANDOM_LEVEL);
    // One monster here against three in entry 0, so the size of the wave shows which entry was
    // used.
    sourceType.setEntry(7, 0, type(3), 1);
    MonsterSource& source = addSource();
    ScriptedRandom random;
    random.push(7);
    after(0);
    EXPECT_EQ(source.getCurrentEntry(), 7);
    EXPECT_EQ(monsters().size(), 1u);
    // The wave lives: no new one, but an entry is still drawn.
    random.push(12);
    after(120000);
    // The current entry therefore tells what was drawn last, not what the living monsters came
    // from.
    EXPECT_EQ(source.getCurrentEntry(), 12);
    EXPECT_EQ(monsters().size(), 1u);
}

TEST_F(Spawning, TheGroupGuardsTheItemNearTheSourceAndLeadsByRank) {
    // Graphic 134 for types 0..3: type 3 outranks type 0.
    Treasure* ring = Treasure::createOfType(1, region.get(), region->cellIndex(SX + 2, SY - 4), 0, T_RING, 0);
    sourceType.setEntry(0, 0, type(0, "small rat"), 1);
    sourceType.setEntry(0, 1, type(3, "rat king"), 1);
    MonsterSource& source = addSource();
    EXPECT_EQ(source.getGuardedTreasure(), ring);
    EXPECT_EQ(source.getGroup()->getGuardedTreasure(), ring);
    after(0);
    // Kinds 0 and 1 of one entry join the same group, which is what lets the two be ranked against
    // each other.
    ASSERT_EQ(source.getGroup()->memberCount(), 2);
    EXPECT_EQ(source.getGroup()->getLeader()->getMonsterType(), 3);
    EXPECT_EQ(ring->getGuardGroup(), source.getGroup());
    for (Monster* m : monsters()) EXPECT_EQ(m->getBrain()->getGuardTarget(), ring);

    // The item leaves: source, group and brains forget it; the wave may die afterwards.
    region->removeTreasure(ring);
    delete ring;
    EXPECT_EQ(source.getGuardedTreasure(), nullptr);
    EXPECT_EQ(source.getGroup()->getGuardedTreasure(), nullptr);
    for (Monster* m : monsters()) EXPECT_EQ(m->getBrain()->getGuardTarget(), nullptr);
    killWave();
}

TEST_F(Spawning, CleanUpWhileTheSourceGuardsALiveItemLeavesTheItemClean) {
    // Created without a region and added in a second step, unlike the ring above that was placed
    // on creation; the source finds it either way.
    Treasure* ring = Treasure::createOfType(1, nullptr, region->cellIndex(SX, SY + 1), 0, T_RING, 0);
    region->addTreasure(ring);
    MonsterSource& source = addSource();
    after(0);
    ASSERT_EQ(ring->getGuardGroup(), source.getGroup());
    // Monsters, then sources go; the item outlives them and must not point at either.
    killWave();
    // Off the region's list first, then deleted, so the list does not keep a pointer to a source
    // that is gone.
    region->removeMonsterSource(&source);
    delete &source;
    EXPECT_EQ(ring->getGuardGroup(), nullptr);
    region->removeTreasure(ring);
    delete ring;  // under ASan: tells no freed guard
}

TEST_F(Spawning, AGroupGoneFirstLeavesEveryItemNamingIt) {
    auto* group = new AI_Group(region.get());
    Treasure* a = Treasure::createOfType(1, nullptr, 0, 0, T_RING, 0);
    Treasure* b = Treasure::createOfType(1, nullptr, 0, 0, T_RING, 0);
    a->setGuardGroup(group);
    b->setGuardGroup(group);
    // The group guards b alone, yet a names it too. Clearing just the guarded item would leave a
    // with a pointer to a deleted group.
    group->setGuardedTreasure(b);
    delete group;
    EXPECT_EQ(a->getGuardGroup(), nullptr);
    EXPECT_EQ(b->getGuardGroup(), nullptr);
    delete a;
    delete b;
}

class Queries : public CombatFixture {};

TEST_F(Queries, PathToNearestCandidates) {
    Monster& m = spawn(3, 10, 10);
    QEL_Pair many[21];
    // Counts of 21 and of 0 are both turned down with -1, and the path stays empty.
    EXPECT_EQ(m.pathToNearest(21, many), -1);
    EXPECT_EQ(m.getPath().getCount(), 0);
    EXPECT_EQ(m.pathToNearest(0, many), -1);

    // Equal costs: the first.
    QEL_Pair tied[2] = {QEL_Pair(10, 14), QEL_Pair(10, 6)};
    // Both cells are four rows away. The result is the index in the array, so 0 means the first
    // candidate and not a failure.
    EXPECT_EQ(m.pathToNearest(2, tied), 0);
    // Candidate 0 is a wall: a candidate 35 columns from it lies outside the search window.
    region->cellAt(2, 10).setWalkable(false);
    // Neither can be reached: the first is the wall, the second lies outside the window. The
    // monster remembers this in its unreachable flag, which the next success resets.
    QEL_Pair far[2] = {QEL_Pair(2, 10), QEL_Pair(37, 10)};
    EXPECT_EQ(m.pathToNearest(2, far), -1);
    EXPECT_EQ(m.getUnreachable(), 1);
    // The same wall comes first, but (14, 10) is just 12 columns from it and is found, so the
    // answer is index 1.
    QEL_Pair close[2] = {QEL_Pair(2, 10), QEL_Pair(14, 10)};
    EXPECT_EQ(m.pathToNearest(2, close), 1);
    EXPECT_EQ(m.getUnreachable(), 0);
    EXPECT_EQ(m.moveTo(12, 12), 1);
    EXPECT_GT(m.getPath().getCount(), 0);
    delete &m;
}

TEST_F(Queries, LeaderRanks) {
    struct Case {
        int typeA, typeB;
        int bodyA, bodyB;
        bool aOutranksB;
    } cases[] = {
        {3, 0, 50, 50, true},     // same graphic 134: the higher type
        {0, 3, 50, 50, false},    //
        {90, 85, 50, 50, true},   // 122 (100) over 132 (95)
        {16, 20, 60, 50, true},   // both rank 0: body points
        {16, 20, 50, 50, false},  // equal: no
    };
    for (const Case& c : cases) {
        // Set before the spawn, so both monsters start with the body points of this case. When a
        // case repeats a type, the new row replaces the old one.
        setMonster(c.typeA, 4, c.bodyA);
        setMonster(c.typeB, 4, c.bodyB);
        Monster& a = spawn(c.typeA, 5, 5);
        Monster& b = spawn(c.typeB, 5, 9);
        EXPECT_EQ(a.outranks(b), c.aOutranksB) << c.typeA << " vs " << c.typeB;
        // Frees (5, 5) and (5, 9) for the next pair.
        delete &a;
        delete &b;
    }
}

TEST_F(Queries, HeroesNearKeepTheListOrderAndNearestTreasure) {
    HeroPlayer& far = addPlayer(20, 30);
    HeroPlayer& near = addPlayer(20, 22);
    Monster& m = spawn(3, 20, 20);
    Hero* out[4] = {};
    // The list is newest first: near, then far.
    EXPECT_EQ(m.heroesInRange(out, 50, 4), 2);
    EXPECT_EQ(out[0], near.hero.get());
    // With room for one, the search stops at the first hero in range: the one at (20, 22) is 8
    // rows from the point and well within 50, though the other stands right on it.
    EXPECT_EQ(m.heroesNear(out, 20, 30, 50, 1), 1);
    EXPECT_EQ(out[0], near.hero.get());  // the list's first, not the nearest to (20, 30)
    // Range 0 accepts a hero on the very cell, so the limit is inclusive.
    EXPECT_EQ(m.heroesNear(out, 20, 30, 0, 4), 1);
    EXPECT_EQ(out[0], far.hero.get());

    EXPECT_EQ(m.findNearestTreasure(10), nullptr);
    Treasure* a = Treasure::createOfType(1, region.get(), region->cellIndex(20, 26), 0, T_RING, 0);
    Treasure* b = Treasure::createOfType(1, region.get(), region->cellIndex(20, 24), 0, T_RING, 0);
    // The items lie 6 and 4 rows away, both within 10, and the nearer wins. With range 1 neither
    // counts and the answer is null, as it was with no items at all.
    EXPECT_EQ(m.findNearestTreasure(10), b);
    EXPECT_EQ(m.findNearestTreasure(1), nullptr);
    (void)a;
    delete &m;
}

}  // namespace
