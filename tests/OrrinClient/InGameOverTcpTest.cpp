// The in-game dialogs against our own server host on the sample world over TCP: the headless
// client logs in and enters the world as a player would; its chat line goes through the server
// and comes back to every player (itself included) as the window shows it; an automatic save a
// minute on and the menu's save show their time in the game information, and the menu's is
// confirmed with CHARACTER_SAVED.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "OrrinClient/CharacterSlots.h"
#include "OrrinClient/TcpComm.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/MsgTypes.h"
#include "tests/OrrinClient/ClientFixture.h"
#include "tests/support/FrameDecoder.h"
#include "tests/support/PlayerRoad.h"
#include "tests/support/ToolProcess.h"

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

}  // namespace

TEST(InGameOverTcpTest, ChatComesBackThroughTheServerAndSavesShowTheirTime) {
    TempFolder tmp;
    const std::string world = tmp.path + "/world";
    ASSERT_EQ(waitExit(spawnTool({toolPath("worldgen"), world}, tmp.path + "/gen.txt"), 30000), 0);
    const int port = testPortBase() + 11, backPort = testPortBase() + 12;
    pid_t host = spawnTool({toolPath("serverhost"), "--port", std::to_string(port), "--connect-back-port",
                            std::to_string(backPort), "--base", world, "--listen-address", "127.0.0.1"},
                           tmp.path + "/host.txt");
    ASSERT_GT(host, 0);

    // The server goes whatever the test's end.
    struct Stop {
        pid_t pid;
        ~Stop() {
            kill(pid, SIGTERM);
            waitExit(pid, 10000);
        }
    } stop{host};

    ClientFixture f(false);
    ClientGlobals& g = f.g();
    f.initialUpdate();
    auto tcp = std::make_unique<QEL_SOCK_ClientComm>();
    ASSERT_EQ(connectWithRetry(*tcp, "127.0.0.1", port, 10000), 0);
    ASSERT_TRUE(tcp->start(backPort, false));
    auto tap = std::make_unique<TapComm>(std::move(tcp));
    TapComm* t = tap.get();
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

    g.outBuffer.putByte(ClientMsgType::LOGOUT);
    g.outBuffer.send();
    g.comm->shutdown();
    g.comm.reset();
}
