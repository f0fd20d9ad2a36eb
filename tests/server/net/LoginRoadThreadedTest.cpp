// The whole road of a player over TCP on the sample world: version check, characters, game data,
// the start map's download, entering the world, a second player, chat, travel through a map link,
// saving, and the character as it loads again after a restart of the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qel/foundation/MsgTypes.h"
#include "server/heroes/AccountStore.h"
#include "server/heroes/Hero.h"
#include "server/heroes/Treasure.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/ServedClient.h"
#include "server/world/GameServer.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"
#include "tests/server/net/LiveServerFixture.h"
#include "tests/support/CheapAccounts.h"
#include "tools/worldgen/WorldGen.h"

namespace {

constexpr int WAIT_MS = 10000;

// The layouts of what a player receives on this road, so that every message is split apart.
void teachLayouts() {
    const std::string record = std::string(17, 'i') + "s";  // an item's description
    const std::pair<int, std::string> layouts[] = {
        {MsgType::CHARACTER_SLOT, "iiisi"},
        {MsgType::CHARACTER_SAVED, ""},
        {MsgType::HERO_RECORD, "ss" + std::string(32, 'i')},
        {MsgType::HERO_STATS, std::string(25, 'i')},
        {MsgType::HERO_PLACED, std::string(7, 'i')},
        {MsgType::SPRITE_APPEAR, "iiiiiiisii"},
        {MsgType::SPRITE_REMOVE, "i"},
        {MsgType::EQUIPMENT_ITEM, "ii" + record},
        {MsgType::BACKPACK_ITEM, "iii" + record},
        {MsgType::BACKPACK_ITEM_LOADED, "iii" + record},
        {MsgType::SPELL_ADDED, std::string(9, 'i')},
        {MsgType::SPELLBOOK_END, ""},
        {MsgType::SKILL_VALUES, "iii"},
        {MsgType::EXPERIENCE, std::string(7, 'i')},
        {MsgType::FAMILY, "si"},
        {MsgType::UPDATE_HERO_SPRITE, "ii"},
        {MsgType::WALK_SPEED, "i"},
        {MsgType::COMBAT_RELEASE, "i"},
        {MsgType::PLAYER_LIST_ENTRY, "iis"},
        {MsgType::CHAT_MESSAGE, "iss"},
        {MsgType::RETURN_POSITION, "iis"},
        {MsgType::GOLD_PILE, "ii"},
        {MsgType::ITEM_SLOT_CLEARED, "ii"},
        {MsgType::HIT_POINTS, "i"},
        {MsgType::MANA, "i"},
        {MsgType::SPRITE_HIT_POINTS, "ii"},
        {MsgType::MERCHANT_STOCK_BEGIN, "i"},
        {MsgType::MERCHANT_STOCK_ITEM, "i" + record},
        {MsgType::MERCHANT_STOCK_END, ""},
        {MsgType::SELL_LIST_BEGIN, "i"},
        {MsgType::SELL_LIST_ITEM, "ii" + record + "i"},
        {MsgType::SELL_LIST_END, ""},
    };
    for (const auto& [type, fields] : layouts) ScriptedClient::setLayout(type, fields);
}

std::vector<unsigned char> msg(int type) {
    return {static_cast<unsigned char>(type)};
}

std::vector<unsigned char> accountMsg(int type, const std::string& user) {
    auto m = msg(type);
    pushTestString(m, user);
    pushTestString(m, "pw");
    return m;
}

// Acknowledges the download until MAP_COMPLETE.
bool finishDownload(ScriptedClient& c) {
    ScriptedMsg m;
    for (int n = 0; n < 200; ++n) {
        if (!c.sendType(ClientMsgType::MAP_CHUNK_ACK)) return false;
        for (;;) {
            if (!c.next(m, WAIT_MS)) return false;
            if (m.type == MsgType::MAP_COMPLETE) return true;
            if (m.type == MsgType::MAP_TILE && m.bytes.size() > 5 && m.bytes[5] == TILE_LIST_END) break;
            if (m.type == MsgType::MAP_TILE && m.bytes.size() > 5 && m.bytes[5] == TILE_LIST_LINKS) break;
        }
    }
    return false;
}

// Version check, a character in slot 0 (created when asked), the game data, the start map and
// GAME_COMMAND 142 up to ENTER_GAME; the ENTER_GAME result, or -1 when the road broke off.
int login(ScriptedClient& c, const std::string& user, const std::string& name, bool create) {
    ScriptedMsg m;
    auto version = msg(ClientMsgType::CLIENT_VERSION);
    pushTestInt(version, 124);
    if (!c.sendFrame(version) || !c.waitFor(MsgType::VERSION_CHECK, m, WAIT_MS) ||
        readTestInt(m.bytes, 1) != 0)
        return -1;
    if (create) {
        auto make = accountMsg(ClientMsgType::CREATE_CHARACTER, user);
        pushTestInt(make, 0);
        pushTestString(make, name);
        for (int v : {0, int{CLASS_KNIGHT}, 0, 0}) pushTestInt(make, v);
        if (!c.sendFrame(make)) return -1;
    }
    if (!c.sendFrame(accountMsg(ClientMsgType::LIST_CHARACTERS, user)) ||
        !c.waitFor(MsgType::CHARACTER_SLOT, m, WAIT_MS))
        return -1;
    auto data = msg(ClientMsgType::REQUEST_GAME_DATA);
    pushTestInt(data, 0);
    if (!c.sendFrame(data) || !c.waitFor(MsgType::LOADING_GAME_DATA, m, WAIT_MS)) return -1;
    auto play = msg(ClientMsgType::PLAY_CHARACTER);
    pushTestInt(play, 1);
    if (!c.sendFrame(play) || !c.waitFor(MsgType::MAP_START, m, WAIT_MS) || !finishDownload(c)) return -1;
    auto enter = accountMsg(ClientMsgType::GAME_COMMAND, user);
    enter.erase(enter.begin() + 1, enter.end());
    pushTestInt(enter, ClientMsgType::GAME_COMMAND_ENTER_WORLD);
    pushTestString(enter, user);
    pushTestString(enter, "pw");
    pushTestInt(enter, 0);
    if (!c.sendFrame(enter)) return -1;
    if (!c.waitFor(MsgType::HERO_RECORD, m, WAIT_MS) || !c.waitFor(MsgType::HERO_STATS, m, WAIT_MS) ||
        !c.waitFor(MsgType::ENTER_GAME, m, WAIT_MS))
        return -1;
    return readTestInt(m.bytes, 1);
}

// What a character file keeps of a hero, read on the world thread.
struct Kept {
    HeroValues base;
    int level = 0, equipped = 0, carried = 0, spells = 0;
    std::string region;
    bool operator==(const Kept& o) const {
        return base == o.base && level == o.level && equipped == o.equipped && carried == o.carried &&
               spells == o.spells;
    }
};

bool readHero(LiveServer& live, uint32_t clientId, Kept& out, const std::function<void(Hero&)>& change = {}) {
    bool found = false;
    const bool ran = live.world().runOnWorld([&] {
        ServedClient* client = live.server().findClient(static_cast<int>(clientId));
        Hero* hero = client ? client->getHero() : nullptr;
        if (!hero) return;
        if (change) change(*hero);
        found = true;
        out.base = hero->base();
        out.level = hero->getLevel();
        for (int s = 1; s <= EQUIPMENT_SLOTS; ++s) out.equipped += hero->getEquipment(s) ? 1 : 0;
        for (int s = 0; s < BACKPACK_SLOTS; ++s) out.carried += hero->getInventoryItem(s) ? 1 : 0;
        out.spells = hero->countSpells();
        out.region = hero->getRegion() ? hero->getRegion()->getName().getText() : "";
    });
    return ran && found;
}

class LoginRoadThreaded : public ::testing::Test {
protected:
    LoginRoadThreaded() {
        resetAccountStore(cheapAccountSettings());
        teachLayouts();
    }
    ~LoginRoadThreaded() override { resetAccountStore(); }
};

TEST_F(LoginRoadThreaded, TwoPlayersEnterChatTravelSaveAndComeBackAfterARestart) {
    // The accounts, carried over the restart.
    char keepName[] = "/tmp/orrin-accounts-XXXXXX";
    ASSERT_NE(mkdtemp(keepName), nullptr);
    const std::string keep = keepName;
    Kept before;
    {
        LiveServer live([](WorldFixture& world) { ASSERT_TRUE(writeSampleWorld(world.baseDir())); });
        ASSERT_TRUE(live.started());
        auto a = live.session("127.0.0.2", true);
        ASSERT_TRUE(a);
        ASSERT_EQ(login(*a, "ann", "Ann", true), 0);
        Kept seen;
        ASSERT_TRUE(readHero(live, a->clientId(), seen));
        EXPECT_EQ(seen.region, "StartMap");

        // A second player: the first sees it appear and hears of it.
        auto b = live.session("127.0.0.3", true);
        ASSERT_TRUE(b);
        ASSERT_EQ(login(*b, "bob", "Bob", true), 0);
        ScriptedMsg m;
        EXPECT_TRUE(a->waitFor(MsgType::SPRITE_APPEAR, m, WAIT_MS));
        ASSERT_TRUE(a->waitFor(MsgType::PLAYER_LIST_ENTRY, m, WAIT_MS));
        EXPECT_EQ(readTestInt(m.bytes, 1), static_cast<int>(b->clientId()));

        // Chat to everybody reaches both.
        auto chat = msg(ClientMsgType::CHAT);
        pushTestInt(chat, -1);
        pushTestString(chat, "hello");
        ASSERT_TRUE(a->sendFrame(chat));
        EXPECT_TRUE(a->waitFor(MsgType::CHAT_MESSAGE, m, WAIT_MS));
        EXPECT_TRUE(b->waitFor(MsgType::CHAT_MESSAGE, m, WAIT_MS));

        // Through the link to the wood: its download, then the arrival.
        auto follow = msg(ClientMsgType::FOLLOW_MAP_LINK);
        pushTestString(follow, "ToDarkWood");
        ASSERT_TRUE(a->sendFrame(follow));
        ASSERT_TRUE(a->waitFor(MsgType::MAP_START, m, WAIT_MS));
        ASSERT_TRUE(finishDownload(*a));
        auto arrive = msg(ClientMsgType::GAME_COMMAND);
        pushTestInt(arrive, ClientMsgType::GAME_COMMAND_MAP_LINK);
        pushTestString(arrive, "ToDarkWood");
        pushTestString(arrive, "");
        ASSERT_TRUE(a->sendFrame(arrive));
        ASSERT_TRUE(a->waitFor(MsgType::HERO_PLACED, m, WAIT_MS));
        ASSERT_TRUE(readHero(live, a->clientId(), seen));
        EXPECT_EQ(seen.region, "DarkWood");

        // Saved from the menu: confirmed.
        ASSERT_TRUE(readHero(live, a->clientId(), before, [](Hero& h) {
            h.base().strength += 7;
            h.setLevel(4);
        }));
        auto save = msg(ClientMsgType::SAVE_CHARACTER);
        for (int v : {0, 1, 1, 2, 3, 4, 5, 6}) pushTestInt(save, v);
        ASSERT_TRUE(a->sendFrame(save));
        ASSERT_TRUE(a->waitFor(MsgType::CHARACTER_SAVED, m, WAIT_MS));
        EXPECT_GT(before.spells, 0);
        EXPECT_GT(before.equipped + before.carried, 0);
        std::filesystem::copy(live.world().path("characters"), keep + "/characters",
                              std::filesystem::copy_options::recursive);
    }
    LiveServer again([&](WorldFixture& world) {
        ASSERT_TRUE(writeSampleWorld(world.baseDir()));
        std::filesystem::copy(keep + "/characters", world.path("characters"),
                              std::filesystem::copy_options::recursive);
    });
    ASSERT_TRUE(again.started());
    auto a = again.session("127.0.0.2", true);
    ASSERT_TRUE(a);
    ASSERT_EQ(login(*a, "ann", "Ann", false), 0);
    Kept after;
    ASSERT_TRUE(readHero(again, a->clientId(), after));
    EXPECT_TRUE(after == before);
    EXPECT_EQ(after.base.strength, before.base.strength);
    EXPECT_EQ(after.level, 4);
    std::filesystem::remove_all(keep);
}

}  // namespace

namespace {

std::vector<unsigned char> intsMsg(int type, std::initializer_list<int> ints) {
    auto m = msg(type);
    for (int v : ints) pushTestInt(m, v);
    return m;
}

// Tobin, the sample town's weapon merchant, stands at half-grid (14, 26) of the start map.
constexpr int TOBIN_X = 14;
constexpr int TOBIN_Y = 26;
// In MERCHANT_STOCK_ITEM: type byte, graphic, then the item record (kind first, value 17th).
constexpr size_t STOCK_KIND_AT = 5;
constexpr size_t STOCK_VALUE_AT = 5 + 16 * 4;

TEST_F(LoginRoadThreaded, APlayerBuysFromTheTownsWeaponMerchantAndSellsBack) {
    LiveServer live([](WorldFixture& world) { ASSERT_TRUE(writeSampleWorld(world.baseDir())); });
    ASSERT_TRUE(live.started());
    auto a = live.session("127.0.0.4", true);
    ASSERT_TRUE(a);
    ASSERT_EQ(login(*a, "cid", "Cid", true), 0);

    // The stock: 18 weapons between the list's two ends.
    ASSERT_TRUE(a->sendFrame(intsMsg(ClientMsgType::REQUEST_MERCHANT_STOCK, {0, TOBIN_X, TOBIN_Y})));
    ScriptedMsg m;
    ASSERT_TRUE(a->waitFor(MsgType::MERCHANT_STOCK_BEGIN, m, WAIT_MS));
    EXPECT_EQ(readTestInt(m.bytes, 1), 18);
    std::vector<int> prices;
    while (a->next(m, WAIT_MS) && m.type != MsgType::MERCHANT_STOCK_END) {
        if (m.type != MsgType::MERCHANT_STOCK_ITEM) continue;
        const int kind = readTestInt(m.bytes, STOCK_KIND_AT);
        EXPECT_TRUE(kind >= T_EDGED && kind <= T_AXE) << kind;
        prices.push_back(readTestInt(m.bytes, STOCK_VALUE_AT));
    }
    ASSERT_EQ(m.type, MsgType::MERCHANT_STOCK_END);
    ASSERT_EQ(prices.size(), 18u);

    // With the gold for it the cheapest place is bought at its price.
    const int place = static_cast<int>(std::min_element(prices.begin(), prices.end()) - prices.begin());
    int gold = 0;
    Kept before;
    ASSERT_TRUE(readHero(live, a->clientId(), before, [&](Hero& h) {
        h.addGold(Gold::pile(prices[place]));
        gold = h.countGold();
    }));
    ASSERT_TRUE(a->sendFrame(intsMsg(ClientMsgType::BUY_ITEM, {TOBIN_X, TOBIN_Y, place})));
    // The pile the gold was added to is reported first; the payment changes it again.
    do {
        ASSERT_TRUE(a->waitFor(MsgType::GOLD_PILE, m, WAIT_MS));
    } while (readTestInt(m.bytes, 1) != gold - prices[place]);
    int left = 0;
    Kept bought;
    ASSERT_TRUE(readHero(live, a->clientId(), bought, [&](Hero& h) { left = h.countGold(); }));
    EXPECT_EQ(left, gold - prices[place]);
    EXPECT_EQ(bought.equipped + bought.carried, before.equipped + before.carried + 1);

    // What Tobin would buy back, and a sale of the first entry for the listed price (a price
    // below one piece is listed as one and pays nothing).
    ASSERT_TRUE(a->sendFrame(intsMsg(ClientMsgType::REQUEST_SELL_LIST, {0, TOBIN_X, TOBIN_Y})));
    ASSERT_TRUE(a->waitFor(MsgType::SELL_LIST_BEGIN, m, WAIT_MS));
    EXPECT_GE(readTestInt(m.bytes, 1), 1);
    ASSERT_TRUE(a->waitFor(MsgType::SELL_LIST_ITEM, m, WAIT_MS));
    const int listed = readTestInt(m.bytes, 5);
    ASSERT_TRUE(a->waitFor(MsgType::SELL_LIST_END, m, WAIT_MS));
    ASSERT_TRUE(a->sendFrame(intsMsg(ClientMsgType::SELL_ITEM, {0, 0, 0, 0})));
    ASSERT_TRUE(a->waitFor(MsgType::ITEM_SLOT_CLEARED, m, WAIT_MS));
    int after = 0;
    Kept sold;
    ASSERT_TRUE(readHero(live, a->clientId(), sold, [&](Hero& h) { after = h.countGold(); }));
    EXPECT_TRUE(after - left == listed || (listed == 1 && after == left))
        << after << " " << left << " " << listed;
    EXPECT_EQ(sold.equipped + sold.carried, before.equipped + before.carried);
}

}  // namespace
