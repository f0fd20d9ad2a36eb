// The trade and point screens against our own server host on the sample world, in single player:
// a hero with two level-ups and a purse buys the cheapest of Tobin's weapons, sells it back and
// puts three points on Strength, which the server still shows after the next log-in, with the
// rest of the points left.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "OrrinClient/CharacterSlots.h"
#include "OrrinClient/PipeComm.h"
#include "client/screens/DlgBuy.h"
#include "client/screens/HeroNumbers.h"
#include "client/screens/ScrBackpack.h"
#include "client/screens/ScrCharStats.h"
#include "client/screens/ScrHero.h"
#include "client/screens/ScrMerchant.h"
#include "client/screens/ScrSell.h"
#include "client/screens/StatSkillScr.h"
#include "client/view/ClientMap.h"
#include "client/view/ClientSprite.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/graphics/map/QEL_TiledMap.h"
#include "server/heroes/CharacterFile.h"
#include "server/heroes/items/Gold.h"
#include "tests/client/screens/ScreenFixture.h"
#include "tests/support/SampleTown.h"
#include "tests/support/ToolProcess.h"

namespace {

constexpr int PURSE = 5000;

struct Folder {
    Folder() {
        char pattern[] = "/tmp/orrin-trade-road-XXXXXX";
        path = ::mkdtemp(pattern) ? pattern : "";
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

// One session of the client with the server host in a child process.
class Session {
public:
    explicit Session(const std::string& world) {
        resetClientMap();
        ClientGlobals& g = f.g();
        g.userName = "tobfan";
        g.password = "pw";
        auto pipe = std::make_unique<QEL_DLL_ClientComm>();
        opened = pipe->open(toolPath("serverhost"), world);
        g.comm = std::move(pipe);
        g.outBuffer.setConnect(1);
        g.outBuffer.sendEmptyFrame();
    }
    ~Session() {
        ClientGlobals& g = f.g();
        if (g.comm) {
            g.outBuffer.putByte(ClientMsgType::LOGOUT);
            g.outBuffer.send();
            // The server saves the hero of a client that logged out on its next rounds.
            until([] { return false; }, 2000);
            g.comm->shutdown();
            g.comm.reset();
        }
        resetClientMap();
    }
    bool until(const std::function<bool()>& done, int ms = 30000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            f.g().processServerMessages();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    bool enterWorld() {
        ClientGlobals& g = f.g();
        if (!until([&] { return g.slots.created[0] != 0; })) return false;
        playCharacter(0);
        return until([&] { return g.inGame == 1 && clientMap().getHeroSprite() != nullptr; }, 60000);
    }
    // The hero steps across the town to the cell beside Tobin, as the walk timer sends the steps.
    void stepBesideTobin() {
        // The figure's cell from its pixel position (it has no pictures here to measure).
        const QEL_BaseSprite* hero = clientMap().getHeroSprite();
        QEL_TiledMap* map = hero->getMap();
        int col = 0, row = 0;
        map->screenToTileFine(hero->getX() + map->getTileWidth() / 2, hero->getY() - map->getTileHeight() / 2,
                              col, row);
        ClientGlobals& g = f.g();
        for (auto [x, y] : walkBesideTobin(col, row)) {
            g.outBuffer.putByte(ClientMsgType::PATH_STEP);
            for (int v : {x, y, 0}) g.outBuffer.pushInt(v);
            g.outBuffer.send();
        }
    }
    // The items the hero carries and wears.
    int filledSlots() {
        ClientGlobals& g = f.g();
        int n = 0;
        for (int s = 0; s < ScrBackpack::SLOTS; ++s) n += g.scrBackpack->itemAt(s).kind != -1;
        for (int s = 0; s < ScrHero::SLOTS; ++s) n += !g.scrHero->isSlotFree(s);
        return n;
    }

    ScreenFixture f{true};
    bool opened = false;
};

TEST(TradeRoadTest, BuyTheCheapestSellItBackAndSpendThreePointsOnStrength) {
    Folder tmp;
    const std::string world = tmp.path + "/world";
    ASSERT_EQ(waitExit(spawnTool({toolPath("worldgen"), world}, tmp.path + "/gen.txt"), 60000), 0);

    // The hero is made, then given two level-ups and a purse while the server is down.
    {
        Session s(world);
        ASSERT_TRUE(s.opened);
        ASSERT_TRUE(
            s.until([&] { return s.f.g().connectionState == CONN_ESTABLISHED && s.f.g().slots.loginSent; }));
        sendCreateCharacter(0, "Fenn", 0, 0, 0);
        ASSERT_TRUE(s.until([&] {
            sendListCharacters();
            return s.f.g().slots.levels[0] > 0;
        }));
    }
    // The account's folder is its name in hex.
    const std::string file = world + "/characters/746f6266616e/0.dat";
    {
        CharacterRecord record;
        ASSERT_TRUE(readCharacterFile(file, record, true)) << file;
        record.levelsUp = 2;
        record.pendingPoints = 0;
        for (Treasure*& slot : record.backpack)
            if (!slot) {
                slot = Gold::pile(PURSE);
                break;
            }
        ASSERT_TRUE(writeCharacterFile(file, record, record.version));
    }

    int strength = 0, raised = 0, left = 0;
    {
        Session s(world);
        ClientGlobals& g = s.f.g();
        ASSERT_TRUE(s.enterWorld());
        strength = g.hero->stats[ClientHero::STRENGTH];
        EXPECT_EQ(hero_numbers::levelUps(*g.hero), 2);
        // The purse joins the gold the hero starts with.
        ASSERT_TRUE(s.until([&] { return g.scrBackpack->totalGold() >= PURSE; }));
        const int gold = g.scrBackpack->totalGold();

        // Beside Tobin, the stock: rows filled by the usability answers.
        s.stepBesideTobin();
        g.merchantNpc = 0, g.merchantX = TOBIN_X, g.merchantY = TOBIN_Y;
        g.scrMerchant->setMerchantCell(TOBIN_X, TOBIN_Y);
        g.scrSell->requestStock();
        ScrMerchant& m = *g.scrMerchant;
        ASSERT_TRUE(s.until([&] { return !m.rowName(17).empty(); }));
        int cheapest = 0;
        for (int k = 1; k < 18; ++k)
            if (TradeScreen::priceValue(m.rowPrice(k).c_str()) <
                TradeScreen::priceValue(m.rowPrice(cheapest).c_str()))
                cheapest = k;
        const int price = TradeScreen::priceValue(m.rowPrice(cheapest).c_str());
        ASSERT_FALSE(m.isUnaffordable(cheapest));
        const int carried = s.filledSlots();
        m.onRowClick(1, cheapest);
        ASSERT_TRUE(g.dlgBuy->isUp());
        g.dlgBuy->onChoice(DlgBuy::CHOICE_YES);
        ASSERT_TRUE(s.until([&] { return g.scrBackpack->totalGold() == gold - price; })) << price;
        ASSERT_TRUE(s.until([&] { return s.filledSlots() == carried + 1; }));
        EXPECT_EQ(m.getGold(), gold - price);

        // Sold back: the first row of the sell list is a weapon the hero carries.
        m.requestSellList();
        ScrSell& sell = *g.scrSell;
        ASSERT_TRUE(s.until([&] { return sell.rowShowsPicture(0) || !sell.rowName(0).empty(); }));
        const int listed = TradeScreen::priceValue(sell.rowPrice(0).c_str());
        sell.onRowClick(1, 0);
        ASSERT_TRUE(g.dlgBuy->isUp());
        g.dlgBuy->onChoice(DlgBuy::CHOICE_YES);
        ASSERT_TRUE(s.until([&] { return s.filledSlots() == carried; }));
        ASSERT_TRUE(s.until([&] { return g.scrBackpack->totalGold() >= gold - price; }));
        EXPECT_LE(g.scrBackpack->totalGold(), gold - price + listed);

        // Three of the seven points on Strength, then done (the rest stays for later).
        g.showScreen(g.scrCharStats.get(), 2);
        g.scrCharStats->openStatPoints();
        for (int k = 0; k < 3; ++k) g.statSkillScr->addPoint(ClientHero::STRENGTH, 0);
        // Each point is worth what the hero's class makes of it.
        ASSERT_TRUE(s.until([&] { return g.hero->stats[ClientHero::STRENGTH] > strength; }));
        s.until([] { return false; }, 300);
        raised = g.hero->stats[ClientHero::STRENGTH];
        const int pool = hero_numbers::pointPool(*g.hero);
        s.f.ui.answer(BoxAnswer::Yes);
        g.statSkillScr->finish();
        EXPECT_EQ(hero_numbers::pointPool(*g.hero), pool - 3);
        left = pool - 3;
        // The menu's Save Character; the file then holds the new numbers.
        s.f.view->autoSave(1);
        ASSERT_TRUE(s.until([&] {
            CharacterRecord record;
            return readCharacterFile(file, record, false) &&
                   record.levelsUp * 3 + record.pendingPoints == left;
        }));
    }

    Session again(world);
    ASSERT_TRUE(again.enterWorld());
    ClientGlobals& g = again.f.g();
    EXPECT_EQ(g.hero->stats[ClientHero::STRENGTH], raised) << strength;
    EXPECT_EQ(hero_numbers::pointPool(*g.hero), left);
}

}  // namespace
