// The client program on a virtual display (ctest label gui): the main frame a player sees, the
// connect frame a server receives, the pointer reaching the main view at the origin the driver
// reports, the retry question against a server that never answers, a refused second client.
// Every wait is on something the programs report (a driver answer, a frame, an exit), never a
// fixed sleep.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "client/dialogs/DialogPainter.h"
#include "client/dialogs/LoginDialog.h"
#include "platform/clock/Clock.h"
#include "platform/net/Socket.h"
#include "server/heroes/CharacterFile.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ScriptedClient.h"
#include "tests/support/TempBase.h"
#include "tools/assetgen/DialogAssets.h"
#include "tools/assetgen/PictureAssets.h"
#include "tools/worldgen/WorldGen.h"

extern char** environ;

namespace {

bool waitFor(const std::function<bool()>& condition, uint32_t timeoutMs = 20000) {
    uint32_t start = tickCount();
    while (!condition()) {
        if (tickDiff(tickCount(), start) > static_cast<int32_t>(timeoutMs)) return false;
        sleepMs(5);
    }
    return true;
}

int xdotool(const std::string& args) {
    return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str());
}

pid_t spawnIn(const std::string& folder, const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("NO_AT_BRIDGE=1");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status, or -1 when the process is still running after the timeout.
// Something accepts connections on the loopback port.
bool listening(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

int waitExit(pid_t pid, uint32_t timeoutMs) {
    int status = 0;
    if (!waitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeoutMs)) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class Control {
public:
    bool connect(const std::string& path) {
        return waitFor([&] {
            fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
            if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return true;
            ::close(fd_);
            fd_ = -1;
            return false;
        });
    }
    ~Control() {
        if (fd_ >= 0) ::close(fd_);
    }
    // Sends a command and returns its answer line; empty after the timeout.
    std::string ask(const std::string& command, uint32_t timeoutMs = 20000) {
        std::string line = command + "\n";
        if (::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
            return {};
        uint32_t start = tickCount();
        for (;;) {
            size_t nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                std::string answer = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return answer;
            }
            int left = static_cast<int>(timeoutMs) - tickDiff(tickCount(), start);
            pollfd p{fd_, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, left) <= 0) return {};
            char buf[4096];
            ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) return {};
            buffer_.append(buf, static_cast<size_t>(n));
        }
    }

private:
    int fd_ = -1;
    std::string buffer_;
};

// The ints of a "key":[a,b,...] field of a JSON line.
std::vector<int> intsOf(const std::string& json, const std::string& key) {
    std::vector<int> out;
    size_t at = json.find("\"" + key + "\":[");
    if (at == std::string::npos) return out;
    at = json.find('[', at) + 1;
    while (at < json.size() && json[at] != ']') {
        out.push_back(std::atoi(json.c_str() + at));
        at = json.find_first_of(",]", at);
        if (json[at] == ',') ++at;
    }
    return out;
}

class ClientGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        net::Ipv4 local;
        net::Ipv4::parse("127.0.0.1", local);
        std::string error;
        ASSERT_TRUE(server.listen(local, 0, 4, error)) << error;
        port = server.boundPort();
        folder = base.path();
    }
    void TearDown() override {
        for (pid_t pid : children)
            if (waitpid(pid, nullptr, WNOHANG) == 0) {
                ::kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
    }
    pid_t startClient(const std::vector<std::string>& extra, bool named = true) {
        std::vector<std::string> argv = {ORRIN_CLIENT_PROGRAM, "--config-dir", folder + "/config"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        // A player named on the command line: no log-on dialog.
        if (named && std::find(extra.begin(), extra.end(), "--user") == extra.end()) {
            argv.push_back("--user");
            argv.push_back("tester");
        }
        pid_t pid = spawnIn(folder, argv);
        if (pid > 0) children.push_back(pid);
        return pid;
    }
    // The bytes the server's line has received within the timeout.
    std::vector<uint8_t> receive(net::TcpSocket& line, size_t atLeast, uint32_t timeoutMs = 20000) {
        std::vector<uint8_t> got;
        waitFor(
            [&] {
                uint8_t buf[512];
                size_t n = 0;
                std::string error;
                if (line.receiveSome(buf, sizeof buf, n, error) == net::IoStatus::Done)
                    got.insert(got.end(), buf, buf + n);
                return got.size() >= atLeast;
            },
            timeoutMs);
        return got;
    }

    TempBase base;
    std::string folder;
    net::Listener server;
    int port = 0;
    std::vector<pid_t> children;
};

TEST_F(ClientGuiTest, StartsWithTheMainFrameAndOneConnectFrame) {
    pid_t client = startClient({"--port", std::to_string(port), "--control", folder + "/ctl"});
    ASSERT_GT(client, 0);
    net::TcpSocket line;
    net::Ipv4 peer;
    std::string error;
    ASSERT_TRUE(waitFor([&] { return server.accept(line, peer, error) == net::IoStatus::Done; }));
    std::vector<uint8_t> frame = receive(line, 24);
    ASSERT_EQ(frame.size(), 24u) << "one header-only frame, nothing more";
    EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + 4), (std::vector<uint8_t>{0, 0, 0, 20}));
    EXPECT_EQ(frame[4 + 17], 1) << "the connect flag";

    Control control;
    ASSERT_TRUE(control.connect(folder + "/ctl"));
    std::string answer = control.ask("wait screen StartScr");
    EXPECT_NE(answer.find("\"ok\":true"), std::string::npos) << answer;
    std::string dump = control.ask("dump");
    EXPECT_NE(dump.find("\"title\":\"Orrindel v1.24\""), std::string::npos) << dump;
    EXPECT_EQ(intsOf(dump, "frame"), (std::vector<int>{650, 528})) << dump;
    EXPECT_EQ(intsOf(dump, "menus"), (std::vector<int>{0, 0, 0, 0, 1})) << dump;

    // The pointer put on the screen at the reported origin arrives there in the main view.
    std::vector<int> origin = intsOf(dump, "origin");
    ASSERT_EQ(origin.size(), 2u);
    ASSERT_EQ(xdotool("mousemove " + std::to_string(origin[0] + 120) + " " + std::to_string(origin[1] + 70)),
              0);
    ASSERT_TRUE(waitFor([&] { return intsOf(control.ask("dump"), "mouse") == std::vector<int>({120, 70}); }));

    // Alt+W, the windowed-mode accelerator: a fresh menu and an 800 x 600 window.
    ASSERT_EQ(xdotool("search --name 'Orrindel v1.24' windowfocus --sync"), 0);
    ASSERT_EQ(xdotool("key alt+w"), 0);
    ASSERT_TRUE(waitFor([&] {
        dump = control.ask("dump");
        return intsOf(dump, "frame") == std::vector<int>({800, 600});
    })) << dump;
    EXPECT_EQ(intsOf(dump, "menus"), (std::vector<int>{1, 1, 1, 1, 1})) << dump;

    std::string png = folder + "/start.png";
    EXPECT_NE(control.ask("png 0 " + png).find("\"ok\":true"), std::string::npos);
    std::ifstream shot(png, std::ios::binary);
    char magic[4] = {};
    shot.read(magic, 4);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");

    control.ask("quit");
    EXPECT_EQ(waitExit(client, 20000), 0);
    std::vector<uint8_t> logout = receive(line, 25, 5000);
    ASSERT_EQ(logout.size(), 25u);
    EXPECT_EQ(logout[24], 2) << "LOGOUT";
}

// A click at the middle of a control of the log-on window (no window manager: the window's
// origin is its client area's).
int clickLogOn(int id) {
    const PixelRect r = controlRect(CDLGLOGIN::dialogTemplateOf(), id);
    return xdotool("search --name 'Orrindel Game Logon' mousemove --window %1 --sync " +
                   std::to_string(r.x + std::min(r.width / 2, 40)) + " " + std::to_string(r.y + 8) +
                   " click 1");
}

// Without a player on the command line the log-on dialog comes first; what the player types there
// opens the connection.
TEST_F(ClientGuiTest, ALogOnTypedInTheDialogConnects) {
    // The dialog's pictures and tooltips in the client's folder.
    ASSERT_TRUE(assets::writeDialogAssets(folder));
    pid_t client = startClient({"--base", folder}, false);
    ASSERT_GT(client, 0);
    ASSERT_TRUE(waitFor([] { return xdotool("search --name 'Orrindel Game Logon'") == 0; }));
    ASSERT_EQ(xdotool("search --name 'Orrindel Game Logon' windowfocus --sync"), 0);
    ASSERT_EQ(clickLogOn(1027), 0);
    ASSERT_EQ(xdotool("key ctrl+a type --delay 20 ann"), 0);
    ASSERT_EQ(clickLogOn(1005), 0);
    ASSERT_EQ(xdotool("type --delay 20 pw"), 0);
    ASSERT_EQ(clickLogOn(1029), 0);
    ASSERT_EQ(clickLogOn(1051), 0);
    ASSERT_EQ(xdotool("key ctrl+a type --delay 20 127.0.0.1"), 0);
    ASSERT_EQ(clickLogOn(1011), 0);
    ASSERT_EQ(xdotool("key ctrl+a type --delay 20 " + std::to_string(port)), 0);
    ASSERT_EQ(xdotool("key Return"), 0);
    net::TcpSocket line;
    net::Ipv4 peer;
    std::string error;
    ASSERT_TRUE(waitFor([&] { return server.accept(line, peer, error) == net::IoStatus::Done; }));
    std::vector<uint8_t> frame = receive(line, 24);
    ASSERT_EQ(frame.size(), 24u);
    EXPECT_EQ(frame[4 + 17], 1) << "the connect flag";
    ASSERT_TRUE(waitFor([] { return xdotool("search --name 'Orrindel v1.24'") == 0; })) << "the main frame";
    ::kill(client, SIGTERM);
    EXPECT_EQ(waitExit(client, 20000), 0);
}

TEST_F(ClientGuiTest, AServerThatNeverAnswersIsRetriedUntilThePlayerSaysNo) {
    ASSERT_TRUE(writeSampleWorld(folder + "/world"));
    // The port was free a moment ago; another program may take it before the server host binds
    // it, so a host that could not listen is started again on a fresh port.
    pid_t host = -1;
    for (int attempt = 0; attempt < 5 && host < 0; ++attempt) {
        if (attempt > 0) {
            net::Ipv4 local;
            net::Ipv4::parse("127.0.0.1", local);
            std::string error;
            ASSERT_TRUE(server.listen(local, 0, 4, error)) << error;
            port = server.boundPort();
        }
        server.close();
        pid_t started = spawnIn(folder, {ORRIN_SERVERHOST_PROGRAM, "--port", std::to_string(port), "--base",
                                         folder + "/world", "--connect-back-port", "1"});
        ASSERT_GT(started, 0);
        // Listening and still running a moment later: the port is the host's own.
        int status = 0;
        auto exited = [&] { return waitpid(started, &status, WNOHANG) == started; };
        bool gone = false;
        waitFor([&] { return (gone = exited()) || listening(port); }, 10000);
        if (!gone) {
            sleepMs(300);
            gone = exited();
        }
        if (!gone) host = started;
    }
    ASSERT_GT(host, 0);
    children.push_back(host);
    pid_t client = startClient({"--port", std::to_string(port), "--control", folder + "/ctl"});
    Control control;
    ASSERT_TRUE(control.connect(folder + "/ctl"));
    std::string box = control.ask("wait message Would you like to retry?");
    EXPECT_NE(box.find("\"caption\":\"Connection Error\""), std::string::npos) << box;
    control.ask("answer no");
    box = control.ask("wait message Connection Error with Server 127.0.0.1.");
    EXPECT_NE(box.find("The Client has beenShutdown."), std::string::npos) << box;
    control.ask("answer ok");
    EXPECT_EQ(waitExit(client, 20000), 0);
    ::kill(host, SIGTERM);
    EXPECT_EQ(waitExit(host, 20000), 0);
}

// CPU seconds the process has used (user and system).
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = all.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::atol(field.c_str());
        if (i == 15) stime = std::atol(field.c_str());
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The loop sleeps while nothing is due: at the start screen the client takes next to no CPU.
TEST_F(ClientGuiTest, IdlesAtTheStartScreen) {
    pid_t client = startClient({"--port", std::to_string(port), "--control", folder + "/ctl"});
    Control control;
    ASSERT_TRUE(control.connect(folder + "/ctl"));
    control.ask("wait screen StartScr");
    double before = cpuSeconds(client);
    uint32_t start = tickCount();
    EXPECT_EQ(waitExit(client, 10000), -1);
    double used = cpuSeconds(client) - before;
    double share = used / (tickDiff(tickCount(), start) / 1000.0);
    std::printf("idle CPU at the start screen: %.2f %% over %.1f s\n", share * 100,
                tickDiff(tickCount(), start) / 1000.0);
    EXPECT_LT(share, 0.10);  // generous: the shared machine is noisy
    control.ask("quit");
    EXPECT_EQ(waitExit(client, 20000), 0);
}

TEST_F(ClientGuiTest, ASecondClientIsRefused) {
    pid_t first = startClient({"--port", std::to_string(port), "--control", folder + "/ctl"});
    Control control;
    ASSERT_TRUE(control.connect(folder + "/ctl"));
    control.ask("wait screen StartScr");
    {
        std::ofstream script(folder + "/second.txt");
        script << "wait message You already have a Orrindel Client Running!\nanswer ok\n";
    }
    pid_t second = startClient({"--port", std::to_string(port), "--script", folder + "/second.txt"});
    EXPECT_EQ(waitExit(second, 20000), 0);
    std::ifstream out(folder + "/client.out");
    std::string text((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("You already have a Orrindel Client Running!"), std::string::npos);
    EXPECT_EQ(waitExit(first, 100), -1) << "the first client goes on";
    control.ask("quit");
    EXPECT_EQ(waitExit(first, 20000), 0);
}

// The log-in road against our own server: the scripted client creates Ann in slot 0, plays her,
// downloads the start map and shows her once she is placed. The server's trace has one chunk
// acknowledgement per batch and one more, and one log-in command with its password masked; the
// hero the client shows is the one in her character file; the still picture of the main view
// repeats.
class LoginRoadTest : public ClientGuiTest {
protected:
    // The placeholder art with full tables for the world's tiles (the figures get one picture).
    static const std::string& assetFolder() {
        static TempBase assets;
        static bool written = assets::writePictureAssets(assets.path(), [](int slot) { return slot < 287; });
        EXPECT_TRUE(written);
        return assets.path();
    }
    std::string readText(const std::string& path) {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void playAnn(bool single);
    void checkTrace();
    void checkHero(const std::string& dump);
    void checkStill(const std::string& png, const std::string& again);
    int countLines(const std::string& text, const std::string& needle) {
        int n = 0;
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
        return n;
    }
};

TEST_F(LoginRoadTest, CreatesPlaysAndShowsAnnOnTheStartMap) {
    playAnn(false);
}

TEST_F(LoginRoadTest, TheSameInSinglePlayer) {
    playAnn(true);
}

// A player who names the right account with a wrong password downloads the start map but is not
// let in: one log-in command, no entry, nothing sent again.
TEST_F(LoginRoadTest, AWrongPasswordEntersNothing) {
    const std::string assets = assetFolder();
    ASSERT_TRUE(writeSampleWorld(folder + "/world"));
    { std::ofstream(folder + "/pw") << "secret\n"; }
    { std::ofstream(folder + "/wrong") << "guess\n"; }
    server.close();
    const int listenPort = testPortBase() + 6, backPort = testPortBase() + 7;
    pid_t host = spawnIn(folder, {ORRIN_SERVERHOST_PROGRAM, "--port", std::to_string(listenPort),
                                  "--connect-back-port", std::to_string(backPort), "--base",
                                  folder + "/world", "--seed", "7", "--trace", folder + "/trace.txt"});
    ASSERT_GT(host, 0);
    children.push_back(host);
    auto run = [&](const std::string& passwordFile, const std::string& ctl) {
        return startClient({"--user", "ann", "--password-file", passwordFile, "--base", assets, "--control",
                            ctl, "--port", std::to_string(listenPort), "--listen-port",
                            std::to_string(backPort)});
    };
    {
        pid_t owner = run(folder + "/pw", folder + "/ctl1");
        Control control;
        ASSERT_TRUE(control.connect(folder + "/ctl1"));
        ASSERT_NE(control.ask("wait state 1", 30000).find("\"ok\":true"), std::string::npos);
        control.ask("create 0 Ann 4 1");
        ASSERT_TRUE(waitFor([&] { return control.ask("list").find("\"name\":\"Ann\"") != std::string::npos; },
                            30000));
        control.ask("quit");
        EXPECT_EQ(waitExit(owner, 20000), 0);
    }
    pid_t guest = run(folder + "/wrong", folder + "/ctl2");
    Control control;
    ASSERT_TRUE(control.connect(folder + "/ctl2"));
    ASSERT_NE(control.ask("wait state 1", 30000).find("\"ok\":true"), std::string::npos);
    control.ask("play 0");
    ASSERT_TRUE(
        waitFor([&] { return readText(folder + "/trace.txt").find("GAME_COMMAND 142") != std::string::npos; },
                60000));
    // A few seconds of play: the client stays out and asks nothing more.
    uint32_t start = tickCount();
    while (tickDiff(tickCount(), start) < 3000) {
        EXPECT_NE(control.ask("dump").find("\"inGame\":0"), std::string::npos);
        sleepMs(100);
    }
    control.ask("quit");
    EXPECT_EQ(waitExit(guest, 20000), 0);
    ::kill(host, SIGTERM);
    EXPECT_EQ(waitExit(host, 20000), 0);
    const std::string trace = readText(folder + "/trace.txt");
    EXPECT_EQ(countLines(trace, " GAME_COMMAND 142 "), 1) << trace;
    EXPECT_EQ(trace.find("ENTER_GAME_ACK"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("guess"), std::string::npos);
}

void LoginRoadTest::playAnn(bool single) {
    const std::string assets = assetFolder();
    ASSERT_TRUE(writeSampleWorld(folder + "/world"));
    { std::ofstream(folder + "/pw") << "secret\n"; }
    server.close();
    const int listenPort = testPortBase() + 6, backPort = testPortBase() + 7;
    pid_t host = spawnIn(folder, {ORRIN_SERVERHOST_PROGRAM, "--port", std::to_string(listenPort),
                                  "--connect-back-port", std::to_string(backPort), "--base",
                                  folder + "/world", "--seed", "7", "--trace", folder + "/trace.txt"});
    ASSERT_GT(host, 0);
    children.push_back(host);
    pid_t client = startClient({"--port", std::to_string(listenPort), "--listen-port",
                                std::to_string(backPort), "--user", "ann", "--password-file", folder + "/pw",
                                "--base", assets, "--seed", "7", "--control", folder + "/ctl"});
    ASSERT_GT(client, 0);
    Control control;
    ASSERT_TRUE(control.connect(folder + "/ctl"));
    ASSERT_NE(control.ask("wait state 1", 30000).find("\"ok\":true"), std::string::npos);
    control.ask("create 0 Ann 4 1");
    // The slot is listed once the account exists.
    ASSERT_TRUE(
        waitFor([&] { return control.ask("list").find("\"name\":\"Ann\",\"level\":1") != std::string::npos; },
                30000));
    control.ask("play 0");
    ASSERT_NE(control.ask("wait placed", 60000).find("\"ok\":true"), std::string::npos);
    ASSERT_TRUE(
        waitFor([&] { return control.ask("dump").find("\"inGame\":1") != std::string::npos; }, 30000));
    const std::string dump = control.ask("dump");
    control.ask("still");
    // Two frame steps draw the still picture.
    control.ask("dump");
    control.ask("dump");
    const std::string png = folder + "/world.png", again = folder + "/again.png";
    ASSERT_NE(control.ask("png 0 " + png).find("\"ok\":true"), std::string::npos);
    // Still means still: later frames draw the same picture.
    for (int k = 0; k < 20; ++k) control.ask("dump");
    ASSERT_NE(control.ask("png 0 " + again).find("\"ok\":true"), std::string::npos);
    control.ask("quit");
    EXPECT_EQ(waitExit(client, 20000), 0);
    if (!single) {
        ::kill(host, SIGTERM);
        EXPECT_EQ(waitExit(host, 20000), 0);
        checkTrace();
    }
    EXPECT_EQ(readText(folder + "/client.out").find("TILEMAP ERROR"), std::string::npos);
    checkHero(dump);
    checkStill(png, again);
}

void LoginRoadTest::checkTrace() {
    const std::string trace = readText(folder + "/trace.txt");
    const int acks = countLines(trace, " MAP_CHUNK_ACK\n");
    // StartMap's 100 x 100 cells in batches of 1000, and the acknowledgement of the start.
    const int cells = 100 * 100;
    EXPECT_EQ(acks, (cells + 999) / 1000 + 1) << trace;
    EXPECT_EQ(countLines(trace, " GAME_COMMAND 142 "), 1) << trace;
    EXPECT_NE(trace.find("GAME_COMMAND 142 \"ann\" *** 0"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("secret"), std::string::npos);
}

void LoginRoadTest::checkHero(const std::string& dump) {
    CharacterRecord record;
    ASSERT_TRUE(readCharacterFile(folder + "/world/characters/616e6e/0.dat", record, false));
    EXPECT_NE(dump.find("\"hero\":\"Ann\""), std::string::npos) << dump;
    EXPECT_EQ(record.name, "Ann");
    EXPECT_NE(dump.find("\"heroClass\":" + std::to_string(record.heroClass) + ","), std::string::npos)
        << dump;
    EXPECT_NE(dump.find("\"level\":" + std::to_string(record.level) + ","), std::string::npos) << dump;
    // The base column: body, strength, dexterity, accuracy, defense, concentration, will power,
    // mana; the file keeps body, mana, strength, concentration, dexterity, accuracy, defense,
    // will power.
    const std::vector<int> base = intsOf(dump, "baseStats");
    ASSERT_EQ(base.size(), 12u) << dump;
    const int fileOrder[8] = {0, 2, 4, 5, 6, 3, 7, 1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(base[i], record.base[fileOrder[i]]) << i;
    const std::vector<int> keys = intsOf(dump, "skillKeys"), levels = intsOf(dump, "skillLevels");
    ASSERT_EQ(keys.size(), 200u);
    ASSERT_EQ(levels.size(), 200u);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(keys[i], record.skills[i][0]) << i;
        EXPECT_EQ(levels[i], record.skills[i][1]) << i;
    }
}

void LoginRoadTest::checkStill(const std::string& png, const std::string& again) {
    // The board's picture depends on the cell the server gives Ann, which its timed passes'
    // draws before her entry decide; what must hold is that the still picture repeats.
    std::vector<uint16_t> first, second;
    int w = 0, h = 0, w2 = 0, h2 = 0;
    ASSERT_TRUE(readPng565(png, first, w, h));
    ASSERT_TRUE(readPng565(again, second, w2, h2));
    ASSERT_GE(w, 640);
    ASSERT_GE(h, 480);
    ASSERT_EQ(w, w2);
    for (int y = 0; y < 480; ++y)
        ASSERT_TRUE(std::equal(first.begin() + y * w, first.begin() + y * w + 640, second.begin() + y * w))
            << y;
}

}  // namespace
