// Two players on the sample world's start map cast over TCP: the selected spell gem at a monster
// (the region sees the effect, the caster pays mana), a one-charge potion to its end, an
// unlimited gem, the stock client's use of a backpack potion, and a trap spell away from traps.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "qel/foundation/MsgTypes.h"
#include "server/heroes/Hero.h"
#include "server/heroes/Treasure.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/ServedClient.h"
#include "server/world/DataTable.h"
#include "server/world/GameServer.h"
#include "server/world/Monster.h"
#include "server/world/MonsterNames.h"
#include "server/world/Region.h"
#include "tests/server/net/LiveServerFixture.h"
#include "tests/support/CheapAccounts.h"
#include "tests/support/PlayerRoad.h"
#include "tests/support/ScriptedRandom.h"
#include "tools/worldgen/WorldGen.h"

namespace {

constexpr int WAIT_MS = 10000;
constexpr int BOLT = 1;
constexpr int HEAL = 27;

std::vector<unsigned char> msg(int type, std::initializer_list<int> ints = {}) {
    std::vector<unsigned char> m{static_cast<unsigned char>(type)};
    for (int v : ints) pushTestInt(m, v);
    return m;
}

class SpellRoadThreaded : public ::testing::Test {
protected:
    SpellRoadThreaded() {
        resetAccountStore(cheapAccountSettings());
        teachPlayerLayouts();
        const std::pair<int, std::string> layouts[] = {
            {MsgType::SPELL_EFFECT, std::string(7, 'i')},
            {MsgType::SPELL_CAST, ""},
            {MsgType::SPELL_REMOVED, "i"},
            {MsgType::FREEZE_START, ""},
            {MsgType::FREEZE_END, ""},
            {MsgType::MOVEMENT_STOPPED, ""},
            {MsgType::ENTITY_KILLED, "ii"},
        };
        for (const auto& [type, fields] : layouts) ScriptedClient::setLayout(type, fields);
    }
    ~SpellRoadThreaded() override { resetAccountStore(); }

    bool withHero(ScriptedClient& c, const std::function<void(Hero&)>& fn) { return live->withHero(c, fn); }
    // The types the client receives for the payload, up to the answer of a PING sent after it.
    std::vector<int> answerTo(ScriptedClient& c, const std::vector<unsigned char>& payload) {
        return answerTypes(c, payload, WAIT_MS);
    }
    static int count(const std::vector<int>& types, int type) {
        return static_cast<int>(std::count(types.begin(), types.end(), type));
    }

    MonsterType orc;
    std::unique_ptr<LiveServer> live;
};

TEST_F(SpellRoadThreaded, CastingOverTcp) {
    orc.name = "orc";
    live = std::make_unique<LiveServer>(
        [](WorldFixture& world) { ASSERT_TRUE(writeSampleWorld(world.baseDir())); });
    ASSERT_TRUE(live->started());
    auto a = live->session("127.0.0.2", true);
    auto b = live->session("127.0.0.3", true);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(enterWorldByRoad(*a, "ann", "Ann", true), 0);
    ASSERT_EQ(enterWorldByRoad(*b, "bob", "Bob", true), 0);
    ScriptedRandom rolls(ScriptedRandom::WhenEmpty::Low);

    // The spells, a monster beside Ann, and her items: a gem of unlimited charges and a potion
    // of one in the spellbook, a potion in the backpack.
    int monster = 0, annId = 0;
    Gem *gem = nullptr, *potion = nullptr, *flask = nullptr;
    ASSERT_TRUE(withHero(*a, [&](Hero& h) {
        DataTable& t = live->server().dataTables;
        for (int n : {BOLT, HEAL}) {
            t.setCell(SPELL_TABLE, n, 2, 5);   // mana
            t.setCell(SPELL_TABLE, n, 3, 30);  // range
            t.setCell(SPELL_TABLE, n, 9, 0);
            t.setCell(SPELL_TABLE, n, 10, n == HEAL ? -5 : 5);
            t.setCell(SPELL_TABLE, n, 11, n == HEAL ? -5 : 5);
        }
        const int zero[1] = {0};
        if (t.rowCount(MONSTER_TABLE) == 0) t.setRow(0, MONSTER_TABLE, zero, 1);
        t.setCell(MONSTER_TABLE, 0, 4, 1000);
        QEL_Pair cells[4];
        if (h.freeNeighbourCells(cells) == 0) return;
        monster =
            (new Monster(Location(h.getRegion(), cells[0].x, cells[0].y), &orc, nullptr, 0))->getSpriteId();
        annId = h.getSpriteId();
        h.setManaPoints(50);
        h.setBodyPoints(h.getMaxBodyPoints() / 2);
        h.clearSpellbook();
        gem = new Gem(0, nullptr, 0, T_GEM, BOLT);
        potion = new Gem(0, nullptr, 0, T_POTION, HEAL);
        flask = new Gem(0, nullptr, 0, T_POTION, HEAL);
        EXPECT_EQ(h.addSpellGem(gem), 1);
        EXPECT_EQ(h.addSpellGem(potion), 1);
        for (int s = 0; s < BACKPACK_SLOTS && flask; s++)
            if (!h.getInventoryItem(s) && h.placeBackpackItem(flask, s)) flask = nullptr;
    }));
    ASSERT_NE(monster, 0);
    ASSERT_EQ(flask, nullptr);
    ASSERT_EQ(gem->getCharges(), 101);
    ASSERT_EQ(potion->getCharges(), 1);
    answerTo(*b, {});

    // The gem at the monster: Ann pays mana, the region sees the effect.
    auto cast = msg(ClientMsgType::SELECT_SPELL, {BOLT});
    const auto at = msg(ClientMsgType::CAST_SPELL, {monster});
    cast.insert(cast.end(), at.begin(), at.end());
    std::vector<int> seen = answerTo(*a, cast);
    EXPECT_EQ(count(seen, MsgType::MANA), 1);
    ScriptedMsg m;
    ASSERT_TRUE(b->waitFor(MsgType::SPELL_EFFECT, m, WAIT_MS));
    EXPECT_EQ(readTestInt(m.bytes, 1), annId);
    EXPECT_EQ(readTestInt(m.bytes, 5), monster);
    int charges = 0;
    ASSERT_TRUE(withHero(*a, [&](Hero&) { charges = gem->getCharges(); }));
    EXPECT_EQ(charges, 101);

    // The potion at Ann herself: SPELL_CAST, and the answer destroys it.
    auto drink = msg(ClientMsgType::SELECT_SPELL, {HEAL});
    const auto self = msg(ClientMsgType::CAST_SPELL, {annId});
    drink.insert(drink.end(), self.begin(), self.end());
    seen = answerTo(*a, drink);
    EXPECT_EQ(count(seen, MsgType::SPELL_CAST), 1);
    seen = answerTo(*a, msg(ClientMsgType::SPELL_CHARGE_USED));
    EXPECT_EQ(count(seen, MsgType::SPELL_REMOVED), 1);
    int spells = -1;
    ASSERT_TRUE(withHero(*a, [&](Hero& h) { spells = h.countSpells(); }));
    EXPECT_EQ(spells, 1);

    // The stock client's use of the backpack potion: USE_ITEM, then EQUIP_ITEM; once.
    int slot = -1, body = 0;
    ASSERT_TRUE(withHero(*a, [&](Hero& h) {
        for (int s = 0; s < BACKPACK_SLOTS; s++) {
            Treasure* t = h.getInventoryItem(s);
            if (t && t->asGem() && t->asGem()->getGemKind() == T_POTION) slot = s;
        }
        h.setBodyPoints(1);
        body = h.getBodyPoints();
    }));
    ASSERT_GE(slot, 0);
    auto use = msg(ClientMsgType::USE_ITEM, {HEAL, annId, slot});
    const auto equip = msg(ClientMsgType::EQUIP_ITEM, {1, slot, slot / 9, slot % 9, 0});
    use.insert(use.end(), equip.begin(), equip.end());
    answerTo(*a, use);
    answerTo(*a, use);
    int healed = 0;
    bool emptied = false;
    ASSERT_TRUE(withHero(*a, [&](Hero& h) {
        healed = h.getBodyPoints();
        emptied = h.getInventoryItem(slot) == nullptr;
    }));
    EXPECT_EQ(healed, body + 15);  // the amount and both bonuses of the hero
    EXPECT_TRUE(emptied);

    // A trap spell away from every trap link changes nothing.
    seen = answerTo(*a, msg(ClientMsgType::SPELL_AT_ENTITY, {annId, HEAL}));
    EXPECT_EQ(count(seen, MsgType::FREEZE_START), 0);
    int after = 0;
    ASSERT_TRUE(withHero(*a, [&](Hero& h) { after = h.getBodyPoints(); }));
    EXPECT_EQ(after, healed);
}

}  // namespace
