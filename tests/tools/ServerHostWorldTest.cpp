// What `./orrin run` does on a fresh checkout: worldgen writes the sample world, serverhost
// starts on it with every table and the start map loaded, and serves the start map.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qel/foundation/MsgTypes.h"
#include "server/net/ClientMsgTypes.h"
#include "tests/support/ScriptedClient.h"
#include "tests/support/ToolProcess.h"

namespace {

// A file that cannot be opened gives an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct TempFolder {
    TempFolder() {
        // mkdtemp replaces the X's in place, so the template has to be a writable array, and
        // afterwards it holds the real name.
        char tmpl[] = "/tmp/orrin-run-XXXXXX";
        path = mkdtemp(tmpl) ? tmpl : "";
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string path;
};

TEST(ServerHostHelp, ListsItsFlagsAndExitsZero) {
    TempFolder tmp;
    const std::string out = tmp.path + "/help.txt";
    ASSERT_EQ(waitExit(spawnTool({toolPath("serverhost"), "--help"}, out), 10000), 0);
    const std::string text = readAll(out);
    for (const char* flag :
         {"--port", "--connect-back-port", "--base", "--players", "--start-map", "--listen-address"})
        EXPECT_NE(text.find(flag), std::string::npos) << flag << "\n" << text;
}

TEST(SampleWorldRun, ServerStartsWithEverythingLoadedAndServesTheStartMap) {
    TempFolder tmp;
    const std::string world = tmp.path + "/world", out = tmp.path + "/out.txt";
    ASSERT_EQ(waitExit(spawnTool({toolPath("worldgen"), world}, tmp.path + "/gen.txt"), 30000), 0)
        << readAll(tmp.path + "/gen.txt");

    // The client dials the first port and then accepts a second connection from the server on the
    // other, so host and client must be given the same pair.
    const int port = testPortBase() + 7, backPort = testPortBase() + 8;
    pid_t host = spawnTool({toolPath("serverhost"), "--port", std::to_string(port), "--connect-back-port",
                            std::to_string(backPort), "--base", world, "--listen-address", "127.0.0.1"},
                           out);
    ASSERT_GT(host, 0);
    ScriptedClient::Options o;
    o.serverPort = port;
    o.connectBackPort = backPort;
    ScriptedClient c(o);
    bool opened = false;
    // spawnTool returns before the host is listening, so opening is retried up to 100 times. The
    // pauses alone add up to 5 seconds at most.
    for (int i = 0; i < 100 && !opened; ++i) {
        opened = c.open(200);
        if (!opened) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ScriptedMsg m;
    // Each step runs only if the one before it succeeded. This is EXPECT and not ASSERT, as are
    // the checks after it, so that a failure still reaches the kill below and leaves no host
    // running.
    EXPECT_TRUE(opened && c.acceptConnectBack(3000) && c.waitFor(MsgType::SERVER_INFO, m, 3000))
        << c.lastError();
    std::vector<unsigned char> play = {ClientMsgType::PLAY_CHARACTER};
    pushTestInt(play, 1);
    EXPECT_TRUE(c.sendFrame(play));
    EXPECT_TRUE(c.waitFor(MsgType::MAP_START, m, 5000));
    kill(host, SIGTERM);
    // SIGTERM has to end in a normal exit with code 0. Waiting for it also means that the output
    // read next is complete.
    EXPECT_EQ(waitExit(host, 10000), 0);

    const std::string text = readAll(out);
    EXPECT_EQ(text.find("Failed to open"), std::string::npos) << text;
    EXPECT_EQ(text.find("cannot open"), std::string::npos) << text;
    EXPECT_EQ(text.find("Could Not Open"), std::string::npos) << text;
    // Leaving off the first letter matches both "Error" and "error".
    EXPECT_EQ(text.find("rror"), std::string::npos) << text;
}

}  // namespace
