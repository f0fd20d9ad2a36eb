// The server host program: starts from its flags, serves a session, and stops cleanly with exit
// status 0 on SIGTERM and on SIGINT.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "qel/foundation/MsgTypes.h"
#include "server/net/RegServer.h"
#include "tests/support/FakeDirectory.h"
#include "tests/support/ScriptedClient.h"

namespace {

// The tests fork, start the real host program in the child and judge it from outside: by its
// sockets, its output file, its /proc entry and its exit status. The parent polls with bounded
// loops, since nothing tells it directly when the host is ready or done. Each test has its own
// pair of ports above testPortBase() and its own temporary directory. The child must be signalled
// and reaped before its output is judged and the directory removed.
std::string hostPath() {
    char self[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    // readlink adds no terminator, so the length comes from its result. If it fails, the path
    // becomes "/../tools/serverhost" and the caller's access check reports it.
    std::string dir = std::string(self, n > 0 ? static_cast<size_t>(n) : 0);
    dir = dir.substr(0, dir.rfind('/'));
    return dir + "/../tools/serverhost";
}

// The parameter is the number of the signal that stops the host.
class ServerHostTest : public ::testing::TestWithParam<int> {};

TEST_P(ServerHostTest, ServesASessionAndStopsOnSignal) {
    const std::string exe = hostPath();
    ASSERT_EQ(access(exe.c_str(), X_OK), 0) << exe;
    char base[] = "/tmp/orrin-host-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    const int port = testPortBase() + 5, backPort = testPortBase() + 6;
    std::string out = std::string(base) + "/out.txt";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        FILE* f = freopen(out.c_str(), "w", stdout);
        (void)f;
        std::string p = std::to_string(port), b = std::to_string(backPort);
        execl(exe.c_str(), "serverhost", "--port", p.c_str(), "--connect-back-port", b.c_str(), "--base",
              base, "--players", "4", "--start-map", "NoSuchMap", "--listen-address", "127.0.0.1", nullptr);
        // Reached only if execl fails. _exit ends the child without running the exit handlers or
        // flushing the stdio buffers copied from the test process.
        _exit(127);
    }
    ScriptedClient::Options o;
    o.address = "127.0.0.2";
    o.serverPort = port;
    o.connectBackPort = backPort;
    ScriptedClient c(o);
    bool opened = false;
    // The host may not be listening yet, so a failed open is tried again, up to 100 times with 50
    // ms between tries.
    for (int i = 0; i < 100 && !opened; ++i) {
        opened = c.open(200);
        if (!opened) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Not an ASSERT: returning here would leave the host running and unreaped.
    EXPECT_TRUE(opened) << c.lastError();
    ScriptedMsg m;
    if (opened) {
        EXPECT_TRUE(c.acceptConnectBack(3000));
        EXPECT_TRUE(c.waitFor(MsgType::SERVER_INFO, m, 3000));
    }
    kill(pid, GetParam());
    int status = 0;
    pid_t done = 0;
    // With WNOHANG, waitpid returns 0 while the host still runs. 200 rounds of 50 ms give it about
    // ten seconds to stop.
    for (int i = 0; i < 200 && done == 0; ++i) {
        done = waitpid(pid, &status, WNOHANG);
        if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "serverhost did not stop";
    }
    // False if the signal itself killed the host, so this separates a handled signal from its
    // default action.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Got Connection to Client[127.0.0.2]"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("Shutdown Thread = 1"), std::string::npos);
    EXPECT_TRUE(c.connectBackClosed(2000));
    // rmdir removes only an empty directory, so the output file goes first.
    std::remove(out.c_str());
    rmdir(base);
}

INSTANTIATE_TEST_SUITE_P(Signals, ServerHostTest, ::testing::Values(SIGTERM, SIGINT));

// The soft descriptor limit as /proc shows it, -1 while it cannot be read.
long softFileLimit(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/limits");
    std::string line;
    while (std::getline(in, line)) {
        // "Max open files" is 14 characters long. strtol skips the padding after it and stops
        // behind the first column, the soft limit; the word "unlimited" there would read as 0.
        if (line.rfind("Max open files", 0) == 0) return std::strtol(line.c_str() + 14, nullptr, 10);
    }
    return -1;
}

TEST(ServerHostLimits, RaisesTheDescriptorLimitForThePlayerLimit) {
    const std::string exe = hostPath();
    ASSERT_EQ(access(exe.c_str(), X_OK), 0) << exe;
    rlimit r{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &r), 0);
    // 500 players: 1,064 lines, each with a connect-back, and the reserve.
    const long need = 2L * (2 * 500 + 64) + 64;
    // The need is 2 * 1064 + 64 = 2192. Infinity is tested first because its cast to long could
    // turn negative and look too low.
    if (r.rlim_max != RLIM_INFINITY && static_cast<long>(r.rlim_max) < need)
        GTEST_SKIP() << "hard limit too low";
    char base[] = "/tmp/orrin-host-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    const int port = testPortBase() + 7, backPort = testPortBase() + 8;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        FILE* f = freopen("/dev/null", "w", stdout);
        (void)f;
        rlimit low = r;
        // Starting at 256, well under 2192, means that the host must raise the limit itself. The
        // hard limit is kept, which leaves it room to do so.
        low.rlim_cur = 256;
        setrlimit(RLIMIT_NOFILE, &low);
        std::string p = std::to_string(port), b = std::to_string(backPort);
        execl(exe.c_str(), "serverhost", "--port", p.c_str(), "--connect-back-port", b.c_str(), "--base",
              base, "--players", "500", "--listen-address", "127.0.0.1", nullptr);
        _exit(127);
    }
    long seen = -1;
    // Early readings may show the limit from before the raise, or -1, so the loop goes on until
    // the wanted value appears or 100 rounds pass.
    for (int i = 0; i < 100 && seen != need; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        seen = softFileLimit(pid);
    }
    EXPECT_EQ(seen, need);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    rmdir(base);
}

// Registered at start with --directory, the host answers its operator's commands on standard
// input and says goodbye to the directory when it is stopped.
TEST(ServerHostDirectory, RegistersAnswersCommandsAndSaysGoodbye) {
    const std::string exe = hostPath();
    ASSERT_EQ(access(exe.c_str(), X_OK), 0) << exe;
    FakeDirectory directory;
    ASSERT_TRUE(directory.listening());
    char base[] = "/tmp/orrin-host-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    const int port = testPortBase() + 9, backPort = testPortBase() + 10;
    const std::string out = std::string(base) + "/out.txt";
    int commands[2];
    ASSERT_EQ(pipe(commands), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        FILE* f = freopen(out.c_str(), "w", stdout);
        (void)f;
        dup2(commands[0], STDIN_FILENO);
        // Without this the host would hold a write end of its own input and could never see it
        // end.
        close(commands[1]);
        std::string p = std::to_string(port), b = std::to_string(backPort), d = directory.address();
        execl(exe.c_str(), "serverhost", "--port", p.c_str(), "--connect-back-port", b.c_str(), "--base",
              base, "--players", "3", "--listen-address", "127.0.0.1", "--directory", d.c_str(),
              "--debug-commands", "1", "--client-editing", "1", nullptr);
        _exit(127);
    }
    close(commands[0]);
    // The first message is the registration; waiting for it means the host is up before commands
    // are written.
    EXPECT_TRUE(directory.waitMessages(1, 10000));
    // The unknown command comes last, so its answer serves below as the sign that the lines before
    // it were handled.
    const std::string script = "players\nkill 5\nchat hello all\nchat\nbogus\n";
    EXPECT_EQ(write(commands[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
    auto output = [&] {
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    for (int i = 0; i < 200 && output().find("unknown command bogus") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    // Closed only after the host is reaped, so it was the signal and not the end of its input that
    // stopped it.
    close(commands[1]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string text = output();
    EXPECT_NE(text.find("0 clients"), std::string::npos) << text;
    EXPECT_NE(text.find("client 5 plays no hero"), std::string::npos) << text;
    EXPECT_NE(text.find("Game Master->hello all"), std::string::npos) << text;
    ASSERT_TRUE(directory.waitMessages(2, 2000));
    const auto messages = directory.messages();
    // front() and back() need a message to exist; two are required so that the registration and
    // the goodbye are separate ones.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages.front()[4], 3);  // the player limit
    EXPECT_EQ(messages.back(), buildGoingDown());
    std::remove(out.c_str());
    rmdir(base);
}

}  // namespace
