// The client against our own server host on the sample world. Single player: the server in a
// child process (serverhost --pipe-fd); the connect frame brings the server's texts, its
// information and heartbeats through the pipe queue; no TCP socket or listener exists; closing
// ends the child and leaves no thread. Multiplayer: the same over TCP, with the server's
// connection back to the client's listening port and the heartbeats answered.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "OrrinClient/PipeComm.h"
#include "OrrinClient/TcpComm.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/MsgTypes.h"
#include "tests/OrrinClient/ClientFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/FrameDecoder.h"
#include "tests/support/ScriptedClient.h"
#include "tests/support/ToolProcess.h"

namespace {

// Plays a client against a real serverhost process and checks what arrives and what is left
// behind. Two of the tests generate a world in a temporary folder, open the transport, wrap it in
// a tap that counts message types and hand it to the client globals. They then send an empty frame
// with the connect flag and call processServerMessages until the wanted messages came or time ran
// out. The transport has to be open before it is wrapped, and the raw tap pointer is good only
// until g.comm is reset. The remaining test starts a program that ends at once and waits for the
// loss to be noticed.
struct TempFolder {
    TempFolder() {
        char tmpl[] = "/tmp/orrin-single-XXXXXX";
        // mkdtemp replaces the X letters in place, so the template must be a writable array; it
        // returns null when no folder could be made, and the path is then empty.
        path = mkdtemp(tmpl) ? tmpl : "";
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string path;
};

// Linux lists one directory per thread under /proc/self/task, so the count covers threads started
// by libraries too.
int threadCount() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) n += e.is_directory();
    return n;
}

// Inodes of this process's sockets that the TCP tables list (connections and listeners).
int tcpSocketsHeld() {
    std::set<std::string> mine;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        // With an error code, a descriptor that can't be read gives an empty target, which fails
        // the prefix test, and does not throw.
        std::error_code ec;
        std::string target = std::filesystem::read_symlink(e.path(), ec).string();
        // Cuts the number out of the link text: "socket:[12345]" has 14 characters, so 14 - 9 = 5
        // are taken from position 8, giving "12345".
        if (target.rfind("socket:[", 0) == 0) mine.insert(target.substr(8, target.size() - 9));
    }
    int held = 0;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        // The first line of each table holds the column titles.
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string f;
            // The inode is the tenth column, so after ten reads f holds it; the loop body has
            // nothing to do.
            for (int i = 0; i < 10 && fields >> f; ++i) {
            }
            // Sockets of other kinds, such as Unix ones, also show as "socket:[...]" but are not
            // in the TCP tables, so they add nothing.
            held += mine.count(f) ? 1 : 0;
        }
    }
    return held;
}


}  // namespace

TEST(ServerHostClientTest, TheServerInAChildProcessServesThroughThePipe) {
    TempFolder tmp;
    const std::string world = tmp.path + "/world";
    // The world must be complete before a server opens it, so the generator is waited for and has
    // to end with 0.
    ASSERT_EQ(waitExit(spawnTool({toolPath("worldgen"), world}, tmp.path + "/gen.txt"), 30000), 0);

    ClientFixture f(true);
    ClientGlobals& g = f.g();
    // Taken before the pipe is opened, so that a thread the transport starts and leaves running
    // shows up in the comparison at the end.
    const int threadsBefore = threadCount();
    DiagCapture d;
    auto pipe = std::make_unique<QEL_DLL_ClientComm>();
    ASSERT_TRUE(pipe->open(toolPath("serverhost"), world)) << d.out();
    // The process id is fetched now because the pipe is moved into the tap on the next line and is
    // needed again after shutdown.
    const pid_t child = pipe->child();
    auto tap = std::make_unique<TapComm>(std::move(pipe));
    TapComm* t = tap.get();
    g.comm = std::move(tap);

    // The frame carries no message; the connect flag alone makes the server start with its texts
    // and information.
    g.outBuffer.setConnect(1);
    g.outBuffer.sendEmptyFrame();
    // The limit keeps a silent server from hanging the test: the loop then simply ends and the
    // counts below fail.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until &&
           !(t->seen(MsgType::SERVER_INFO) && t->seen(MsgType::HEARTBEAT) >= 2)) {
        g.processServerMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(t->seen(MsgType::SERVER_TEXT), 2);
    EXPECT_EQ(t->seen(MsgType::SERVER_INFO), 1);
    EXPECT_GE(t->seen(MsgType::HEARTBEAT), 2) << "the answered heartbeats keep coming";
    EXPECT_EQ(g.connectionState, CONN_ESTABLISHED);
    EXPECT_FALSE(t->isLost());
    // Checked while the connection is still up, as after the shutdown a count of 0 would prove
    // nothing.
    EXPECT_EQ(tcpSocketsHeld(), 0);

    g.outBuffer.putByte(ClientMsgType::LOGOUT);
    g.outBuffer.send();
    // The logout has been sent, so the child should end by itself; the time limit and the missing
    // diagnostic together show that shutdown did not have to wait it out.
    auto begin = std::chrono::steady_clock::now();
    g.comm->shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(2500));
    EXPECT_FALSE(d.contains("did not stop in time")) << "the end of the pipe stops the child";
    // Signal 0 sends nothing and only asks whether the process exists. A child that ended but was
    // not waited for would still exist, so -1 means it was collected.
    EXPECT_EQ(kill(child, 0), -1) << "the child has been reaped";
    // The transport is destroyed before the threads are counted; from here on t is dangling.
    g.comm.reset();
    EXPECT_EQ(threadCount(), threadsBefore);
}

// A child that dies ends the game as a lost connection.
TEST(ServerHostClientTest, AChildThatDiesIsALostConnection) {
    ClientFixture f(true);
    ClientGlobals& g = f.g();
    auto pipe = std::make_unique<QEL_DLL_ClientComm>();
    // A server program that ends at once.
    ASSERT_TRUE(pipe->open("/bin/true", ""));
    g.comm = std::move(pipe);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Opening succeeds because the program did start; the loss is found only while messages are
    // processed, so the loop has to keep calling.
    while (std::chrono::steady_clock::now() < until && g.connectionState != CONN_LOST) {
        g.processServerMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(g.connectionState, CONN_LOST);
}

TEST(ServerHostClientTest, OverTcpTheServerConnectsBackAndItsHeartbeatsAreAnswered) {
    TempFolder tmp;
    const std::string world = tmp.path + "/world";
    ASSERT_EQ(waitExit(spawnTool({toolPath("worldgen"), world}, tmp.path + "/gen.txt"), 30000), 0);
    // The offsets 5 and 6 stay clear of the 8 and 9 that the password test adds to the same base.
    const int port = testPortBase() + 5, backPort = testPortBase() + 6;
    pid_t host = spawnTool({toolPath("serverhost"), "--port", std::to_string(port), "--connect-back-port",
                            std::to_string(backPort), "--base", world, "--listen-address", "127.0.0.1"},
                           tmp.path + "/host.txt");
    ASSERT_GT(host, 0);

    ClientFixture f(false);
    ClientGlobals& g = f.g();
    DiagCapture d;
    auto tcp = std::make_unique<QEL_SOCK_ClientComm>();
    // The host was only just spawned and may not listen yet, so the connection is tried again for
    // up to 10000.
    ASSERT_EQ(connectWithRetry(*tcp, "127.0.0.1", port, 10000), 0);
    // The client must be listening on the back port before the connect frame goes out, as the
    // server then connects to it.
    ASSERT_TRUE(tcp->start(backPort, false));
    auto tap = std::make_unique<TapComm>(std::move(tcp));
    TapComm* t = tap.get();
    g.comm = std::move(tap);

    g.outBuffer.setConnect(1);
    g.outBuffer.sendEmptyFrame();
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until &&
           !(t->seen(MsgType::SERVER_INFO) && t->seen(MsgType::HEARTBEAT) >= 3)) {
        g.processServerMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(t->seen(MsgType::SERVER_TEXT), 2);
    EXPECT_EQ(t->seen(MsgType::SERVER_INFO), 1);
    EXPECT_GE(t->seen(MsgType::HEARTBEAT), 3);
    EXPECT_EQ(g.connectionState, CONN_ESTABLISHED);

    g.outBuffer.putByte(ClientMsgType::LOGOUT);
    g.outBuffer.send();
    g.comm->shutdown();
    g.comm.reset();
    // This host is a process of its own and goes on after the client leaves, so it is told to
    // stop. Its exit is awaited before the log is read, which makes the text below complete.
    kill(host, SIGTERM);
    EXPECT_EQ(waitExit(host, 10000), 0);
    // The server took the replies: it reports the heartbeat's round trip.
    std::ifstream in(tmp.path + "/host.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("ping of client"), std::string::npos) << text;
}
