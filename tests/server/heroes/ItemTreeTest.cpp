// The item classes: names and pictures by subtype, the process-wide picture counters, weapon
// damage, the one-time kind bonus, gems, and what an item tells its region, carrier and guards.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "server/ai/AI_Group.h"
#include "server/heroes/items/BodyItem.h"
#include "server/heroes/items/Gem.h"
#include "server/heroes/items/Gold.h"
#include "server/heroes/items/ItemFactory.h"
#include "server/heroes/items/ItemGraphics.h"
#include "server/heroes/items/Key.h"
#include "server/heroes/items/QuestItem.h"
#include "server/heroes/items/Weapon.h"
#include "server/world/Monster.h"
#include "tests/server/heroes/ItemFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ScriptedRandom.h"

namespace {

// Builds an item of treasure class 1 outside any region, with the subtype given instead of drawn.
// The caller owns it, so an item that is only looked at dies at the end of the expression.
std::unique_ptr<Treasure> make(int kind, int subtype) {
    return std::unique_ptr<Treasure>(buildItemOfKind(kind, 1, nullptr, 0, &subtype, true));
}

class ItemTreeTest : public ItemFixture {};

struct NameCase {
    int kind, subtype;
    const char* name;
    int graphic;
};

TEST_F(ItemTreeTest, EveryClassAndSubtypeGetsItsNameAndFirstPicture) {
    // A subtype outside its class's range falls back to a default that need not be subtype 0:
    // missile 7 becomes a Bow and armour 7 a ChainMail, while edged 11 and -1 become the Short
    // Sword. Kinds 16, 20 and -3 give Gold, and 15 gives a Cloak.
    const NameCase cases[] = {
        {0, 0, "Short Sword", 80},
        {0, 1, "Scimitar", 83},
        {0, 2, "Gladius", 86},
        {0, 3, "Sword", 81},
        {0, 4, "Long Sword", 82},
        {0, 5, "Bastard Sword", 81},
        {0, 6, "Rapier", 84},
        {0, 7, "Cutlass", 85},
        {0, 8, "Bastard Sword", 88},
        {0, 9, "Claymore", 87},
        {0, 10, "Dagger", 90},
        {0, 11, "Short Sword", 80},
        {0, -1, "Short Sword", 80},
        {1, 0, "Mace", 102},
        {1, 1, "MorningStar", 104},
        {1, 2, "Club", 99},
        {1, 3, "Hammer", 100},
        {1, 4, "Staff", 38},
        {1, 5, "Club", 99},
        {2, 0, "Horse Bow", 4},
        {2, 1, "Bow", 5},
        {2, 2, "Long Bow", 6},
        {2, 3, "Great Bow", 7},
        {2, 4, "Short Box", 8},
        {2, 5, "Cross Bow", 9},
        {2, 6, "Sling", 10},
        {2, 7, "Bow", 5},
        {3, 0, "Spear", 91},
        {3, 1, "Halberd", 94},
        {3, 2, "Pike", 93},
        {3, 3, "Halberd", 95},
        {3, 4, "BecDeCorbin", 97},
        {3, 5, "Glaive", 96},
        {3, 6, "BecDeCorbin", 98},
        {3, 70, "Spear", 91},
        {4, 0, "Hand Axe", 3},
        {4, 1, "Axe", 0},
        {4, 2, "Battle", 1},
        {4, 3, "Great Axe", 2},
        {4, 4, "Hand Axe", 3},
        {5, 0, "Cloak", 70},
        {5, 1, "ChainMail", 65},
        {5, 2, "ChainMail", 65},
        {5, 3, "ChainMail", 66},
        {5, 4, "Plate", 67},
        {5, 5, "FullPlate", 68},
        {5, 6, "PlateMail", 69},
        {5, 7, "ChainMail", 65},
        {6, 0, "Target Shield", 15},
        {6, 1, "Round Shield", 12},
        {6, 2, "Kite Shield", 13},
        {6, 3, "Full Shield", 14},
        {6, 9, "Target Shield", 15},
        {7, 0, "Belt", 53},
        {8, 0, "Boots", 57},
        {9, 0, "Helm", 43},
        {10, 0, "Ring", 16},
        {11, 0, "Necklace", 22},
        {14, 0, "Gold", 48},
        {15, 0, "Cloak", 70},
        {16, 0, "Gold", 48},
        {19, 0, "Key", 122},
        {20, 0, "Gold", 48},
        {-3, 0, "Gold", 48},
    };
    for (const NameCase& c : cases) {
        // The counters outlive the items. Without the reset a case would depend on the ones before
        // it: the MorningStar after the Mace would show 103 instead of its first picture, 104.
        resetItemGraphicCounters();
        auto item = make(c.kind, c.subtype);
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " subtype " + std::to_string(c.subtype));
        EXPECT_STREQ(item->getDisplayName().getText(), c.name);
        EXPECT_EQ(item->getGraphic(), c.graphic);
        EXPECT_STREQ(item->getName().getText(), "None");
        EXPECT_EQ(item->getReserved(), -1);
        EXPECT_EQ(item->getSellPercent(), -1);
    }
}

TEST_F(ItemTreeTest, CountersGiveTheirSequencesAcrossItems) {
    auto graphics = [](int kind, int subtype, int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) out.push_back(make(kind, subtype)->getGraphic());
        return out;
    };
    EXPECT_EQ(graphics(T_EDGED, 10, 3), (std::vector<int>{90, 89, 90}));
    // Mace and MorningStar share one flag: the dagger rows did not touch it.
    EXPECT_EQ(graphics(T_BLUNT, 0, 1), (std::vector<int>{102}));
    // A MorningStar made first would show 104; the Mace before it has flipped the shared flag, so
    // this one shows 103.
    EXPECT_EQ(graphics(T_BLUNT, 1, 1), (std::vector<int>{103}));
    // Seven rings run through the six pictures and start again at 16; the staffs below start again
    // after five and the cloaks after three.
    EXPECT_EQ(graphics(T_RING, 0, 7), (std::vector<int>{16, 17, 18, 19, 20, 21, 16}));
    EXPECT_EQ(graphics(T_BLUNT, 4, 6), (std::vector<int>{38, 39, 40, 41, 42, 38}));
    EXPECT_EQ(graphics(T_CLOAK, 0, 4), (std::vector<int>{70, 71, 72, 70}));
    for (int i = 0; i < 9; ++i) {
        auto key = make(T_KEY, 0);
        // A key takes its picture number as its subtype, even though 0 was asked for.
        EXPECT_EQ(key->getSubtype(), key->getGraphic());
        // Eight keys have gone before, so the ninth is back at the first picture.
        if (i == 8) {
            EXPECT_EQ(key->getGraphic(), 122);
        }
    }
}

TEST_F(ItemTreeTest, ArmourDrawsItsSubtypeOnlyForTreasureClassesOneToThree) {
    for (int tc : {0, 4}) {
        Armor a(tc, nullptr, 0);
        EXPECT_EQ(a.getSubtype(), 0);
        EXPECT_STREQ(a.getDisplayName().getText(), "Cloak");
        // Both armours show 70 with no reset between them: a cloak of the armour kind does not
        // step through 70, 71, 72 as items of kind T_CLOAK do.
        EXPECT_EQ(a.getGraphic(), 70);
    }
    ScriptedRandom r;
    r.push(ScriptedRandom::HIGH);  // the last weight of the first 5 (class 1) and of 7 (class 3)
    EXPECT_EQ(Armor(1, nullptr, 0).getSubtype(), 4);
    r.push(ScriptedRandom::HIGH);
    EXPECT_EQ(Armor(3, nullptr, 0).getSubtype(), 6);
}

TEST_F(ItemTreeTest, WeaponDamageByIndexWithTheOtherRowOutsideTheTable) {
    // An index outside the table gives a damage that depends on the kind: 6 for edged, 5 for blunt
    // and missile, 10 for spear and 8 for axe weapons.
    const struct {
        int kind, subtype, damage;
    } cases[] = {{T_AXE, 3, 20},    {T_MISSILE, 6, 3}, {T_EDGED, 10, 4},   {T_EDGED, 8, 17},
                 {T_BLUNT, 1, 15},  {T_SPEAR, 1, 13},  {T_EDGED, 99, 6},   {T_BLUNT, -2, 5},
                 {T_MISSILE, 7, 5}, {T_SPEAR, 7, 10},  {T_AXE, 1000000, 8}};
    for (const auto& c : cases) {
        auto item = make(c.kind, c.subtype);
        ASSERT_NE(item->asWeapon(), nullptr);
        EXPECT_EQ(item->asWeapon()->getDamage(), c.damage) << c.kind << "/" << c.subtype;
    }
}

// Each of these calls returns the item as the class asked for, or null when it is something else.
// The family calls, asWeapon() and asBodyItem(), answer for the classes beneath them, so a bow is
// a weapon but no melee weapon.
TEST_F(ItemTreeTest, DowncastsAnswerForTheirOwnClassesOnly) {
    auto bow = make(T_MISSILE, 1);
    EXPECT_EQ(bow->asMissileWeapon(), bow.get());
    EXPECT_EQ(bow->asMeleeWeapon(), nullptr);
    EXPECT_NE(bow->asWeapon(), nullptr);
    EXPECT_EQ(bow->asReservedWeapon(), nullptr);
    auto sword = make(T_EDGED, 0);
    EXPECT_NE(sword->asMeleeWeapon(), nullptr);
    EXPECT_NE(sword->asEdgedWeapon(), nullptr);
    EXPECT_EQ(sword->asBodyItem(), nullptr);
    auto helm = make(T_HELM, 0);
    EXPECT_NE(helm->asBodyItem(), nullptr);
    EXPECT_NE(helm->asHelm(), nullptr);
    // Weapons and body items carry a modifier block. Keys and gold have none, so a caller that
    // does not know the kind must check for null.
    EXPECT_NE(helm->getModifierItem(), nullptr);
    auto key = make(T_KEY, 0);
    EXPECT_NE(key->asKey(), nullptr);
    EXPECT_EQ(key->getModifierItem(), nullptr);
    auto gold = make(T_GOLD, 0);
    EXPECT_EQ(gold->getModifierItem(), nullptr);
    EXPECT_EQ(gold->getAmount(), gold->asGold()->getAmount());
    EXPECT_NE(make(T_QUEST_ITEM, 0)->asQuestItem(), nullptr);
}

// The bonus is a base by kind and subtype plus a share for quality, and a part outside its table
// counts 0. Axe 9 has no base and gets 2 for quality 2; belt quality 9 leaves only the base of 2.
// Weapons gain strength, armour pieces defense, and rings nothing.
TEST_F(ItemTreeTest, KindBonusOnceByKindSubtypeAndQuality) {
    const struct {
        int kind, subtype, quality, strength, defense;
    } cases[] = {{T_EDGED, 9, 8, 50, 0}, {T_ARMOR, 6, 5, 0, 47},  {T_RING, 0, 8, 0, 0},
                 {T_HELM, 0, 3, 0, 14},  {T_SHIELD, 3, 0, 0, 22}, {T_AXE, 9, 2, 2, 0},
                 {T_BELT, 0, 9, 0, 2},   {T_CLOAK, 0, -1, 0, 4}};
    for (const auto& c : cases) {
        auto item = make(c.kind, c.subtype);
        item->setQuality(c.quality);
        ModifierItem* m = item->getModifierItem();
        ASSERT_NE(m, nullptr);
        // The first description fixes the bonus for good, so the quality has to be set before it.
        item->describe();
        EXPECT_EQ(m->strength, c.strength) << c.kind << "/" << c.subtype;
        EXPECT_EQ(m->defense, c.defense) << c.kind << "/" << c.subtype;
        EXPECT_EQ(m->kindCopy, c.kind);
        item->describe();
        // One of the two values is 0 in each case, so the sum shows a repeated bonus in either.
        EXPECT_EQ(m->strength + m->defense, c.strength + c.defense) << "a second description adds nothing";
    }
}

TEST_F(ItemTreeTest, BonusesAndSumsSaturateOnHugeModifiers) {
    // A unique definition or an edited file may give a modifier near the int limit.
    auto sword = make(T_EDGED, 9);
    sword->setQuality(8);
    // Subtype 9 with quality 8 earns a bonus of 50, which is 40 more than the room left below
    // INT_MAX.
    sword->getModifierItem()->strength = INT_MAX - 10;
    sword->describe();
    EXPECT_EQ(sword->getModifierItem()->strength, INT_MAX);
    ModifierItem sum;
    // INT_MIN + 1 - 5 would pass the lower limit by 4, so add() has to stop there as well.
    sum.defense = INT_MIN + 1;
    ModifierItem low;
    low.defense = -5;
    sum.add(low);
    EXPECT_EQ(sum.defense, INT_MIN);
}

TEST_F(ItemTreeTest, GemsTakeSpellChargesAndPictureByKind) {
    setSpell(7, 1, 3);
    // The spell gem below takes all 150 charges, while the potion holds 1 whatever this setting
    // says.
    server().gemCharges = 150;
    ScriptedRandom r;
    r.push({2, 4});  // potion: spell 33 + 2, picture 27 + 4
    Gem potion(1, nullptr, 0, T_POTION);
    EXPECT_EQ(potion.getSpell(), 35);
    EXPECT_EQ(potion.getGraphic(), 31);
    EXPECT_STREQ(potion.getDisplayName().getText(), "Potion");
    EXPECT_EQ(potion.getCharges(), 1);
    EXPECT_EQ(potion.getSpellbookKey(), GEM_RANDOM_SPELLBOOK_KEY);
    r.push({1, 6});  // herb: 36, picture 121
    Gem herb(1, nullptr, 0, T_HERB);
    EXPECT_EQ(herb.getSpell(), 36);
    EXPECT_EQ(herb.getGraphic(), 121);
    // The spell is given as 7, so a single draw is scripted, and 0 leads to picture 108. The
    // spellbook key is then the spell itself, unlike the fixed key of the potion, whose spell was
    // drawn.
    r.push(0);
    Gem gem(1, nullptr, 0, T_GEM, 7);
    EXPECT_STREQ(gem.getDisplayName().getText(), "Gem Diamond");
    EXPECT_EQ(gem.getGraphic(), 108);
    EXPECT_EQ(gem.getSpellbookKey(), 7);
    EXPECT_EQ(gem.getCharges(), 150);
    EXPECT_EQ(gem.getSpellLevel(), 3);

    DiagCapture diag;
    // A kind that is no gem is reported but still yields an object, with no charges and picture 0.
    // Asking it for a picture again gives a second, different message.
    Gem bad(1, nullptr, 0, T_GOLD);
    EXPECT_TRUE(diag.contains("ERROR ***** - bad tType for creating a new Gem\n"));
    EXPECT_EQ(bad.getCharges(), 0);
    EXPECT_EQ(bad.getGraphic(), 0);
    bad.setGraphic();
    EXPECT_TRUE(diag.contains("ERROR ***** invalid tType for Gem setGraphic\n"));
}

TEST_F(ItemTreeTest, DeletedItemLeavesItsRegionAndItsHolder) {
    FakeRegion region;
    Monster holder;
    // A raw pointer, because the test itself deletes the item while region and holder are still
    // alive. Given a region, the constructor enters the item in that region's list.
    auto* item = new Ring(1, &region, 17);
    ASSERT_EQ(region.items.size(), 1u);
    EXPECT_TRUE(region.tiles.empty()) << "construction sends nothing";
    EXPECT_EQ(item->getCell(), 17);
    holder.takeTreasure(item);
    // The link now runs both ways, so that deleting the item can also clear the monster's pointer
    // to it.
    item->setHolder(&holder);
    delete item;
    EXPECT_TRUE(region.items.empty());
    EXPECT_EQ(holder.getCarriedTreasure(), nullptr);
}

// The group and the source of a monster source guard an item; whichever goes first, no pointer
// to it is left behind.
TEST_F(ItemTreeTest, GuardReferencesAreClearedFromBothEnds) {
    // Links group and item in both directions. A source is linked on its own through guard(),
    // because the item's one guard group pointer does not cover everyone who must hear of its
    // going.
    auto guardWith = [](AI_Group& group, Treasure* item) {
        group.setGuardedTreasure(item);
        item->setGuardGroup(&group);
    };
    // The item goes first (picked up and merged, sold, cleaned up): group and source forget it.
    {
        AI_Group group(nullptr);
        FakeGuard source;
        auto* item = new Gold(1, nullptr, 0);
        source.guard(item);
        guardWith(group, item);
        EXPECT_EQ(item->getGuardGroup(), &group);
        delete item;
        EXPECT_EQ(group.getGuardedTreasure(), nullptr);
        EXPECT_EQ(source.guarded, nullptr);
        EXPECT_EQ(source.goneCalls, 1);
    }
    // The guards go first (the region clean-up deletes sources and their groups before the
    // treasures): the item clears its guard group and never calls them afterwards.
    auto item = make(T_GOLD, 0);
    {
        // Held by pointer so that both guards can be destroyed, source before group, while the
        // item lives on.
        auto group = std::make_unique<AI_Group>(nullptr);
        auto source = std::make_unique<FakeGuard>();
        guardWith(*group, item.get());
        source->guard(item.get());
        source.reset();
        group.reset();
    }
    EXPECT_EQ(item->getGuardGroup(), nullptr);
    item.reset();  // under ASan a call into a dead guard would fail here

    // An item that leaves the world without being deleted tells its guards once.
    {
        AI_Group group(nullptr);
        FakeGuard source;
        auto sold = make(T_HELM, 0);
        guardWith(group, sold.get());
        source.guard(sold.get());
        sold->leaveGuards();
        EXPECT_EQ(group.getGuardedTreasure(), nullptr);
        EXPECT_EQ(sold->getGuardGroup(), nullptr);
        // leaveGuards() has already told the source; if the destructor told it again, goneCalls
        // would be 2.
        sold.reset();
        EXPECT_EQ(source.goneCalls, 1);
    }

    // Two sources beside one item: the later group becomes the guard group, and both groups
    // still hear of the item's going.
    AI_Group first(nullptr), second(nullptr);
    auto ring = make(T_RING, 0);
    guardWith(first, ring.get());
    guardWith(second, ring.get());
    EXPECT_EQ(ring->getGuardGroup(), &second);
    ring.reset();
    EXPECT_EQ(first.getGuardedTreasure(), nullptr);
    EXPECT_EQ(second.getGuardedTreasure(), nullptr);

    // A group that turns to another item lets go of the first.
    AI_Group group(nullptr);
    auto a = make(T_RING, 0);
    auto b = make(T_RING, 0);
    guardWith(group, a.get());
    // Only the group's side is called here. Turning to b must also clear the pointer from a back
    // to the group, or a would keep naming a group that no longer guards it.
    group.setGuardedTreasure(b.get());
    EXPECT_EQ(a->getGuardGroup(), nullptr);
    // Deleting a must leave the group's pointer alone, since it names b by now.
    a.reset();
    EXPECT_EQ(group.getGuardedTreasure(), b.get());
}

}  // namespace
