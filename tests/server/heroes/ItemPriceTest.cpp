// Item prices: table prices, the modifier price rule and the drawn prices of keys and gems.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "server/heroes/items/BodyItem.h"
#include "server/heroes/items/Gem.h"
#include "server/heroes/items/ItemFactory.h"
#include "server/heroes/items/Key.h"
#include "server/heroes/items/Weapon.h"
#include "tests/server/heroes/ItemFixture.h"
#include "tests/support/ScriptedRandom.h"

namespace {

class ItemPriceTest : public ItemFixture {};

// Builds an item of treasure class 1 outside any region, fixed to the given subtype, and hands
// ownership to the caller. The quality is set after construction, so whatever the constructor
// chose does not enter the price.
std::unique_ptr<Treasure> make(int kind, int subtype, int quality) {
    std::unique_ptr<Treasure> item(buildItemOfKind(kind, 1, nullptr, 0, &subtype));
    item->setQuality(quality);
    return item;
}

TEST_F(ItemPriceTest, TablePricesByQualityAndSubtype) {
    const struct {
        int kind, subtype, quality, price;
    } cases[] = {
        {T_EDGED, 0, 0, 20},
        {T_EDGED, 10, 2, 25},
        {T_MISSILE, 2, 1, 52},
        {T_MISSILE, 4, 8, 244},
        {T_ARMOR, 6, 8, 1120},
        {T_SHIELD, 0, 4, 24},
        {T_AXE, 3, 6, 500},
        {T_RING, 0, 5, 100},
        {T_NECKLACE, 0, 0, 70},
        {T_HELM, 0, 0, 40},
        {T_CLOAK, 0, 0, 25},
        {T_BOOT, 0, 0, 20},
        {T_BELT, 0, 0, 10},
        // Outside the tables (an edited file): no table price, never a read outside.
        {T_EDGED, 11, 0, 0},
        {T_SPEAR, 0, 9, 0},
        {T_ARMOR, -1, 0, 0},
        {T_BLUNT, 0, -4, 0},
    };
    for (const auto& c : cases) {
        auto item = make(c.kind, c.subtype, c.quality);
        EXPECT_EQ(item->getValue(), c.price) << c.kind << "/" << c.subtype << " q" << c.quality;
    }
}

TEST_F(ItemPriceTest, ModifierPriceRule) {
    auto sword = make(T_EDGED, 0, 0);
    ModifierItem* m = sword->getModifierItem();
    m->strength = 4;
    m->dexterity = 2;
    // Two positive modifiers bring in the 7500 step, which leaves 480 of the 7980 for the table
    // price of 20 and the modifiers' own share.
    EXPECT_EQ(sword->getValue(), 7980);

    auto ring = make(T_RING, 0, 0);
    ModifierItem* r = ring->getModifierItem();
    r->mana = 3;
    EXPECT_EQ(ring->getValue(), 700);
    r->mana = 1;
    EXPECT_EQ(ring->getValue(), 100);
    // The mana goes back to 0 so that damage 6 stands alone; left at 1 it would be a second
    // positive modifier and bring in the step.
    r->mana = 0;
    r->damage = 6;
    EXPECT_EQ(ring->getValue(), 1900) << "one positive modifier: no 7500 step";
    r->damage = -2;
    r->theft = 50;
    EXPECT_EQ(ring->getValue(), 100 + 200) << "-2 adds like 2; theft does not count";
}

TEST_F(ItemPriceTest, HugeModifiersGiveADefinedPrice) {
    auto ring = make(T_RING, 0, 0);
    ModifierItem* r = ring->getModifierItem();
    r->damage = 100000;
    EXPECT_EQ(ring->getValue(), INT_MAX);
    // INT_MIN has no positive counterpart in an int, so a rule that counts -2 like 2 cannot simply
    // negate it.
    r->damage = INT_MIN;
    r->mana = INT_MAX;
    r->body = INT_MAX;
    EXPECT_EQ(ring->getValue(), INT_MAX);
    // The argument is the base price the block starts from. 0 is not below 0, which is why items
    // outside the tables keep a price of 0.
    ModifierItem block;
    EXPECT_EQ(block.value(-5), 100) << "below 0 becomes 100";
}

TEST_F(ItemPriceTest, KeyAndGemPricesAreDrawnOnceAndKept) {
    ScriptedRandom random;
    Key key(1, nullptr, 0);
    random.push(7);
    EXPECT_EQ(key.getValue(), 540);
    EXPECT_EQ(key.getValue(), 540);

    setSpell(20, 1, 12);
    Gem gem(1, nullptr, 0, T_GEM, 20);
    EXPECT_EQ(gem.getValue(), 36300);

    setSpell(21, 0, 7);
    Gem herb(1, nullptr, 0, T_HERB, 21);
    random.push(5);
    EXPECT_EQ(herb.getValue(), 50 + 25 + 140);
    EXPECT_EQ(herb.getValue(), 215);

    // A level of 2^29 overflows an int as soon as it is multiplied by 4, so the price has to stop
    // at INT_MAX.
    setSpell(22, 0, 1 << 29);
    Gem huge(1, nullptr, 0, T_GEM, 22);
    EXPECT_EQ(huge.getValue(), INT_MAX);
}

}  // namespace
