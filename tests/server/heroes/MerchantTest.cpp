// Merchants over the client's messages: the shelf a stock request makes and sends, purchases
// and their refusals, the sell list and sales.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "qel/foundation/MapNpc.h"
#include "qel/foundation/MsgTypes.h"
#include "server/heroes/Merchant.h"
#include "server/heroes/Treasure.h"
#include "server/heroes/items/TreasureMapHooks.h"
#include "server/net/ClientMsgTypes.h"
#include "tests/server/heroes/HeroFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ScriptedRandom.h"

namespace {

// Positions in an ItemRecord after the message's own leading ints.
constexpr int RECORD_KIND = 0;
constexpr int RECORD_VALUE = 16;

class MerchantTest : public HeroFixture {
protected:
    MerchantTest() {
        installTreasureMapHooks();
        // Items table rows without modifiers, each drawn at its first look.
        const int row[1] = {1};
        for (int r = 0; r < 4; r++) server().dataTables.setRow(r, ITEM_TABLE, row, 1);
    }

    // An NPC of that role at the half-grid position (x, NPC_Y); its position names the merchant.
    // The first ones stand beside the buyers' cell (10, 10): x 4 on cell (9, 10), x 5 on (11, 10).
    int addNpc(int role) {
        const int x = static_cast<int>(npcs.size()) + 4;
        map.addNpc(new MapNpc("Trader", role, 1, x, NPC_Y));
        npcs.push_back(x);
        return x;
    }
    Merchant* merchant(int x) { return map.getShop(x, NPC_Y); }

    HeroPlayer& buyer(int gold, int x = 10, int y = 10) {
        HeroPlayer& p = addPlayer(x, y);
        Hero& h = p.play();
        while (gold > 0) {
            const int pile = gold > 15000 ? 15000 : gold;
            h.addGold(Gold::pile(pile));
            gold -= pile;
        }
        p.received();
        return p;
    }

    static constexpr int NPC_Y = 5;
    std::vector<int> npcs;
};

std::vector<HeroMsg> ofType(const std::vector<HeroMsg>& msgs, int type) {
    std::vector<HeroMsg> out;
    for (const HeroMsg& m : msgs)
        if (m.type == type) out.push_back(m);
    return out;
}

struct Shelf {
    Treasure* items[Merchant::PLACES];
    int prices[Merchant::PLACES];
};

Shelf shelfOf(const Merchant& m) {
    Shelf s{};
    for (int i = 0; i < Merchant::PLACES; i++) {
        s.items[i] = m.getItem(i);
        s.prices[i] = m.getPrice(i);
    }
    return s;
}

TEST_F(MerchantTest, JewellerSendsItsShelfOfRingsAndNecklacesTheSameEachTime) {
    const int x = addNpc(SHOP_JEWELLERY);
    HeroPlayer& p = addPlayer(10, 10);
    p.play();
    p.send(clientMsg(ClientMsgType::REQUEST_MERCHANT_STOCK, {7, x, NPC_Y}));
    const auto first = p.received();
    ASSERT_EQ(first.size(), 20u);
    EXPECT_EQ(first.front(), (HeroMsg{MsgType::MERCHANT_STOCK_BEGIN, {18}, {}}));
    EXPECT_EQ(first.back().type, MsgType::MERCHANT_STOCK_END);
    Merchant* m = merchant(x);
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < Merchant::PLACES; i++) {
        const HeroMsg& item = first[1 + i];
        ASSERT_EQ(item.type, MsgType::MERCHANT_STOCK_ITEM);
        EXPECT_EQ(item.ints[0], m->getItem(i)->getGraphic());
        const int kind = item.ints[1 + RECORD_KIND];
        EXPECT_TRUE(kind == T_RING || kind == T_NECKLACE) << kind;
        EXPECT_EQ(item.ints[1 + RECORD_VALUE], m->getPrice(i));
    }
    p.send(clientMsg(ClientMsgType::REQUEST_MERCHANT_STOCK, {7, x, NPC_Y}));
    EXPECT_EQ(p.received(), first);
    EXPECT_EQ(merchant(x), m);
}

TEST_F(MerchantTest, EachRoleFillsItsShelfWithItsTrade) {
    const struct {
        int role;
        std::set<int> kinds;
    } cases[] = {
        {SHOP_ARMOR, {T_ARMOR, T_SHIELD, T_HELM}},
        {SHOP_WEAPONS, {T_EDGED, T_BLUNT, T_MISSILE, T_SPEAR, T_AXE}},
        {SHOP_CLOTHING, {T_BOOT, T_BELT, T_CLOAK}},
        {SHOP_JEWELLERY, {T_RING, T_NECKLACE}},
        {SHOP_MAGIC, {T_POTION, T_GEM, T_HERB}},
        // Any other role is a weapon merchant.
        {0, {T_EDGED, T_BLUNT, T_MISSILE, T_SPEAR, T_AXE}},
        {23, {T_EDGED, T_BLUNT, T_MISSILE, T_SPEAR, T_AXE}},
    };
    for (const auto& c : cases) {
        Merchant* m = merchant(addNpc(c.role));
        ASSERT_NE(m, nullptr);
        for (int i = 0; i < Merchant::PLACES; i++) {
            ASSERT_NE(m->getItem(i), nullptr);
            EXPECT_TRUE(c.kinds.count(m->getItem(i)->getType())) << "role " << c.role << " place " << i;
            EXPECT_EQ(m->getPrice(i), m->getItem(i)->getValue());
        }
    }
    // No NPC there: no merchant.
    EXPECT_EQ(map.getShop(30, 0), nullptr);
}

TEST_F(MerchantTest, PricesCarryTheKindBonusAndGemsGetNone) {
    // Every draw at its lowest: quality-0 Short Swords, and no Items table row to draw.
    {
        ScriptedRandom random(ScriptedRandom::WhenEmpty::Low);
        Merchant* m = merchant(addNpc(SHOP_WEAPONS));
        for (int i = 0; i < Merchant::PLACES; i++) {
            Treasure* item = m->getItem(i);
            ASSERT_EQ(item->getType(), T_EDGED);
            EXPECT_STREQ(item->getDisplayName().getText(), "Short Sword");
            EXPECT_EQ(item->getModifierItem()->strength, 3);
            EXPECT_EQ(m->getPrice(i), 20 + 3 * 45 * 1);
        }
    }
    for (int s = 0; s <= 110; s++) setSpell(s, 2, 3);  // spell level 3: v = 30
    {
        ScriptedRandom random(ScriptedRandom::WhenEmpty::Low);
        random.push(4);  // the first place draws a spell gem, the others potions
        Merchant* m = merchant(addNpc(SHOP_MAGIC));
        Treasure* gem = m->getItem(0);
        ASSERT_EQ(gem->getType(), T_GEM);
        EXPECT_EQ(gem->getModifierItem(), nullptr);
        EXPECT_EQ(m->getPrice(0), 300 + 100 * 30);
        const ItemRecord r = gem->describe();
        for (int v : r.modifiers) EXPECT_EQ(v, 0);
    }
}

TEST_F(MerchantTest, PurchaseRefillsOnlyItsPlaceAndTakesThePrice) {
    const int x = addNpc(SHOP_ARMOR);
    HeroPlayer& p = buyer(100000);
    Hero& h = *p.client.getHero();
    Merchant* m = merchant(x);
    const Shelf before = shelfOf(*m);
    p.send(clientMsg(ClientMsgType::BUY_ITEM, {x, NPC_Y, 5}));
    const Shelf after = shelfOf(*m);
    for (int i = 0; i < Merchant::PLACES; i++) {
        if (i == 5) continue;
        EXPECT_EQ(after.items[i], before.items[i]) << i;
        EXPECT_EQ(after.prices[i], before.prices[i]) << i;
    }
    ASSERT_NE(after.items[5], nullptr);
    EXPECT_NE(after.items[5], before.items[5]);
    EXPECT_EQ(after.prices[5], after.items[5]->getValue());
    const int kind = after.items[5]->getType();
    EXPECT_TRUE(kind == T_ARMOR || kind == T_SHIELD || kind == T_HELM);
    // The hero has the item and paid for it.
    EXPECT_EQ(before.items[5]->getHolder(), &h);
    EXPECT_EQ(h.countGold(), 100000 - before.prices[5]);
    EXPECT_FALSE(ofType(p.received(), MsgType::GOLD_PILE).empty());
}

TEST_F(MerchantTest, RefusedPurchasesTakeNoGoldAndChangeNoPlace) {
    const int x = addNpc(SHOP_WEAPONS);
    Merchant* m = merchant(x);
    int cheapest = 0;
    for (int i = 1; i < Merchant::PLACES; i++)
        if (m->getPrice(i) < m->getPrice(cheapest)) cheapest = i;

    HeroPlayer& poor = buyer(m->getPrice(cheapest) - 1);
    HeroPlayer& rich = buyer(100000);
    // A backpack full of gold: plenty to pay with, no room for the item.
    HeroPlayer& full = buyer(0);
    for (int slot = 0; slot < BACKPACK_SLOTS; slot++)
        full.client.getHero()->placeBackpackItem(Gold::pile(10000), slot);
    full.received();

    const struct {
        HeroPlayer* player;
        int place;
        const char* what;
    } cases[] = {
        {&poor, cheapest, "gold below the price"},
        {&rich, 18, "past the shelf"},
        {&rich, -1, "before the shelf"},
        {&full, cheapest, "full backpack"},
    };
    for (const auto& c : cases) {
        Hero& h = *c.player->client.getHero();
        const int gold = h.countGold();
        const Shelf before = shelfOf(*m);
        c.player->send(clientMsg(ClientMsgType::BUY_ITEM, {x, NPC_Y, c.place}));
        EXPECT_EQ(h.countGold(), gold) << c.what;
        EXPECT_TRUE(c.player->received().empty()) << c.what;
        const Shelf after = shelfOf(*m);
        for (int i = 0; i < Merchant::PLACES; i++) EXPECT_EQ(after.items[i], before.items[i]) << c.what;
    }
    // A position without an NPC has no merchant to buy from.
    rich.send(clientMsg(ClientMsgType::BUY_ITEM, {30, 0, 0}));
    EXPECT_EQ(rich.client.getHero()->countGold(), 100000);
}

TEST_F(MerchantTest, OnlyAHeroBesideTheMerchantTradesWithIt) {
    // The merchant stands on cell (9, 10). A client talks to an NPC less than three cells away;
    // two cells more are allowed for a hero whose last steps are still on their way.
    const int x = addNpc(SHOP_WEAPONS);
    ASSERT_NE(merchant(x), nullptr);
    const struct {
        int hx, hy;
        bool trades;
    } cases[] = {
        {9, 12, true},   {13, 10, true}, {12, 13, true}, {9, 14, true},   {14, 10, false},
        {12, 14, false}, {9, 15, false}, {4, 10, false}, {30, 30, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "hero on (" << c.hx << ", " << c.hy << ")");
        HeroPlayer& p = buyer(100000, c.hx, c.hy);
        Hero& h = *p.client.getHero();
        DiagCapture diag;
        p.send(clientMsg(ClientMsgType::REQUEST_MERCHANT_STOCK, {0, x, NPC_Y}));
        EXPECT_EQ(countOf(p.received(), MsgType::MERCHANT_STOCK_BEGIN), c.trades ? 1 : 0);
        p.send(clientMsg(ClientMsgType::BUY_ITEM, {x, NPC_Y, 0}));
        EXPECT_EQ(h.countGold() < 100000, c.trades);
        p.received();
        p.send(clientMsg(ClientMsgType::REQUEST_SELL_LIST, {0, x, NPC_Y}));
        EXPECT_EQ(countOf(p.received(), MsgType::SELL_LIST_BEGIN), c.trades ? 1 : 0);
        EXPECT_EQ(diag.count("; refused"), c.trades ? 0 : 3);
    }
}

// ---- Selling.

class SellTest : public MerchantTest {
protected:
    SellTest() {
        HeroPlayer& p = addPlayer(10, 10);
        hero = &p.play();
        player = &p;
    }
    // The list of a merchant of that role, made beforehand; the sell percents drawn for it are
    // scripted when given.
    std::vector<HeroMsg> sellList(int role, std::initializer_list<int> percents = {}) {
        const int x = addNpc(role);
        merchant(x);
        player->received();
        ScriptedRandom random;
        random.push(percents);
        player->send(clientMsg(ClientMsgType::REQUEST_SELL_LIST, {0, x, NPC_Y}));
        EXPECT_EQ(random.remaining(), 0);
        return player->received();
    }
    void sell(int position, int flag = 0) {
        player->send(clientMsg(ClientMsgType::SELL_ITEM, {0, 0, position, flag}));
    }
    HeroPlayer* player = nullptr;
    Hero* hero = nullptr;
};

TEST_F(SellTest, EachMerchantListsWhatItBuysAndTheSaleGivesItsGold) {
    hero->takeTreasure(new Ring(1, nullptr, 0));
    auto* helm = new Helm(1, nullptr, 0);
    hero->takeTreasure(helm);
    auto* gem = new Gem(1, nullptr, 0, T_GEM, 5);
    ASSERT_TRUE(hero->placeBackpackItem(gem, 3));
    ASSERT_EQ(hero->getEquipment(EQUIP_HELM), helm);

    const auto armour = sellList(SHOP_ARMOR, {50});
    ASSERT_EQ(armour.size(), 3u);
    EXPECT_EQ(armour[0], (HeroMsg{MsgType::SELL_LIST_BEGIN, {1}, {}}));
    ASSERT_EQ(armour[1].type, MsgType::SELL_LIST_ITEM);
    EXPECT_EQ(armour[1].ints[0], helm->getGraphic());
    EXPECT_EQ(armour[1].ints[1], helm->getValue() / 2);
    EXPECT_EQ(armour[1].ints[2 + RECORD_KIND], T_HELM);
    EXPECT_EQ(armour[1].ints.back(), 1);  // equipped
    EXPECT_EQ(armour[2].type, MsgType::SELL_LIST_END);

    const int helmPrice = helm->getValue() / 2;
    sell(0);
    EXPECT_EQ(hero->getEquipment(EQUIP_HELM), nullptr);
    EXPECT_EQ(hero->countGold(), helmPrice);

    const auto magic = sellList(SHOP_MAGIC, {50});
    ASSERT_EQ(magic.size(), 3u);
    EXPECT_EQ(magic[1].ints[2 + RECORD_KIND], T_GEM);
    EXPECT_EQ(magic[1].ints.back(), 0);
    const int gemPrice = gem->getValue() / 2;
    sell(0);
    EXPECT_EQ(hero->getInventoryItem(3), nullptr);
    EXPECT_EQ(hero->countGold(), helmPrice + gemPrice);
}

TEST_F(SellTest, ASaleWorthLessThanOnePieceIsListedAtOneAndPaysNothing) {
    auto* necklace = new Necklace(1, nullptr, 0);
    hero->takeTreasure(necklace);
    ASSERT_EQ(necklace->getValue(), 70);
    const auto list = sellList(SHOP_JEWELLERY, {1});  // 70 at 1 %: 0.7 pieces
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].ints[1], 1);
    sell(0);
    EXPECT_EQ(hero->getEquipment(EQUIP_NECKLACE), nullptr);
    for (int slot = 0; slot < BACKPACK_SLOTS; slot++)
        EXPECT_EQ(hero->getInventoryItem(slot), nullptr) << slot;
}

TEST_F(SellTest, OnlyWhatTheLastListOfferedCanBeSold) {
    auto* listed = new Gem(1, nullptr, 0, T_GEM, 5);
    auto* other = new Gem(1, nullptr, 0, T_GEM, 6);
    auto* sword = new EdgedWeapon(1, nullptr, 0, 0);
    ASSERT_TRUE(hero->placeBackpackItem(listed, 3));
    ASSERT_TRUE(hero->placeBackpackItem(sword, 9));
    // The sword was offered to a weapon merchant, then a magic merchant's list came.
    sellList(SHOP_WEAPONS);
    sellList(SHOP_MAGIC);
    ASSERT_TRUE(hero->placeBackpackItem(other, 7));

    // Nothing for a set flag, positions outside the table or naming nothing.
    for (int position : {-1, 56, 1, 55}) sell(position);
    sell(0, 1);
    EXPECT_EQ(hero->getInventoryItem(3), listed);

    // The listed gem leaves slot 3 and the other one takes its place: position 0 names it,
    // but the list never offered it.
    player->send(clientMsg(ClientMsgType::MOVE_BACKPACK_ITEM, {1, 3, 5}));
    player->send(clientMsg(ClientMsgType::MOVE_BACKPACK_ITEM, {1, 7, 3}));
    ASSERT_EQ(hero->getInventoryItem(3), other);
    sell(0);
    EXPECT_EQ(hero->getInventoryItem(3), other);
    // Nor has the sword a price any more: the weapon merchant's list is not the last one.
    player->send(clientMsg(ClientMsgType::MOVE_BACKPACK_ITEM, {1, 3, 7}));
    player->send(clientMsg(ClientMsgType::MOVE_BACKPACK_ITEM, {1, 9, 3}));
    ASSERT_EQ(hero->getInventoryItem(3), sword);
    sell(0);
    EXPECT_EQ(hero->getInventoryItem(3), sword);
    EXPECT_EQ(hero->getInventoryItem(5), listed);
    EXPECT_EQ(hero->countGold(), 0);
}

TEST_F(SellTest, TheSaleGoesToTheMerchantOfTheListWhileTheHeroStaysBesideIt) {
    auto* sword = new EdgedWeapon(1, nullptr, 0, 0);
    ASSERT_TRUE(hero->placeBackpackItem(sword, 3));
    sellList(SHOP_WEAPONS, {50});
    // Walked away from the merchant: the list's prices no longer buy anything.
    DiagCapture diag;
    hero->moveToCell(20, 10);
    sell(0);
    EXPECT_EQ(hero->getInventoryItem(3), sword);
    EXPECT_TRUE(diag.contains("SELL_ITEM - client"));
    // Back beside it, the sale goes through.
    hero->moveToCell(11, 11);
    sell(0);
    EXPECT_EQ(hero->getInventoryItem(3), nullptr);
    EXPECT_GT(hero->countGold(), 0);
}

}  // namespace
