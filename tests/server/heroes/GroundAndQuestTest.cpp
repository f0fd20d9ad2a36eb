// Items between the ground and their carriers, the guards that hear of it, and the quest
// dialogue from taking a quest to handing its item in.
#include <gtest/gtest.h>

#include <string>

#include "qel/foundation/Quest.h"
#include "server/ai/AI_Group.h"
#include "server/ai/AI_Monster.h"
#include "server/heroes/HeroQuests.h"
#include "server/heroes/Treasure.h"
#include "server/heroes/TreasureGround.h"
#include "server/world/Monster.h"
#include "tests/server/heroes/HeroFixture.h"

namespace {

// A guard's brain that counts what it hears.
class Watcher : public AI_Monster {
public:
    Watcher(Monster* body, AI_Group* group) : AI_Monster(body, group) {}
    // Reads the count through its pointer, so the caller must pass a valid one. The holder is kept
    // as a bare pointer and is only compared with the hero's address.
    void onTreasureTaken(Entity* holder, int* count) override {
        taken++;
        taker = holder;
        lastCount = *count;
    }
    void onTreasureEvent(int*) override { dropped++; }
    int taken = 0, dropped = 0, lastCount = 0;
    Entity* taker = nullptr;
};

class Guard : public Monster {
public:
    // The brain gets the same group that the guard joins, so what the group hears can reach the
    // counters. The group is held by address and has to outlive the guard.
    Guard(Region* region, AI_Group& group) : Monster(Location(region, 20, 20)) {
        bodyPoints_ = 5;
        brain = new Watcher(this, &group);
        setBrain(brain);
        group.addMember(this);
    }
    // Keeps the Watcher under its own type, so that a test can read the counters after setBrain
    // has been given the object.
    Watcher* brain;
};

// Drains what the player was sent: the buffer is emptied, so each call sees only the messages
// since the last one. Building from iterators keeps zero bytes inside the payload from cutting the
// text short.
std::string payloads(HeroPlayer& p) {
    auto bytes = p.sent.allPayloads();
    p.sent.clear();
    return std::string(bytes.begin(), bytes.end());
}

// Without a region the pile lies nowhere and can go straight into a backpack slot; with one it
// starts on the ground at the given cell.
Gold* pile(int amount, TreasureRegion* region = nullptr, int cell = 0) {
    auto* g = new Gold(0, region, cell);
    g->setAmount(amount);
    return g;
}

using Ground = HeroFixture;

// The slot stops at 15000: of the 300 found, 100 top up the 14900 and 200 remain.
TEST_F(Ground, GoldFillsThePileAndTheRestStaysAPileOfItsOwn) {
    HeroPlayer& p = addPlayer(5, 5);
    Hero& h = *p.hero;
    ASSERT_TRUE(h.placeBackpackItem(pile(14900), 0));
    Gold* found = pile(300, region.get(), 7 + 7 * WIDTH);
    pickUpTreasure(found, &h);
    EXPECT_EQ(h.getInventoryItem(0)->getAmount(), 15000);
    // Compares pointers: the leftover is the very object that lay on the ground, moved to the next
    // slot with its amount reduced.
    EXPECT_EQ(h.getInventoryItem(1), found);
    EXPECT_EQ(found->getAmount(), 200);
    EXPECT_TRUE(found->notInRegion());
}

TEST_F(Ground, GuardsHearOfATakeOnceAndOfADropInTheirRegionOnly) {
    HeroPlayer& p = addPlayer(5, 5);
    Hero& h = *p.hero;
    // Declared before the guard, so it is destroyed after it, while the guard's brain still refers
    // to it.
    AI_Group group(region.get());
    Guard guard(region.get(), group);
    // Links both ways, item to group and group to item, and hands the item back for use in the
    // same expression. A later call makes another item the group's guarded treasure.
    auto guardItem = [&](Treasure* item) {
        item->setGuardGroup(&group);
        group.setGuardedTreasure(item);
        return item;
    };
    Treasure* helm = guardItem(new Helm(0, region.get(), 3));
    pickUpTreasure(helm, &h);
    EXPECT_EQ(guard.brain->taken, 1);
    EXPECT_EQ(guard.brain->taker, &h);
    EXPECT_EQ(h.getEquipment(EQUIP_HELM), helm);

    // Gold merged whole: told once, with the hero, before the pile is gone.
    ASSERT_TRUE(h.placeBackpackItem(pile(100), 0));
    guardItem(pile(50, region.get(), 4));
    // The pile is reached through the group because no local names it; once merged, it must not be
    // used again. The group's own pointer is expected to be null afterwards.
    pickUpTreasure(group.getGuardedTreasure(), &h);
    EXPECT_EQ(guard.brain->taken, 2);
    EXPECT_EQ(guard.brain->taker, &h);
    EXPECT_EQ(group.getGuardedTreasure(), nullptr);
    EXPECT_EQ(h.getInventoryItem(0)->getAmount(), 150);

    // A monster's take tells nobody.
    Monster monster(Location(region.get(), 8, 8));
    Treasure* ring = guardItem(new Ring(0, region.get(), 9));
    giveTreasureTo(ring, &monster);
    EXPECT_EQ(guard.brain->taken, 2);
    EXPECT_TRUE(ring->notInRegion());

    // The ring had become the group's treasure, so the helm, still worn by the hero, is linked
    // again before it is dropped.
    guardItem(helm);
    ShapeMap otherMap{WIDTH * HEIGHT, WIDTH, 3};
    Region other(&otherMap, "Other");
    dropTreasureAt(helm, &h, &other, 10, false);
    EXPECT_EQ(guard.brain->dropped, 0);
    EXPECT_EQ(h.getEquipment(EQUIP_HELM), nullptr);
    // Values no cell can give, so an untouched output shows. Cell 10 lies in the first row, hence
    // x is 10; once the hero holds the helm, the call returns false and leaves x at -5.
    int x = -5, y = -5;
    EXPECT_TRUE(treasureXY(helm, x, y));
    EXPECT_EQ(x, 10);
    h.takeTreasure(helm);
    x = y = -5;
    EXPECT_FALSE(treasureXY(helm, x, y));
    EXPECT_EQ(x, -5);
    dropTreasureAt(helm, &h, region.get(), 11, true);
    EXPECT_EQ(guard.brain->dropped, 1);
    delete helm;  // before their guards go
    delete ring;
}

TEST_F(Ground, ASpellGemIsTakenEvenWithAFullBackpack) {
    HeroPlayer& p = addPlayer(5, 5);
    Hero& h = *p.hero;
    for (int s = 0; s < BACKPACK_SLOTS; s++) ASSERT_TRUE(h.placeBackpackItem(new Helm(0, nullptr, 0), s));
    // Throws away everything sent so far, so the text found below can only come from the pickup.
    payloads(p);
    Treasure* gem = new Gem(0, region.get(), 12, T_GEM, 7);
    pickUpTreasure(gem, &h);
    EXPECT_NE(payloads(p).find("You can't carry anymore treasure."), std::string::npos);
    // The take operation decides where it ends: with a full backpack, beside the hero.
    EXPECT_TRUE(gem->getHolder() || (gem->getRegion() == region.get() && gem->getCell() != 12));
}

// Quest 0 asks for the Amulet with no prerequisite; quest 1 asks for the Crown and needs the
// Amulet found first. That chain lets the tests reach both refusals.
class Quests : public HeroFixture {
protected:
    Quests() {
        world.writeFile("table/quests.txt",
                        "QUEST#0\nITEM_NAME Amulet\nREQ_ITEM_NAME None\nTAKER_NAME Sage\nLVL_REWARD 1\n"
                        "REWARD 500\nSTART_TEXT\nGo.\nEND_TEXT\nSUCCESS_START_TEXT\nWell done.\n"
                        "SUCCESS_END_TEXT\n"
                        "QUEST#1\nITEM_NAME Crown\nREQ_ITEM_NAME Amulet\nTAKER_NAME King\nREWARD 9\n"
                        "START_TEXT\nGo.\nEND_TEXT\nSUCCESS_START_TEXT\nYes.\nSUCCESS_END_TEXT\n");
        // Written with a slash and loaded with a backslash: both spellings have to reach the same
        // file, or the count of 2 checked below fails.
        loadSpecialQuests("table\\quests.txt");
    }
    // The quests are loaded through free functions, not held by the fixture, so they are cleared
    // here to keep them out of the next test.
    ~Quests() override { clearSpecialQuests(); }
};

TEST_F(Quests, TakingAQuestChecksWhatTheHeroHasFound) {
    ASSERT_EQ(specialQuestCount(), 2);
    HeroPlayer& p = addPlayer(5, 5);
    Hero& h = *p.hero;
    assignQuest(h, 1, 0);
    EXPECT_FALSE(hasQuest(h));
    EXPECT_NE(payloads(p).find("You need to find the "), std::string::npos);
    assignQuest(h, 0, 0);
    EXPECT_EQ(h.getCurrentQuest(), getSpecialQuest(0));
    assignQuest(h, 1, 0);  // still on the first: only repeated
    EXPECT_EQ(h.getCurrentQuest(), getSpecialQuest(0));
    EXPECT_NE(payloads(p).find("Amulet and present it to "), std::string::npos);
    // A hero with a quest only hears it repeated, so it is cleared before the next refusal can be
    // tested.
    clearQuest(h);
    // One entry serves two checks: it closes quest 0, whose item is now found, and opens quest 1,
    // which requires it.
    h.foundQuestItems().push_back("Amulet");
    assignQuest(h, 0, 0);
    EXPECT_FALSE(hasQuest(h));
    EXPECT_NE(payloads(p).find("You have already found the "), std::string::npos);
    assignQuest(h, 1, 0);  // the prerequisite was found
    EXPECT_EQ(h.getCurrentQuest(), getSpecialQuest(1));
    // Only indices 0 and 1 exist. The hero still has quest 1 here, and the bad index leaves it
    // with none.
    assignQuest(h, 7, QUEST_REATTACH);
    EXPECT_FALSE(hasQuest(h));
}

TEST_F(Quests, HandingInWithALevelRewardRaisesTheLevelByOne) {
    HeroPlayer& p = addPlayer(5, 5);
    Hero& h = *p.hero;
    h.setLevel(4);
    h.setExperience(350);
    assignQuest(h, 0, QUEST_REATTACH);
    // The hero has neither the right taker nor the item, and the answer is about the taker: that
    // check comes before the one for the item.
    turnInQuest(h, "Nobody");
    EXPECT_NE(payloads(p).find("Sage is the one you need to see."), std::string::npos);
    turnInQuest(h, "Sage");
    EXPECT_NE(payloads(p).find("Come back when you have found the "), std::string::npos);
    EXPECT_EQ(h.countGold(), 0);

    // The name has to match the quest's ITEM_NAME, since that is what the hand-in looks for.
    auto* amulet = Treasure::createQuestItem(1, nullptr, 0, "Amulet", 5);
    ASSERT_TRUE(h.placeBackpackItem(amulet, 3));
    EXPECT_TRUE(carriesQuestItem(h));
    turnInQuest(h, "Sage");
    EXPECT_EQ(h.getLevel(), 5);
    // Experience is set from the new level's threshold, one point above it, whatever the 350 held
    // before.
    EXPECT_EQ(h.getExperience(), h.experienceForLevel(5) + 1);
    EXPECT_EQ(h.getNextLevel(), h.experienceForLevel(6));
    EXPECT_EQ(h.getLevelsUp(), 1);
    EXPECT_EQ(h.countGold(), 500);
    EXPECT_EQ(h.getInventoryItem(3), nullptr);
    EXPECT_FALSE(hasQuest(h));
    EXPECT_NE(payloads(p).find("Well done."), std::string::npos);
}

TEST_F(Quests, NoQuestItemGoesToARegionWithoutAQuestItemCell) {
    HeroPlayer& p = addPlayer(5, 5);
    assignQuest(*p.hero, 0, QUEST_REATTACH);
    // The precondition of the test: a negative cell means the region has no place for a quest
    // item.
    ASSERT_LT(region->getQuestItemCell(), 0);
    placeQuestItem(*p.hero, region.get());
    EXPECT_FALSE(region->hasQuestItem("Amulet"));
    // Counts treasure of every kind, so an item put down under another name would show as well.
    EXPECT_EQ(region->treasureCount(), 0);
}

}  // namespace
