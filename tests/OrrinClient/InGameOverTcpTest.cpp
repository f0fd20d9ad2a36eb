// The in-game dialogs against our own server host on the sample world over TCP: the headless
// client logs in and enters the world as a player would; its chat line goes through the server
// and comes back to every player (itself included) as the window shows it; an automatic save a
// minute on and the menu's save show their time in the game information, and the menu's is
// confirmed with CHARACTER_SAVED; a password-locked link beside the start position asks its
// password, stays shut to a wrong one and leads to the next map with the right one.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "OrrinClient/CharacterSlots.h"
#include "OrrinClient/TcpComm.h"
#include "client/dialogs/LockDialogs.h"
#include "client/view/ClientMap.h"
#include "client/view/ClientSprite.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/MsgTypes.h"
#include "server/heroes/Hero.h"
#include "server/world/ShapeMap.h"
#include "tests/OrrinClient/ClientFixture.h"
#include "tests/client/view/ViewFixture.h"
#include "tests/support/FrameDecoder.h"
#include "tests/support/MapFiles.h"
#include "tests/support/PlayerRoad.h"
#include "tests/support/ToolProcess.h"
#include "tools/worldgen/WorldGen.h"

namespace {

struct TempFolder {
    TempFolder() {
        char tmpl[] = "/tmp/orrin-ingame-XXXXXX";
        path = mkdtemp(tmpl) ? tmpl : "";
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string path;
};

// Runs the client's receiving until the condition holds; false after ms.
bool pumpUntil(ClientGlobals& g, const std::function<bool()>& done, int ms = 20000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        g.processServerMessages();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void sendMessage(ClientGlobals& g, const std::vector<unsigned char>& m) {
    g.outBuffer.putByte(m[0]);
    g.outBuffer.pushBytes(m.data() + 1, static_cast<int>(m.size()) - 1);
    g.outBuffer.send();
}

// The sample world on our own server host, and the headless client that enters it as Ann.
class InGameOverTcp : public ::testing::Test {
protected:
    // Writes the world (edit changes it first), starts the host and enters the world.
    void enter(const std::function<void(const std::string& world)>& edit = {}) {
        const std::string world = tmp.path + "/world";
        ASSERT_TRUE(writeSampleWorld(world));
        if (edit) edit(world);
        const int port = testPortBase() + 11, backPort = testPortBase() + 12;
        host = spawnTool({toolPath("serverhost"), "--port", std::to_string(port), "--connect-back-port",
                          std::to_string(backPort), "--base", world, "--listen-address", "127.0.0.1"},
                         tmp.path + "/host.txt");
        ASSERT_GT(host, 0);

        ClientGlobals& g = f.g();
        // The pictures of the figures a new knight may have.
        for (int weapon = 0; weapon < 7; ++weapon)
            f.writeCharacter(heroSpriteGraphic(0, CLASS_KNIGHT, weapon));
        auto tcp = std::make_unique<QEL_SOCK_ClientComm>();
        ASSERT_EQ(connectWithRetry(*tcp, "127.0.0.1", port, 10000), 0);
        ASSERT_TRUE(tcp->start(backPort, false));
        auto tap = std::make_unique<TapComm>(std::move(tcp));
        t = tap.get();
        g.comm = std::move(tap);
        g.outBuffer.setConnect(1);
        g.outBuffer.sendEmptyFrame();
        ASSERT_TRUE(pumpUntil(g, [&] { return g.connectionState == CONN_ESTABLISHED; }))
            << "the server's information";

        // The road of a player: version, a new character, the list, the game data, playing it.
        g.userName = "ann";
        g.password = "pw";
        sendMessage(g, roadVersionMsg());
        ASSERT_TRUE(pumpUntil(g, [&] { return 0 < t->seen(MsgType::VERSION_CHECK); }));
        sendMessage(g, roadCreateMsg("ann", "Ann"));
        sendMessage(g, roadAccountMsg(ClientMsgType::LIST_CHARACTERS, "ann"));
        ASSERT_TRUE(pumpUntil(g, [&] { return 0 < t->seen(MsgType::CHARACTER_SLOT); }));
        std::vector<unsigned char> data{static_cast<unsigned char>(ClientMsgType::REQUEST_GAME_DATA)};
        pushTestInt(data, 0);
        sendMessage(g, data);
        ASSERT_TRUE(pumpUntil(g, [&] { return 0 < t->seen(MsgType::LOADING_GAME_DATA); }));
        playCharacter(0);
        ASSERT_TRUE(pumpUntil(
            g, [&] { return g.inGame == 1; }, 30000))
            << "entering the world";
    }
    // The client's whole loop (its clock kept near the real one) until the condition holds.
    bool playUntil(const std::function<bool()>& done, int ms = 20000) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            f.advance(10, 10);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void TearDown() override {
        ClientGlobals& g = f.g();
        if (g.comm) {
            g.outBuffer.putByte(ClientMsgType::LOGOUT);
            g.outBuffer.send();
            g.comm->shutdown();
            g.comm.reset();
        }
        if (host > 0) {
            kill(host, SIGTERM);
            waitExit(host, 10000);
        }
    }

    TempFolder tmp;
    pid_t host = -1;
    ViewFixture f;
    TapComm* t = nullptr;
};

}  // namespace

TEST_F(InGameOverTcp, ChatComesBackThroughTheServerAndSavesShowTheirTime) {
    enter();
    if (HasFatalFailure()) return;
    ClientGlobals& g = f.g();
    // A line to everybody comes back through the server; the window shows it at its next tick.
    g.dlgChat->create();
    g.dlgChat->typeText(CDlgChat::OUTGOING, "hello all");
    g.dlgChat->click(CDlgChat::SEND);
    ASSERT_TRUE(pumpUntil(g, [&] { return g.dlgChat->lineCount() > 0; })) << "the relayed line";
    g.dlgChat->onTimer(CDlgChat::TIMER_LINES);
    EXPECT_EQ(g.dlgChat->control(CDlgChat::INCOMING).text, "Ann->hello all\r\n");

    // An automatic save a minute on, with the game information open.
    g.dlgGameInfo->create();
    g.autoSaveOn = 1;
    g.autoSaveTime = 1;
    f.view->armAutoSave();
    const size_t before = t->received.size();
    f.advance(60000, 1000);
    EXPECT_TRUE(t->sentType(ClientMsgType::SAVE_CHARACTER));
    EXPECT_FALSE(g.dlgGameInfo->saveTime.empty());
    EXPECT_EQ(g.dlgGameInfo->control(CDlgGameInfo::TIME_EDIT).text, g.dlgGameInfo->saveTime);
    // The server confirms the save the player asks for (kind 1), not the automatic one.
    g.dlgGameInfo->setSaveTime("");
    f.frame->command(CMD_SAVE_CHARACTER);
    ASSERT_TRUE(pumpUntil(g, [&] {
        return std::find(t->received.begin() + static_cast<long>(before), t->received.end(),
                         MsgType::CHARACTER_SAVED) != t->received.end();
    })) << "the confirmation";
    EXPECT_FALSE(g.dlgGameInfo->saveTime.empty());
}

// A link to DarkWood beside the start position (19, 47), locked by a password: half-grid
// (11, 24), the fine cell (22, 48).
constexpr int VAULT_COL = 11, VAULT_ROW = 24, VAULT_X = 22, VAULT_Y = 48;
constexpr int LINK_PASSWORD = 8;  // the link's string of its password

TEST_F(InGameOverTcp, APasswordLockedLinkOpensWithItsPasswordOnly) {
    enter([](const std::string& world) {
        ASSERT_TRUE(editMapFile(world + "/maps/StartMap", [](ShapeMap& map) {
            auto* link = new RegionMapLink;
            link->setCell(VAULT_ROW * (map.getWidth() / 2) + VAULT_COL);
            link->setString(RegionMapLink::NAME, "Vault");
            link->setString(RegionMapLink::DEST_MAP, "DarkWood");
            link->setString(RegionMapLink::DEST_LINK, "ToTown");
            link->setString(LINK_PASSWORD, "Open Sesame");
            map.replaceLink(link);
        }));
    });
    if (HasFatalFailure()) return;
    ClientGlobals& g = f.g();
    ClientMap& map = clientMap();
    const DialogFrame::Sleeper previous = DialogFrame::setSleeper([](int) {});
    struct Restore {
        DialogFrame::Sleeper s;
        ~Restore() { DialogFrame::setSleeper(s); }
    } restore{previous};

    // The map's links came; this one is shut and the server told so.
    const auto vault = std::make_pair(VAULT_COL, VAULT_ROW);
    ASSERT_TRUE(playUntil([&] {
        return map.getHeroSprite() && map.findMapLinkAt(VAULT_COL, VAULT_ROW) &&
               std::count(g.closedLinkCells.begin(), g.closedLinkCells.end(), vault) == 1;
    })) << "the link, shut";
    EXPECT_EQ(map.getMapName(), QEL_String("StartMap"));
    EXPECT_TRUE(t->sentType(ClientMsgType::UNLOCK_TILE));

    CDlgPassword& dialog = *g.dlgPassword;
    auto heroCell = [&] {
        int col = 0, row = 0;
        map.getHeroPosition(col, row);
        return std::make_pair(col, row);
    };
    auto standsStill = [&] {
        return !map.getHeroSprite()->isWalking() && (!g.heroPath || g.heroPath->isEmpty());
    };
    auto answer = [&](const char* typed) {
        const size_t before = t->sent.size();
        dialog.typeText(CDlgPassword::ANSWER, typed);
        dialog.click(CDlgPassword::OK_BUTTON);
        EXPECT_FALSE(dialog.isOpen());
        return std::vector<int>(t->sent.begin() + static_cast<long>(before), t->sent.end());
    };
    auto countOf = [](const std::vector<int>& types, int type) {
        return std::count(types.begin(), types.end(), type);
    };

    // The hero enters somewhere round the start position. A few legs by clicks on free cells
    // take it beside the link (where the link is on the view), by a column off the link's
    // neighbourhood and the row four above or below it: the walk stops at the neighbourhood of a
    // shut link.
    auto click = [&](int col, int row) {
        int x = 0, y = 0;
        ASSERT_TRUE(map.cellToView(col, row, x, y));
        f.view->leftButtonDown(x, y);
        f.view->leftButtonUp(x, y);
    };
    // Walks until the hero stands at most a column and two rows off (col, row): a figure or an
    // object may hold the cell itself.
    auto near = [&](int col, int row) {
        const auto [hc, hr] = heroCell();
        return std::abs(hc - col) <= 1 && std::abs(hr - row) <= 2;
    };
    auto walkTo = [&](int col, int row) {
        for (int leg = 0; leg < 20 && !near(col, row); ++leg) {
            const auto [hc, hr] = heroCell();
            const int c0 = hc + std::clamp(col - hc, -4, 4);
            int r0 = hr + std::clamp(row - hr, -8, 8);
            if (r0 != row) r0 -= (r0 - hr) % 2;  // rows of the hero's parity, unless the goal's
            // The first free cell at or short of that point (an object lies on some).
            bool clicked = false;
            for (int back = 0; back < 4 && !clicked; ++back)
                for (int side : {0, 2, -2}) {
                    const int c = c0 - (c0 > hc ? back : c0 < hc ? -back : 0), r = r0 + side;
                    if (!map.isFreeCell(c, r) || map.isNearClosedLink(c, r)) continue;
                    click(c, r);
                    clicked = true;
                    break;
                }
            ASSERT_TRUE(clicked) << "no free cell near " << c0 << " " << r0;
            ASSERT_TRUE(playUntil(standsStill)) << "leg " << leg;
        }
        ASSERT_TRUE(near(col, row)) << heroCell().first << " " << heroCell().second;
    };
    {
        const auto [hc, hr] = heroCell();
        const int side = hc < VAULT_X ? VAULT_X - 4 : VAULT_X + 4,
                  row = hr < VAULT_Y ? VAULT_Y - 4 : VAULT_Y + 4;
        walkTo(side, hr - (hr - row) % 2);
        if (HasFatalFailure()) return;
        walkTo(side, row);
        if (HasFatalFailure()) return;
        walkTo(VAULT_X, row);
        if (HasFatalFailure()) return;
    }

    // A click on the shut link asks the server, whose answer opens the password window.
    const auto entered = heroCell();
    click(VAULT_X, VAULT_Y);
    ASSERT_TRUE(playUntil([&] { return dialog.isOpen(); })) << "the password window";
    EXPECT_TRUE(t->sentType(ClientMsgType::QUERY_TILE));
    ASSERT_TRUE(playUntil(standsStill));
    EXPECT_EQ(heroCell(), entered) << "a shut link is no place to walk to";

    // A wrong answer leaves the link shut: asked again at the next click, never followed.
    EXPECT_EQ(countOf(answer("open says me"), ClientMsgType::RELOCK_TILE), 0);
    EXPECT_EQ(dialog.title(), "Incorrect Answer");
    EXPECT_EQ(std::count(g.closedLinkCells.begin(), g.closedLinkCells.end(), vault), 1);
    click(VAULT_X, VAULT_Y);
    ASSERT_TRUE(playUntil([&] { return dialog.isOpen(); })) << "asked again";
    ASSERT_TRUE(playUntil(standsStill));
    EXPECT_EQ(heroCell(), entered);
    EXPECT_FALSE(t->sentType(ClientMsgType::FOLLOW_MAP_LINK));
    EXPECT_EQ(map.getMapName(), QEL_String("StartMap"));

    // The right one, in other letters' case, opens it (and tells the server); the next walk
    // onto it follows the link and DarkWood downloads.
    const std::vector<int> sent = answer("open SESAME");
    EXPECT_EQ(dialog.title(), "Correct Answer");
    EXPECT_EQ(countOf(sent, ClientMsgType::RELOCK_TILE), 1);
    EXPECT_EQ(std::count(g.closedLinkCells.begin(), g.closedLinkCells.end(), vault), 0);
    click(VAULT_X, VAULT_Y);
    ASSERT_TRUE(playUntil([&] { return t->sentType(ClientMsgType::FOLLOW_MAP_LINK); })) << "followed";
    ASSERT_TRUE(
        playUntil([&] { return map.getMapName() == QEL_String("DarkWood") && map.getHeroSprite(); }, 30000))
        << "the next map";
    EXPECT_FALSE(dialog.isOpen());
}
