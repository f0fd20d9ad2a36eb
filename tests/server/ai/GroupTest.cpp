// A monster group relays what happens to one member: attacks once per attacker and kind, the
// leader last; kills, help calls, removals and the guarded treasure; and who attacked it, kept
// so that an attacker that is gone reads as none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log/Diag.h"
#include "platform/log/DiagGate.h"
#include "server/ai/AI_Group.h"
#include "server/ai/AI_Monster.h"
#include "tests/support/BrainWorld.h"
#include "tests/support/DiagCapture.h"

namespace {

// A base brain that also writes what the group tells it into the diagnostics, so that its lines
// and the group's own come out in one order.
class Recorder : public AI_Monster {
public:
    Recorder(Monster* body, AI_Group* group, std::string name)
        : AI_Monster(body, group), name_(std::move(name)) {}
    void onGroupMemberAttacked(Entity*, PtrList* enemies, int* count) override {
        nearbyEnemies = enemies->getCount();
        note("melee", *count);
    }
    void onGroupMemberTargeted(Entity*, PtrList*, int* count) override { note("missile", *count); }
    void onGroupMemberSpellCastAt(Entity*, PtrList*, int* count) override { note("spell", *count); }
    void onGroupMemberKilled(Monster* victim) override {
        note("killed");
        AI_Monster::onGroupMemberKilled(victim);
    }
    void onHelpCall(Entity*, Monster*) override { note("help"); }
    void onGroupMemberRemoved(Monster*) override { note("removed"); }
    void onTreasureTaken(Entity*, int* count) override { note("taken", *count); }
    void onTreasureEvent(int* count) override { note("dropped", *count); }

private:
    void note(const char* what, int count = -1) {
        if (count < 0)
            diagOut("%s %s\n", name_.c_str(), what);
        else
            diagOut("%s %s %d\n", name_.c_str(), what, count);
    }
    std::string name_;

public:
    int nearbyEnemies = -1;  // in the last melee relay
};

using Lines = std::vector<std::string>;
const char* const MELEE_LINE = "NOTIFYING GROUP LEADER OF ATTACK ON GROUP...\n";
const char* const MISSILE_LINE = "NOTIFYING GROUP LEADER OF MISSILE ATTACK ON GROUP...\n";

// Four members joining as a, b, L, c; L (the highest type of one figure) leads.
class Group : public ::testing::Test {
protected:
    Group() {
        for (int t = 0; t < 4; t++) w.setMonster(t, 4, 50);
    }
    void join(int bType = 1, int cType = 2) {
        a = add(0, 10, 10, "a");
        b = add(bType, 12, 10, "b");
        L = add(3, 14, 10, "L");
        c = add(cType, 16, 10, "c");
        ASSERT_EQ(w.group.getLeader(), L);
        diag.clear();
    }
    Monster* add(int type, int x, int y, const char* name) {
        return w.addMonster(type, x, y, [name](Monster* m, AI_Group* g) { return new Recorder(m, g, name); });
    }
    Lines take() {
        Lines l = diag.pieces();
        diag.clear();
        return l;
    }
    static AI_Monster& brain(Monster* m) { return *m->getBrain(); }
    static void kill(Monster* m) { m->takeDamage(m->getBodyPoints()); }

    BrainWorld w;
    DiagCapture diag;
    Monster *a = nullptr, *b = nullptr, *L = nullptr, *c = nullptr;
};

TEST_F(Group, AttacksAreRelayedOncePerAttackerAndKindWithTheLeaderLast) {
    join();
    Hero* h = w.addHero(10, 20);
    w.addHero(10, 50);  // more than 20 steps from the attacked member
    brain(a).onMeleeAttacked(h);
    EXPECT_EQ(take(), (Lines{"b melee 1\n", "c melee 2\n", MELEE_LINE, "L melee 3\n"}));
    EXPECT_EQ(static_cast<Recorder&>(brain(L)).nearbyEnemies, 1);  // the enemies near a
    brain(a).onMeleeAttacked(h);
    brain(b).onMeleeAttacked(h);
    EXPECT_TRUE(take().empty());

    // A shot by the same hero is news: it moves to the shooters.
    brain(b).onTargeted(h);
    EXPECT_EQ(take(), (Lines{"a missile 1\n", "c missile 2\n", MISSILE_LINE, "L missile 3\n"}));
    EXPECT_TRUE(w.group.isMissileAttacker(h));
    EXPECT_FALSE(w.group.meleeAttackers().contains(h));
    EXPECT_EQ(w.group.lastMissileAttacker(), h);

    // The leader attacked: the three others, and no line.
    Hero* h2 = w.addHero(14, 20);
    brain(L).onMeleeAttacked(h2);
    EXPECT_EQ(take(), (Lines{"a melee 1\n", "b melee 2\n", "c melee 3\n"}));
    Hero* h3 = w.addHero(16, 20);
    brain(c).onSpellCastAt(h3);
    EXPECT_EQ(take(), (Lines{"a spell 1\n", "b spell 2\n", "L spell 3\n"}));
    EXPECT_TRUE(w.group.isSpellCaster(h3));

    // A dead member is passed and counted, but hears nothing.
    kill(b);
    Hero* h4 = w.addHero(18, 20);
    w.group.memberAttacked(a, h4);
    EXPECT_EQ(take(), (Lines{"c melee 2\n", MELEE_LINE, "L melee 3\n"}));
}

TEST_F(Group, AFifthAttackerPushesOutTheOldestWhichIsAnnouncedAgain) {
    join();
    std::vector<Hero*> h;
    for (int i = 0; i < 5; i++) h.push_back(w.addHero(10 + 2 * i, 30));
    for (Hero* hero : h) w.group.memberAttacked(a, hero);
    EXPECT_EQ(diag.count(MELEE_LINE), 5);
    EXPECT_FALSE(w.group.isKnownEnemy(h[0]));
    take();
    w.group.memberAttacked(a, h[3]);  // still known
    EXPECT_TRUE(take().empty());
    w.group.memberAttacked(a, h[0]);
    EXPECT_EQ(take(), (Lines{"b melee 1\n", "c melee 2\n", MELEE_LINE, "L melee 3\n"}));
    EXPECT_EQ(w.group.lastMeleeAttacker(), h[0]);
}

TEST_F(Group, AKillMarksTheKillerWhomIdleMembersGoFor) {
    join();
    Hero* killer = w.addHero(13, 16);
    kill(a);
    w.group.memberKilled(killer, a);
    EXPECT_EQ(w.group.getGroupTarget(), killer->getSpriteId());
    EXPECT_EQ(take(), (Lines{"b killed\n", "L killed\n", "c killed\n"}));
    for (Monster* m : {b, L, c}) {
        EXPECT_EQ(brain(m).getPathReason(), PATH_GROUP_KILLER);
        EXPECT_EQ(brain(m).getPathTargetId(), killer->getSpriteId());
    }
    // A help call reaches every living member but the caller.
    w.group.callForHelp(killer, L);
    EXPECT_EQ(take(), (Lines{"b help\n", "c help\n"}));
}

TEST_F(Group, WhenTheLeaderGoesTheStrongestLeadsAndTiesKeepTheEarlier) {
    join(2, 2);
    w.removeMonster(L);
    EXPECT_EQ(take(), (Lines{"a removed\n", "b removed\n", "c removed\n"}));
    EXPECT_EQ(w.group.getLeader(), b);
    EXPECT_TRUE(brain(b).isLeader());
    EXPECT_FALSE(brain(c).isLeader());
}

TEST_F(Group, TheGuardedTreasureTakenTellsTheLeaderLastDroppedFirstAndADeadLeaderIsNotCounted) {
    Treasure* item = w.addTreasure(5, 5);
    w.guard(item);
    join();
    EXPECT_EQ(brain(a).getGuardTarget(), item);
    Hero* thief = w.addHero(6, 6);
    w.group.treasureTaken(item, thief);
    EXPECT_EQ(take(), (Lines{"a taken 1\n", "b taken 2\n", "c taken 3\n", "L taken 4\n"}));
    w.group.treasureDropped(item);
    EXPECT_EQ(take(), (Lines{"L dropped 1\n", "a dropped 2\n", "b dropped 3\n", "c dropped 4\n"}));
    kill(L);
    w.group.treasureDropped(item);
    EXPECT_EQ(take(), (Lines{"a dropped 1\n", "b dropped 2\n", "c dropped 3\n"}));
}

// A player switching between blows and shots is news every time; the log still takes only a
// few of its lines a second.
TEST_F(Group, LeaderNoticesAPlayerCausesAreRateGated) {
    join();
    Hero* h = w.addHero(10, 20);
    for (int i = 0; i < 30; i++) {
        w.group.memberAttacked(a, h);
        w.group.memberTargeted(a, h);
    }
    EXPECT_EQ(diag.count("L melee 3\n") + diag.count("L missile 3\n"), 60);
    EXPECT_LE(diag.count("NOTIFYING GROUP LEADER OF"), DiagGate::LINES_PER_WINDOW);
}

// The sanitizer build sees any read of the hero after it went.
TEST_F(Group, AShooterThatLoggedOutAndWasDeletedReadsAsNone) {
    join();
    Hero* h = w.addHero(12, 14);
    const int id = h->getSpriteId();
    brain(b).onTargeted(h);
    ASSERT_EQ(w.group.lastMissileAttacker(), h);
    w.removeHero(h);
    EXPECT_EQ(w.group.lastMissileAttacker(), nullptr);
    EXPECT_EQ(brain(b).missileAttackers().first(w.region.get()), nullptr);
    EXPECT_EQ(w.group.missileAttackers().firstId(), id);  // kept, but absent
}

}  // namespace
