// The seam between the world and the monster brains: brains made for monsters and owned by
// them, and the group's leader, relays and treasure events.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "server/ai/AI_Group.h"
#include "server/ai/AI_Kobold.h"
#include "server/ai/AI_Monster.h"
#include "server/heroes/Treasure.h"
#include "server/world/Monster.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"

namespace {

// A brain that writes down what it hears.
class Listener : public AI_Monster {
public:
    // The log is kept by reference and shared by the listeners, so one vector shows the order in
    // which they were told. It must outlive each of them.
    Listener(Monster* body, AI_Group* group, std::vector<std::string>& log, const char* name)
        : AI_Monster(body, group), log_(log), name_(name) {}
    // Writes to the log even while being destroyed, which is the reason the log must still exist
    // when the monsters go.
    ~Listener() override { log_.push_back(name_ + " gone"); }
    void onGroupMemberRemoved(Monster* member) override { note("removed", member); }
    void onGroupMemberKilled(Monster* victim) override { note("killed", victim); }
    // Reads the count and leaves it alone. The numbers in the log are therefore those the group
    // counted, not something the listeners added up.
    void onTreasureEvent(int* count) override {
        log_.push_back(name_ + " treasure " + std::to_string(*count));
    }

private:
    // Writes the listener first, then the event, then the id of the monster it is about, as in "b
    // removed 17".
    void note(const char* what, Monster* m) {
        log_.push_back(name_ + " " + what + " " + std::to_string(m->getSpriteId()));
    }
    std::vector<std::string>& log_;
    std::string name_;
};

class Mortal : public Monster {
public:
    explicit Mortal(const Location& at) : Monster(at) { bodyPoints_ = 5; }
    // Sets the points to zero and tells nobody. The tests choose when the group hears of it,
    // separately from the monster being dead.
    void kill() { bodyPoints_ = 0; }
};

// Three living monsters in a row, at (1, 2), (2, 2) and (3, 2), added in the order a, b, c. The
// group keeps that order, so a leads at first.
struct Pack {
    Pack() : map(100, 10, 3), region(&map, "Den"), group(&region) {
        for (int i = 0; i < 3; i++) {
            members.push_back(std::make_unique<Mortal>(Location(&region, i + 1, 2)));
            // The monster takes over the new listener, and needs it before it joins the group,
            // whose events go to the members' brains.
            members[i]->setBrain(new Listener(members[i].get(), &group, log, names[i]));
            group.addMember(members[i].get());
        }
    }
    int id(int i) const { return members[i]->getSpriteId(); }
    // Hands over the lines so far and leaves the log empty, because moving from a vector into the
    // returned one takes its contents. Each call therefore shows just the events since the last.
    std::vector<std::string> take() { return std::move(log); }

    const char* names[3] = {"a", "b", "c"};
    ShapeMap map;
    Region region;
    AI_Group group;
    std::vector<std::string> log;
    // Declared last and so destroyed first: the dying listeners still write to the log, and the
    // monsters still stand in the region.
    std::vector<std::unique_ptr<Mortal>> members;
};

TEST(BrainSeam, TheFactoryGivesABrainThatKeepsItsHome) {
    ShapeMap map(100, 10, 3);
    Region region(&map, "Den");
    AI_Group group(&region);
    // On the heap, so that the test can delete it and then ask the region about its cell.
    auto* m = new Monster(Location(&region, 4, 5));
    AI_Monster* brain = createBrain(m, 7, &group);
    ASSERT_NE(brain, nullptr);
    EXPECT_NE(dynamic_cast<AI_Kobold*>(brain), nullptr);
    m->setBrain(brain);
    EXPECT_EQ(brain->getBody(), m);
    EXPECT_EQ(brain->getGroup(), &group);
    // Home is where the monster stood when its brain was made.
    EXPECT_EQ(brain->getHome(), Location(&region, 4, 5));
    EXPECT_EQ(brain->getGuardTarget(), nullptr);
    brain->onSpawned();  // no treasure about: nothing
    brain->wander();
    m->setBrain(createBrain(m, 200, &group));  // the old brain goes with the replacement
    EXPECT_NE(m->getBrain(), nullptr);
    EXPECT_EQ(m->getIgnoredEntity(), -1);
    delete m;  // and the brain with the monster (the sanitizer build would see a leak)
    // The destructor also has to take the monster off its cell; 0 means nobody is there.
    EXPECT_EQ(region.occupantAt(4, 5), 0);
}

TEST(BrainSeam, LeaderAndRemovalsAreTold) {
    Pack p;
    EXPECT_EQ(p.group.memberCount(), 3);
    EXPECT_EQ(p.group.getLeader(), p.members[0].get());
    EXPECT_EQ(p.group.getRegion(), &p.region);

    // The remaining members are told and the one leaving is not. Leadership passes to the next in
    // order, b.
    p.group.removeMember(p.members[0].get());
    EXPECT_EQ(p.take(), (std::vector<std::string>{"b removed " + std::to_string(p.id(0)),
                                                  "c removed " + std::to_string(p.id(0))}));
    EXPECT_EQ(p.group.getLeader(), p.members[1].get());
    p.group.removeMember(p.members[0].get());  // not a member any more: nothing
    p.group.removeMember(nullptr);
    EXPECT_TRUE(p.take().empty());
    p.group.removeMember(p.members[2].get());
    p.group.removeMember(p.members[1].get());
    EXPECT_EQ(p.group.getLeader(), nullptr);
    EXPECT_EQ(p.group.memberCount(), 0);
}

TEST(BrainSeam, AKillIsToldToTheLivingAndMarksTheKiller) {
    Pack p;
    // Declared after the pack, so it is gone before the region it stands in.
    Mortal killer(Location(&p.region, 8, 8));
    p.members[1]->kill();
    p.members[2]->kill();
    EXPECT_EQ(p.group.getGroupTarget(), 0);
    // Both b and c are dead when c's death is announced, so a is the one listener left. The
    // group's target goes from 0, none, to the killer's id.
    p.group.memberKilled(&killer, p.members[2].get());
    EXPECT_EQ(p.group.getGroupTarget(), killer.getSpriteId());
    EXPECT_EQ(p.take(), (std::vector<std::string>{"a killed " + std::to_string(p.id(2))}));
}

TEST(BrainSeam, ADroppedGuardedTreasureIsToldLeaderFirstWithARunningCount) {
    Pack p;
    Gold guarded(1, nullptr, 0), other(1, nullptr, 0);
    p.group.treasureDropped(&guarded);  // nothing guarded yet
    p.group.setGuardedTreasure(&guarded);
    p.group.treasureDropped(&other);
    EXPECT_TRUE(p.take().empty());

    // Removing and adding a again puts it at the end, so leader and order now differ from the
    // order of creation.
    p.group.removeMember(p.members[0].get());
    p.group.addMember(p.members[0].get());  // leader b; members b, c, a
    // Throws away the lines that the removal wrote, which would otherwise stand before the
    // treasure events.
    p.take();
    p.members[2]->kill();
    p.group.treasureDropped(&guarded);
    // The dead member still counts, but hears nothing.
    EXPECT_EQ(p.take(), (std::vector<std::string>{"b treasure 1", "a treasure 3"}));
}

}  // namespace
