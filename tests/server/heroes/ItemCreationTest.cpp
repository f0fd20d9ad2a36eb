// Item creation with scripted random values: weighted draws, map treasures, monster drops,
// stored items, shop items and the constructor roll over long tables.
#include <gtest/gtest.h>

#include <memory>

#include "server/heroes/items/BodyItem.h"
#include "server/heroes/items/Gold.h"
#include "server/heroes/items/ItemDraws.h"
#include "server/heroes/items/ItemFactory.h"
#include "server/heroes/items/QuestItem.h"
#include "server/heroes/items/Weapon.h"
#include "tests/server/heroes/ItemFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ScriptedRandom.h"

namespace {

class ItemCreationTest : public ItemFixture {};

// Either one is pushed in place of a number to put a draw at the top or bottom of its range, so
// the test need not know that range.
constexpr int HIGH = ScriptedRandom::HIGH;
constexpr int LOW = ScriptedRandom::LOW;

TEST_F(ItemCreationTest, WeightedDrawGivesTheLastEntryTheTopValue) {
    ScriptedRandom r;
    // The weights sum to 5 and a draw can reach the sum itself. Draws 0 and 1 fall in entry 0, 2
    // to 4 in entry 2, and 5 is past every weight, so it lands on entry 3 although that weighs 0.
    const int w[] = {2, 0, 3, 0};
    const struct { int drawn, index; } cases[] = {{0, 0}, {1, 0}, {2, 2}, {4, 2}, {5, 3}};
    for (const auto& c : cases) {
        r.push(c.drawn);
        EXPECT_EQ(drawWeighted(w, 4), c.index) << c.drawn;
    }
    const int zeros[] = {0, 0, 0};
    EXPECT_EQ(drawWeighted(zeros, 3), 2) << "all zero: the last entry";
}

TEST_F(ItemCreationTest, MapTreasureOfKindTwentyIsNoItem) {
    FakeRegion region;
    ScriptedRandom r;
    // The top draw equals the sum of the map distribution and so goes to the last entry, kind 20.
    // That kind builds nothing, and a null result must leave neither an item nor a tile in the
    // region.
    r.push(HIGH);
    EXPECT_EQ(Treasure::create(1, &region, 5), nullptr);
    EXPECT_TRUE(region.items.empty());
    EXPECT_TRUE(region.tiles.empty());
}

TEST_F(ItemCreationTest, MapTreasureIsRegisteredShownAndItsQualityBoundedByClass) {
    FakeRegion region;
    // Only the kind is scripted in this test. Later draws find the script empty and take their top
    // value, so the quality checks show the upper bound of each class: 4, 7 and 8 for classes 1, 2
    // and 3.
    ScriptedRandom r(ScriptedRandom::WhenEmpty::High);
    // Draw 43 falls in kind 14 (running totals 40 then 90): gold; amount and quality at the top.
    r.push(43);
    std::unique_ptr<Treasure> gold(Treasure::create(1, &region, 7));
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->getType(), T_GOLD);
    EXPECT_EQ(gold->getQuality(), 4) << "treasure class 1 draws from the first 5 qualities";
    ASSERT_EQ(region.items.size(), 1u);
    ASSERT_EQ(region.tiles.size(), 1u);
    EXPECT_EQ(region.tiles[0].cell, 7);
    EXPECT_EQ(region.tiles[0].layer, 1);
    EXPECT_EQ(region.tiles[0].shapeTable, 192);
    EXPECT_EQ(region.tiles[0].shape, gold->getGraphic());
    EXPECT_EQ(region.tiles[0].walkable, 1);

    r.push(43);
    std::unique_ptr<Treasure> best(Treasure::create(3, nullptr, 0));
    EXPECT_EQ(best->getQuality(), 8);

    // The capture begins after the class 3 item, which has no region either, so the message has to
    // come from the class 2 creation below.
    DiagCapture diag;
    r.push(43);
    std::unique_ptr<Treasure> loose(Treasure::create(2, nullptr, 0));
    EXPECT_TRUE(diag.contains("cannot send MAP_TILE_UPDATE in Treasure::create()...\n"));
    EXPECT_EQ(loose->getQuality(), 7);
}

TEST_F(ItemCreationTest, MonsterDropsAreNeverKeysOrQuestItems) {
    int* dist = server().treasure.monsterDistribution;
    // The default weights are cleared so that only kinds 17 and 19 count, with 10 each. Draws 0 to
    // 9 give 17, 10 to 19 give 19, and 20, the sum, gives the last entry; all of them must end up
    // as gold.
    for (int k = 0; k < TREASURE_KINDS; ++k) dist[k] = 0;
    dist[T_QUEST_ITEM] = 10;
    dist[T_KEY] = 10;
    ScriptedRandom r(ScriptedRandom::WhenEmpty::Low);
    for (int drawn : {0, 10, 19, HIGH}) {  // 17, 19, 19, and 20 at the very top
        r.push(drawn);
        std::unique_ptr<Treasure> item(Treasure::createDrop(1, nullptr, 0, 10, 0));
        EXPECT_EQ(item->getType(), T_GOLD) << drawn;
    }
}

TEST_F(ItemCreationTest, MonsterDropOfAWeaponGetsTheDropRoll) {
    int* dist = server().treasure.monsterDistribution;
    // The shield's 1 is the only weight, so a kind draw of 0 selects it; a draw of 1 would equal
    // the sum and go to the last entry.
    for (int k = 0; k < TREASURE_KINDS; ++k) dist[k] = k == T_SHIELD ? 1 : 0;
    ScriptedRandom r(ScriptedRandom::WhenEmpty::Low);
    // kind 6, subtype 3 (draw 85 of 0..85), quality 0, no row, then b = 11: damage + 25.
    r.push({0, 85, 0, 0, 11, 25});
    std::unique_ptr<Treasure> shield(Treasure::createDrop(1, nullptr, 0, 10, 0));
    ASSERT_EQ(shield->getType(), T_SHIELD);
    EXPECT_EQ(shield->getSubtype(), 3);
    ModifierItem* m = shield->getModifierItem();
    EXPECT_EQ(m->row, -1);
    EXPECT_EQ(m->defense, 20);
    EXPECT_EQ(m->damage, 25);
    EXPECT_EQ(m->kindCopy, ModifierItem::NOT_BONUSED) << "the bonus waits for the first description";
}

TEST_F(ItemCreationTest, GoldAmountsByTreasureClass) {
    ScriptedRandom r;
    const struct {
        int treasureClass, index, amount, expected;
    } cases[] = {{2, LOW, LOW, 41},
                 {2, HIGH, HIGH, 1000},
                 {1, HIGH, HIGH, 150},
                 {0, LOW, LOW, 1},
                 {7, HIGH, HIGH, 2000}};
    for (const auto& c : cases) {
        // Each pile uses two draws, first the index and then the amount. The cases pin the ends of
        // the ranges: class 2 runs from 41 to 1000, class 1 stops at 150 and class 0 starts at 1.
        r.push({c.index, c.amount});
        EXPECT_EQ(Gold(c.treasureClass, nullptr, 0).getAmount(), c.expected) << c.treasureClass;
    }
}

TEST_F(ItemCreationTest, ConstructorRollOverLongAndWeightlessTables) {
    // With a weight of 1 each, draw n selects row n, so 1999 is the last row and its column 2 must
    // arrive as the ring's strength.
    addWeightedItemRows(2000, 1);
    server().dataTables.setCell(ITEM_TABLE, 1999, 2, 9);
    ScriptedRandom r;
    r.push(1999);
    Ring ring(1, nullptr, 0);
    EXPECT_EQ(ring.row, 1999);
    EXPECT_EQ(ring.strength, 9);
    r.push(HIGH);  // the sum: the no-row entry after the 2000 rows
    Ring plain(1, nullptr, 0);
    EXPECT_EQ(plain.row, -1);
    EXPECT_EQ(plain.factor, 1);

    // With every weight at 0 the sum is 0 too, so the draw can only end on the no-row entry behind
    // the rows.
    for (int row = 0; row < 2000; ++row) server().dataTables.setCell(ITEM_TABLE, row, 0, 0);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(Ring(1, nullptr, 0).row, -1);
}

TEST_F(ItemCreationTest, StoredAndGivenKindsBuildTheirClasses) {
    std::unique_ptr<Treasure> quest(Treasure::createFromFile(0, nullptr, 0, 0, T_QUEST_ITEM, 0, 0));
    EXPECT_NE(quest->asQuestItem(), nullptr);
    std::unique_ptr<Treasure> classless(Treasure::createFromFile(0, nullptr, 0, 0, T_NO_CLASS, 0, 0));
    EXPECT_NE(classless->asGold(), nullptr);
    std::unique_ptr<Treasure> outside(Treasure::createFromFile(0, nullptr, 0, 0, 999, 0, 0));
    EXPECT_NE(outside->asGold(), nullptr);

    FakeRegion region;
    std::unique_ptr<Treasure> spear(Treasure::createOfType(1, &region, 3, 6, T_SPEAR, 4));
    EXPECT_STREQ(spear->getDisplayName().getText(), "BecDeCorbin");
    EXPECT_EQ(spear->getQuality(), 6);
    ASSERT_EQ(region.tiles.size(), 1u);
    // Unlike the stored path above, this one turns the quest item kind into gold.
    std::unique_ptr<Treasure> notQuest(Treasure::createOfType(1, nullptr, 0, 0, T_QUEST_ITEM, 0));
    EXPECT_NE(notQuest->asGold(), nullptr);

    std::unique_ptr<Treasure> q(Treasure::createQuestItem(1, &region, 9, "Old Map", 64));
    EXPECT_STREQ(q->getDisplayName().getText(), "Quest Item");
    EXPECT_EQ(q->getGraphic(), 64);
    EXPECT_EQ(region.tiles.back().shapeTable, 282);
    std::unique_ptr<Treasure> looseQuest(Treasure::createQuestItem(1, nullptr, 0, "Old Map", 64));
    EXPECT_EQ(looseQuest->getGraphic(), 0) << "without a region the picture is left to the caller";
}

TEST_F(ItemCreationTest, ShopArmourWithoutARowKeepsItsDefenceBonus) {
    ScriptedRandom r;
    // Armor, subtype 4 of the first 7 weights (draw 130), quality 0, no row.
    r.push({0, 130, 99, 0});
    std::unique_ptr<Treasure> armor(makeShopArmor(3));
    ASSERT_EQ(armor->getType(), T_ARMOR);
    EXPECT_EQ(armor->getSubtype(), 4);
    const ModifierItem* m = armor->getModifierItem();
    // The Items table is empty in this test, so the 20 cannot come from a row.
    EXPECT_EQ(m->defense, 20);
    EXPECT_EQ(m->row, -1);
    EXPECT_EQ(m->factor, 0);
    EXPECT_EQ(m->qualityCopy, 0);
}

TEST_F(ItemCreationTest, ShopRollDrawsARowByRarity) {
    // The rows differ in column 5 (3 and 4) and column 13 (2 and 3). The defence of 4 and factor
    // of 3 checked below therefore show that the second row was kept, not the one the constructor
    // drew first.
    addItemRows({{8, 1, 1, 1, 1, 3, 1, 1, 1, 0, 0, 1, 0, 2}, {1, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 3}});
    ScriptedRandom r(ScriptedRandom::WhenEmpty::Low);
    // Ring (0); constructor roll: row 0 by the draw 0; quality draw 0 → quality 1 by draw 40;
    // the roll: 80 (a row), then row 0 with c = 6 (chance 5: again), row 1 with c = 100.
    r.push({0, 0, 0, 40, 80, 0, 6, 1, 100});
    std::unique_ptr<Treasure> ring(makeShopJewellery(1));
    ASSERT_EQ(ring->getType(), T_RING);
    EXPECT_EQ(ring->getQuality(), 1);
    const ModifierItem* m = ring->getModifierItem();
    EXPECT_EQ(m->row, 1);
    EXPECT_EQ(m->defense, 4);
    EXPECT_EQ(m->factor, 3);
    EXPECT_EQ(m->qualityCopy, 1);
}

TEST_F(ItemCreationTest, ConsoleDistributionsLeaveQuestItemsAndKeysOut) {
    ServerSettings s = world.settings;
    // The 19 values cover 21 kinds because 17 and 19 are skipped: values 0 to 16 go to the same
    // kinds, value 17 to kind 18 and value 18 to kind 20.
    s.mapTreasureDistribution = std::vector<int>(19, 4);
    s.armorRequirements = std::vector<ItemRequirement>(7, ItemRequirement{1, 2, 3});
    server().applySettings(s);
    const TreasureSettings& t = server().treasure;
    EXPECT_EQ(t.mapDistribution[16], 4);
    EXPECT_EQ(t.mapDistribution[17], 0);
    EXPECT_EQ(t.mapDistribution[18], 4);
    EXPECT_EQ(t.mapDistribution[19], 0);
    EXPECT_EQ(t.mapDistribution[20], 4);
    EXPECT_EQ(t.monsterDistribution[0], 10) << "an empty setting keeps the defaults";
    EXPECT_EQ(t.requirement(T_ARMOR, 6)->minStrength, 1);
    EXPECT_EQ(t.requirement(T_SHIELD, 3)->minStrength, 40);
    EXPECT_EQ(t.requirement(T_SHIELD, 4), nullptr);
    EXPECT_EQ(t.requirement(T_EDGED, 10)->minDexterity, 5);
}

}  // namespace
