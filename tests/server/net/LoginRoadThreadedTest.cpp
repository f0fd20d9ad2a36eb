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
#include "server/heroes/PasswordWorker.h"
#include "server/heroes/Treasure.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/NpcReach.h"
#include "server/net/ServedClient.h"
#include "server/world/GameServer.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"
#include "tests/server/net/LiveServerFixture.h"
#include "tests/support/CheapAccounts.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/PlayerRoad.h"
#include "tests/support/SampleTown.h"
#include "tools/worldgen/WorldGen.h"

namespace {

constexpr int WAIT_MS = 10000;

std::vector<unsigned char> msg(int type) {
    return {static_cast<unsigned char>(type)};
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
        teachPlayerLayouts();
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
        ASSERT_EQ(enterWorldByRoad(*a, "ann", "Ann", true), 0);
        Kept seen;
        ASSERT_TRUE(readHero(live, a->clientId(), seen));
        EXPECT_EQ(seen.region, "StartMap");

        // A second player: the first sees it appear and hears of it.
        auto b = live.session("127.0.0.3", true);
        ASSERT_TRUE(b);
        ASSERT_EQ(enterWorldByRoad(*b, "bob", "Bob", true), 0);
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
        ASSERT_TRUE(travelByLink(*a, "ToDarkWood"));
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
    ASSERT_EQ(enterWorldByRoad(*a, "ann", "Ann", false), 0);
    Kept after;
    ASSERT_TRUE(readHero(again, a->clientId(), after));
    EXPECT_TRUE(after == before);
    EXPECT_EQ(after.base.strength, before.base.strength);
    EXPECT_EQ(after.level, 4);
    std::filesystem::remove_all(keep);
}

// GAME_COMMAND 142 from a session that has not listed its account: the password is checked on
// the password workers like any first log-in, the world goes on meanwhile, and the entry
// follows the answer.
TEST_F(LoginRoadThreaded, EnteringWithoutAListChecksThePasswordOffTheWorldThread) {
    DiagCapture diag;
    LiveServer live([](WorldFixture& world) { ASSERT_TRUE(writeSampleWorld(world.baseDir())); });
    ASSERT_TRUE(live.started());
    auto maker = live.session("127.0.0.2", true);
    ASSERT_TRUE(maker);
    // The maker makes the character but stays out of the world: a character plays in one session.
    ScriptedMsg listed;
    ASSERT_TRUE(passRoadVersionCheck(*maker));
    ASSERT_TRUE(maker->sendFrame(roadCreateMsg("ann", "Ann")));
    ASSERT_TRUE(maker->sendFrame(roadAccountMsg(ClientMsgType::LIST_CHARACTERS, "ann")));
    ASSERT_TRUE(maker->waitFor(MsgType::CHARACTER_SLOT, listed, WAIT_MS));

    auto entrant = live.session("127.0.0.3", true);
    auto guesser = live.session("127.0.0.4", true);
    ASSERT_TRUE(entrant && guesser);
    ASSERT_TRUE(passRoadVersionCheck(*entrant) && passRoadVersionCheck(*guesser));
    passwordWorker().holdForTests(true);
    ASSERT_TRUE(entrant->sendFrame(roadEnterMsg("ann")));
    ASSERT_TRUE(guesser->sendFrame(roadEnterMsg("ann", "guess")));
    const bool waited = LiveServer::waitUntil([] { return passwordWorker().outstanding() == 2; }, 5000);
    EXPECT_TRUE(waited);
    EXPECT_GE(pingRoundTripMs(*maker, 5000), 0.0);
    passwordWorker().holdForTests(false);
    ScriptedMsg m;
    ASSERT_TRUE(entrant->waitFor(MsgType::ENTER_GAME, m, WAIT_MS));
    EXPECT_EQ(readTestInt(m.bytes, 1), 0);
    Kept seen;
    ASSERT_TRUE(readHero(live, entrant->clientId(), seen));
    EXPECT_EQ(seen.region, "StartMap");
    EXPECT_TRUE(LiveServer::waitUntil([] { return passwordWorker().outstanding() == 0; }, 5000));
    EXPECT_FALSE(readHero(live, guesser->clientId(), seen));
    EXPECT_EQ(guesser->countInInbox(MsgType::ENTER_GAME), 0);
    EXPECT_EQ(
        diag.count("GAME_COMMAND 142 - account not proved, client " + std::to_string(guesser->clientId())),
        1);
}

}  // namespace

namespace {

std::vector<unsigned char> intsMsg(int type, std::initializer_list<int> ints) {
    auto m = msg(type);
    for (int v : ints) pushTestInt(m, v);
    return m;
}

// In MERCHANT_STOCK_ITEM: type byte, graphic, then the item record (kind first, value 17th).
constexpr size_t STOCK_KIND_AT = 5;
constexpr size_t STOCK_VALUE_AT = 5 + 16 * 4;

TEST_F(LoginRoadThreaded, APlayerBuysFromTheTownsWeaponMerchantAndSellsBack) {
    LiveServer live([](WorldFixture& world) { ASSERT_TRUE(writeSampleWorld(world.baseDir())); });
    ASSERT_TRUE(live.started());
    auto a = live.session("127.0.0.4", true);
    ASSERT_TRUE(a);
    ASSERT_EQ(enterWorldByRoad(*a, "cid", "Cid", true), 0);

    // Tobin trades only with a hero beside him: from farther away he says nothing. Where she
    // enters may be within his reach already: steps up her column take her out of it.
    int hx = 0, hy = 0;
    Kept start;
    ASSERT_TRUE(readHero(live, a->clientId(), start, [&](Hero& h) { h.getXY(hx, hy); }));
    auto withinReach = [&] {
        const int dc = hx - 2 * TOBIN_X, dr = hy - 2 * TOBIN_Y;
        return dc * dc + dr * dr < NPC_REACH * NPC_REACH;
    };
    while (withinReach()) {
        hy -= 2;
        ASSERT_TRUE(a->sendFrame(intsMsg(ClientMsgType::PATH_STEP, {hx, hy, 0})));
    }
    DiagCapture diag;
    ASSERT_TRUE(a->sendFrame(intsMsg(ClientMsgType::REQUEST_MERCHANT_STOCK, {0, TOBIN_X, TOBIN_Y})));
    for (auto [x, y] : walkBesideTobin(hx, hy))
        ASSERT_TRUE(a->sendFrame(intsMsg(ClientMsgType::PATH_STEP, {x, y, 0})));

    // Beside him, the stock: 18 weapons between the list's two ends.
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
    EXPECT_EQ(diag.count("REQUEST_MERCHANT_STOCK - client " + std::to_string(a->clientId())), 1);
    EXPECT_EQ(a->countInInbox(MsgType::MERCHANT_STOCK_BEGIN), 0);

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
