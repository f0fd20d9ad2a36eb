// The casting messages through the client's dispatcher: the selected spell, potions and herbs at
// the hero itself, charges and the spent item's end, the backpack's USE_ITEM, and trap spells.
#include <gtest/gtest.h>

#include "qel/foundation/MsgTypes.h"
#include "server/heroes/Treasure.h"
#include "server/net/ClientMsgTypes.h"
#include "tests/server/heroes/CombatFixture.h"

namespace {

class SpellMessages : public CombatFixture {
protected:
    static constexpr int HEAL = 27;
    static constexpr int BOLT = 1;

    SpellMessages() {
        setMonster(1, 4, 100);
        for (int n : {HEAL, BOLT}) {
            setSpell(n, 3, 20);
            setSpell(n, 10, n == HEAL ? -5 : 5);
            setSpell(n, 11, n == HEAL ? -5 : 5);
        }
        player = &addPlayer(10, 10);
        hero = &player->play();
        hero->setBodyPoints(100);
        monster = &spawn(1, 11, 11);
        player->received();
    }
    Gem* learn(int kind, int spell) {
        auto* gem = new Gem(0, nullptr, 0, kind, spell);
        EXPECT_EQ(hero->addSpellGem(gem), 1);
        player->send(clientMsg(ClientMsgType::SELECT_SPELL, {spell}));
        player->received();
        return gem;
    }
    void cast(Entity* at) { player->send(clientMsg(ClientMsgType::CAST_SPELL, {at->getSpriteId()})); }

    HeroPlayer* player = nullptr;
    Hero* hero = nullptr;
    Monster* monster = nullptr;
};

TEST_F(SpellMessages, APotionGoesOnlyAtTheHeroAndIsDestroyedOnce) {
    Gem* potion = learn(T_POTION, HEAL);
    ASSERT_EQ(potion->getCharges(), 1);
    cast(monster);
    EXPECT_EQ(hero->getBodyPoints(), 100);
    EXPECT_EQ(potion->getCharges(), 1);
    cast(hero);
    EXPECT_GT(hero->getBodyPoints(), 100);
    EXPECT_EQ(potion->getCharges(), 0);
    EXPECT_EQ(countOf(player->received(), MsgType::SPELL_CAST), 1);
    // Spent: it heals no more until the client's answer takes it away.
    const int healed = hero->getBodyPoints();
    cast(hero);
    EXPECT_EQ(hero->getBodyPoints(), healed);
    EXPECT_TRUE(player->received().empty());
    player->send(clientMsg(ClientMsgType::SPELL_CHARGE_USED, {}));
    EXPECT_EQ(hero->countSpells(), 0);
    EXPECT_EQ(hero->getSelectedSpell(), nullptr);
    EXPECT_EQ(countOf(player->received(), MsgType::SPELL_REMOVED), 1);
    player->send(clientMsg(ClientMsgType::SPELL_CHARGE_USED, {}));
    EXPECT_TRUE(player->received().empty());
}

TEST_F(SpellMessages, AnUnlimitedGemKeepsItsChargesAndKeepsTheCastTimer) {
    Gem* gem = learn(T_GEM, BOLT);
    ASSERT_EQ(gem->getCharges(), 101);
    cast(monster);
    EXPECT_EQ(gem->getCharges(), 101);
    EXPECT_EQ(monster->getFrozen(), 1);
    EXPECT_EQ(countOf(player->received(), MsgType::SPELL_CAST), 0);
    EXPECT_TRUE(hero->getActionRequest().isQueued());
    // A second cast before the hero's cast timer allows one is dropped.
    monster->setFrozen(0);
    after(500);
    cast(monster);
    EXPECT_EQ(monster->getFrozen(), 0);
    after(600);
    cast(monster);
    EXPECT_EQ(monster->getFrozen(), 1);
    player->send(clientMsg(ClientMsgType::SPELL_CHARGE_USED, {}));
    EXPECT_EQ(gem->getCharges(), 101);
}

TEST_F(SpellMessages, UseItemWithEquipItemUsesABackpackPotionOnce) {
    auto* potion = new Gem(0, nullptr, 0, T_POTION, HEAL);
    potion->setCharges(5);
    ASSERT_TRUE(hero->placeBackpackItem(potion, 3));
    auto* bread = new Gem(0, nullptr, 0, T_POTION, HEAL);
    ASSERT_TRUE(hero->placeBackpackItem(bread, 4));
    player->received();
    const int id = hero->getSpriteId();
    // Refused: a slot outside the backpack, another spell than the item's, another target.
    player->send(clientMsg(ClientMsgType::USE_ITEM, {HEAL, id, 36}));
    player->send(clientMsg(ClientMsgType::USE_ITEM, {BOLT, id, 3}));
    player->send(clientMsg(ClientMsgType::USE_ITEM, {HEAL, monster->getSpriteId(), 3}));
    EXPECT_EQ(hero->getBodyPoints(), 100);
    EXPECT_EQ(hero->getInventoryItem(3), potion);

    // The stock client's pair: the potion goes, whatever its charges.
    player->send(clientMsg(ClientMsgType::USE_ITEM, {HEAL, id, 3}));
    player->send(clientMsg(ClientMsgType::EQUIP_ITEM, {1, 3, 0, 3, 0}));
    EXPECT_GT(hero->getBodyPoints(), 100);
    EXPECT_EQ(hero->getInventoryItem(3), nullptr);
    EXPECT_EQ(hero->getSelectedSpell(), nullptr);
    const int healed = hero->getBodyPoints();
    player->send(clientMsg(ClientMsgType::USE_ITEM, {HEAL, id, 3}));
    EXPECT_EQ(hero->getBodyPoints(), healed);
    EXPECT_EQ(hero->getInventoryItem(4), bread);
}

TEST_F(SpellMessages, TrapSpellsOnlyBesideTheirLinksOrWithDebugCommands) {
    setSpell(BOLT, 10, 5);
    const int id = hero->getSpriteId();
    player->send(clientMsg(ClientMsgType::SPELL_AT_ENTITY, {id, HEAL}));
    EXPECT_EQ(hero->getFrozen(), 0);
    EXPECT_EQ(hero->getBodyPoints(), 100);

    // A link whose centre is the neighbour cell (11, 10) carries the heal as its second trap.
    auto* link = new RegionMapLink;
    link->setCell(5 * (WIDTH / 2) + 5);
    link->setInt(8, HEAL);
    map.links().addTail(link);
    player->send(clientMsg(ClientMsgType::SPELL_AT_ENTITY, {monster->getSpriteId(), HEAL}));
    EXPECT_EQ(monster->getFrozen(), 0);
    player->send(clientMsg(ClientMsgType::SPELL_AT_ENTITY, {id, BOLT}));
    EXPECT_EQ(hero->getBodyPoints(), 100);
    player->send(clientMsg(ClientMsgType::SPELL_AT_ENTITY, {id, HEAL}));
    EXPECT_EQ(hero->getBodyPoints(), 110);  // the amount and the target hero's bonus
    EXPECT_EQ(hero->getStoredSpell(), HEAL);

    // Walked away, the trap is out of reach.
    hero->moveToCell(30, 30);
    player->send(clientMsg(ClientMsgType::SPELL_AT_ENTITY, {id, HEAL}));
    EXPECT_EQ(hero->getBodyPoints(), 110);
    server().debugCommands = 1;
    player->send(clientMsg(ClientMsgType::SPELL_AT_ENTITY, {id, HEAL}));
    EXPECT_EQ(hero->getBodyPoints(), 120);
}

}  // namespace
