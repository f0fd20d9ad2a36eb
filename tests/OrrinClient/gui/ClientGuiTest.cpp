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
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "OrrinClient/MainFrame.h"
#include "client/dialogs/DialogPainter.h"
#include "client/dialogs/InformationDialog.h"
#include "client/dialogs/LoginDialog.h"
#include "client/dialogs/QuestGoldDialogs.h"
#include "client/dialogs/WorldInfoDialog.h"
#include "OrrinClient/ScriptDriver.h"
#include "platform/clock/Clock.h"
#include "platform/net/Socket.h"
#include "qel/foundation/MsgTypes.h"
#include "server/heroes/CharacterFile.h"
#include "server/heroes/CharacterStore.h"
#include "server/heroes/Hero.h"
#include "server/heroes/Treasure.h"
#include "server/heroes/items/Gold.h"
#include "server/heroes/items/ItemTypes.h"
#include "tests/OrrinClient/gui/XDisplay.h"
#include "tests/support/DriverControl.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/PlayerRoad.h"
#include "tests/support/SampleTown.h"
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

// What a command prints on its standard output.
std::string outputOf(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    return out;
}

// The first top-level window of that exact title, 0 when there is none.
unsigned long windowNamed(const std::string& title) {
    return std::strtoul(outputOf("xdotool search --name '^" + title + "$' 2>/dev/null").c_str(), nullptr, 10);
}

// A 5:6:5 pixel as the desktop window shows it (each channel widened by its high bits).
uint32_t shown565(uint16_t v) {
    uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    r = (r << 3) | (r >> 2), g = (g << 2) | (g >> 4), b = (b << 3) | (b >> 2);
    return (r << 16) | (g << 8) | b;
}

// The script driver's control socket, and the ints of a "key":[a,b,...] field of its answers.
using Control = DriverControl;
std::vector<int> intsOf(const std::string& json, const std::string& key) {
    return driverInts(json, key);
}

// The int lists of a "key":[[a,b],[c,d],...] field of a JSON line.
std::vector<std::vector<int>> listsOf(const std::string& json, const std::string& key) {
    std::vector<std::vector<int>> out;
    size_t at = json.find("\"" + key + "\":[");
    if (at == std::string::npos) return out;
    at = json.find('[', at) + 1;
    while (at < json.size() && json[at] == '[') {
        const size_t end = json.find(']', at);
        std::vector<int>& list = out.emplace_back();
        for (size_t p = at + 1; p < end;) {
            list.push_back(std::atoi(json.c_str() + p));
            p = json.find_first_of(",]", p) + 1;
        }
        at = end + 1;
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

    // Alt+G opens the Game menu (the key is the menu bar's, not the game's); Escape shuts it.
    auto menusOpen = [] {
        const std::string windows = outputOf("xdotool search --onlyvisible --name '^orrin$'");
        return std::count(windows.begin(), windows.end(), '\n');
    };
    const auto shut = menusOpen();
    ASSERT_EQ(xdotool("key alt+g"), 0);
    EXPECT_TRUE(waitFor([&] { return menusOpen() > shut; }, 10000)) << "no menu opened";
    ASSERT_EQ(xdotool("key Escape"), 0);
    EXPECT_TRUE(waitFor([&] { return menusOpen() == shut; }, 10000)) << "the menu stayed open";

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
// repeats and equals the committed one, over TCP and in single player.
class LoginRoadTest : public ClientGuiTest {
protected:
    // The placeholder art with full tables for the world's tiles (the figures get one picture).
    static const std::string& assetFolder() {
        static TempBase assets;
        static bool written = assets::writePictureAssets(assets.path(), [](int slot) { return slot < 287; });
        EXPECT_TRUE(written);
        return assets.path();
    }
    // The slots the NPC picture set writes whole: the screens', the NPCs' and, so that a click
    // finds them on any frame, every action's figures of the wood's monsters (rat, goblin, wolf).
    static bool fullTableSlot(int slot) {
        for (int character : {134, 124, 130})
            if (slot >= assets::FIRST_CHAR_SLOT + 6 * character &&
                slot < assets::FIRST_CHAR_SLOT + 6 * character + 6)
                return true;
        return slot < 287 || (slot >= assets::FIRST_NPC_SLOT && slot < assets::FIRST_NPC_SLOT + 10);
    }
    // The same with the NPCs' whole animations (a one-picture table leaves an NPC without a
    // picture, and so out of the pointer's reach, on most frames of its loop).
    static const std::string& npcAssetFolder() {
        static TempBase assets;
        // The dialogs' pictures too: without them the quest and information windows are never made.
        static bool written = assets::writePictureAssets(assets.path(), fullTableSlot) &&
                              assets::writeDialogAssets(assets.path());
        EXPECT_TRUE(written);
        return assets.path();
    }
    bool fullNpcArt = false;
    // The dialogs as desktop windows, answered by the desktop's pointer.
    bool dialogWindows = false;
    std::string readText(const std::string& path) {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The server host (TCP) or the client's own child (single player) on a fresh sample world,
    // seeded and traced into trace.txt, and a client that logs in as user with the password
    // "secret", on the control socket ctl.
    void startRoad(bool single, pid_t& host, pid_t& client, const std::string& user = "ann");
    // Connects the control and creates Ann in slot 0.
    void createAnn(Control& control);
    // Plays slot 0 until the hero stands on the shown map in the game.
    void enterWorld(Control& control);
    // The hero steps from where it stands to the cell beside Tobin, as the walk timer sends
    // the steps (the figure on the screen stays where it was).
    void stepBesideTobin(Control& control);
    void playAnn(bool single);
    // Puts a few pieces into Ann's file: a sword, a potion and gold in the backpack, a ring worn,
    // a spell gem in the book.
    void giveAnnItems();
    // The dump's backpack, equipment, gold and spellbook against her file.
    void checkBelongings(const std::string& dump);
    std::string annFile() const { return folder + "/world/characters/616e6e/0.dat"; }
    void checkTrace();
    void checkHero(const std::string& dump);
    void checkStill(const std::string& png, const std::string& again,
                    const std::string& golden = "login_first_view.png");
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

// Ann comes into the world with the belongings of her file; after a drop and a save both sides
// agree again. The weapon merchant's stock asks once for each shown row, and the answers fill them.
TEST_F(LoginRoadTest, BelongingsFollowTheCharacterFileAndTheMerchantsAnswersFillItsRows) {
    pid_t host = -1, client = -1;
    startRoad(false, host, client);
    if (HasFatalFailure()) return;
    Control control;
    createAnn(control);
    if (HasFatalFailure()) return;
    giveAnnItems();
    enterWorld(control);
    if (HasFatalFailure()) return;
    std::string dump = control.ask("dump");
    checkBelongings(dump);

    const std::vector<int> cell = intsOf(dump, "heroCell");
    ASSERT_EQ(cell.size(), 2u) << dump;
    constexpr int DROP_ITEM = 27, FROM_BACKPACK = 1, SWORD_SLOT = 3;
    control.ask("send " + std::to_string(DROP_ITEM) + " " + std::to_string(cell[0]) + " " +
                std::to_string(cell[1]) + " " + std::to_string(FROM_BACKPACK) + " " +
                std::to_string(SWORD_SLOT));
    control.ask("menu 32772");  // Save Character
    ASSERT_TRUE(waitFor(
        [&] {
            CharacterRecord r;
            return readCharacterFile(annFile(), r, true) && !r.backpack[SWORD_SLOT];
        },
        20000));
    ASSERT_TRUE(waitFor(
        [&] {
            dump = control.ask("dump");
            return !listsOf(dump, "backpack").empty() && listsOf(dump, "backpack")[0][0] != SWORD_SLOT;
        },
        20000))
        << dump;
    checkBelongings(dump);

    // Tobin sells weapons to a hero beside him.
    stepBesideTobin(control);
    constexpr int REQUEST_MERCHANT_STOCK = 69;
    control.ask("send " + std::to_string(REQUEST_MERCHANT_STOCK) + " 0 " + std::to_string(TOBIN_X) + " " +
                std::to_string(TOBIN_Y));
    ASSERT_TRUE(waitFor(
        [&] {
            dump = control.ask("dump");
            return listsOf(dump, "merchantRows").size() == 18;
        },
        20000))
        << dump;
    control.ask("quit");
    EXPECT_EQ(waitExit(client, 20000), 0);
    ::kill(host, SIGTERM);
    EXPECT_EQ(waitExit(host, 20000), 0);
    const std::vector<std::vector<int>> rows = listsOf(dump, "merchantRows");
    for (int r = 0; r < 18; ++r) EXPECT_EQ(rows[static_cast<size_t>(r)][0], r);
    // One query a shown row, the row's number last.
    std::vector<int> asked;
    std::istringstream trace(readText(folder + "/trace.txt"));
    for (std::string line; std::getline(trace, line);)
        if (line.find(" ITEM_USABLE_QUERY ") != std::string::npos)
            asked.push_back(std::atoi(line.c_str() + line.rfind(' ') + 1));
    std::vector<int> expected(18);
    for (int k = 0; k < 18; ++k) expected[static_cast<size_t>(k)] = k;
    EXPECT_EQ(asked, expected);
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

// A server with a password: the desktop shows the world information, then asks the password; a
// wrong answer ends the client before it says its version, the right one (in other letter case)
// goes on to the version check.
TEST_F(LoginRoadTest, TheServerPasswordIsAskedOnTheDesktop) {
    ASSERT_TRUE(writeSampleWorld(folder + "/world"));
    ASSERT_TRUE(assets::writeDialogAssets(folder));
    server.close();
    const int listenPort = testPortBase() + 6, backPort = testPortBase() + 7;
    pid_t host =
        spawnIn(folder, {ORRIN_SERVERHOST_PROGRAM, "--port", std::to_string(listenPort),
                         "--connect-back-port", std::to_string(backPort), "--base", folder + "/world",
                         "--server-password", "Open Sesame", "--trace", folder + "/trace.txt"});
    ASSERT_GT(host, 0);
    children.push_back(host);
    // Each window is answered again until it goes: keys sent the moment a window maps may come
    // before it takes them.
    // (xdotool's type takes the rest of its line as text: Return is a command of its own.)
    auto answerWindow = [](const std::string& title, const std::string& text) {
        const std::string search = "search --onlyvisible --name '" + title + "'";
        if (!waitFor([&] { return xdotool(search) == 0; }, 30000)) return false;
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (!text.empty())
                xdotool(search + " windowfocus --sync key ctrl+a type --delay 20 '" + text + "'");
            xdotool(search + " windowfocus --sync key Return");
            if (waitFor([&] { return xdotool(search) != 0; }, 2000)) return true;
        }
        return false;
    };
    auto answer = [&](const std::string& typed) {
        pid_t client = startClient({"--port", std::to_string(listenPort), "--listen-port",
                                    std::to_string(backPort), "--user", "ann", "--base", folder});
        EXPECT_GT(client, 0);
        EXPECT_TRUE(answerWindow("World Information", ""));
        EXPECT_TRUE(answerWindow("Answer Password", typed));
        return client;
    };
    pid_t wrong = answer("open says me");
    EXPECT_EQ(waitExit(wrong, 20000), 0) << "the client ends";
    EXPECT_EQ(readText(folder + "/trace.txt").find("CLIENT_VERSION"), std::string::npos);

    pid_t right = answer("open SESAME");
    EXPECT_TRUE(waitFor(
        [&] { return readText(folder + "/trace.txt").find("CLIENT_VERSION") != std::string::npos; }, 20000));
    ::kill(right, SIGTERM);
    EXPECT_EQ(waitExit(right, 20000), 0);
    ::kill(host, SIGTERM);
    EXPECT_EQ(waitExit(host, 20000), 0);
}

void LoginRoadTest::startRoad(bool single, pid_t& host, pid_t& client, const std::string& user) {
    const std::string assets = fullNpcArt ? npcAssetFolder() : assetFolder();
    ASSERT_TRUE(writeSampleWorld(folder + "/world"));
    { std::ofstream(folder + "/pw") << "secret\n"; }
    server.close();
    std::vector<std::string> args = {"--user", user, "--password-file", folder + "/pw", "--base", assets,
                                     "--seed", "7",  "--control",       folder + "/ctl"};
    if (dialogWindows) args.push_back("--dialog-windows");
    if (single) {
        // The client runs the server itself; a small script gives it the seed and the trace.
        const std::string script = folder + "/host.sh";
        {
            std::ofstream out(script);
            out << "#!/bin/sh\nexec '" << ORRIN_SERVERHOST_PROGRAM << "' --seed 7 --trace '" << folder
                << "/trace.txt' \"$@\"\n";
        }
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        args.insert(args.end(),
                    {"--mode", "single", "--server-program", script, "--world", folder + "/world"});
    } else {
        const int listenPort = testPortBase() + 6, backPort = testPortBase() + 7;
        host = spawnIn(folder, {ORRIN_SERVERHOST_PROGRAM, "--port", std::to_string(listenPort),
                                "--connect-back-port", std::to_string(backPort), "--base", folder + "/world",
                                "--seed", "7", "--trace", folder + "/trace.txt"});
        ASSERT_GT(host, 0);
        children.push_back(host);
        args.insert(args.end(),
                    {"--port", std::to_string(listenPort), "--listen-port", std::to_string(backPort)});
    }
    client = startClient(args);
    ASSERT_GT(client, 0);
}

// The control and game-screens windows of a hero in the world, driven on the display: the close
// box and the re-opening of the control window, the game-screens keys, a click into the control
// window while the other system is current, a right-button drag, and what the windows show.
TEST_F(LoginRoadTest, TheControlAndGameScreensWindows) {
    pid_t host = -1, client = -1;
    startRoad(false, host, client);
    if (HasFatalFailure()) return;
    Control control;
    createAnn(control);
    if (HasFatalFailure()) return;
    enterWorld(control);
    if (HasFatalFailure()) return;
    auto windows = [&] { return intsOf(control.ask("dump"), "windows"); };
    // Control window open and attached, game-screens window open and attached, its screen.
    auto windowsAre = [&](std::vector<int> expected) {
        return waitFor([&] { return windows() == expected; }, 20000);
    };
    ASSERT_TRUE(windowsAre({1, 1, 0, 0, 0})) << control.ask("dump");
    XDisplay x;
    ASSERT_TRUE(x.ok());
    unsigned long panel = windowNamed("Control Window");
    ASSERT_NE(panel, 0u);

    // The close box, then the menu: a new window, attached again at its first paint.
    x.closeBox(panel);
    ASSERT_TRUE(windowsAre({0, 0, 0, 0, 0})) << control.ask("dump");
    control.ask("menu " + std::to_string(CMD_CONTROL_WINDOW));
    ASSERT_TRUE(windowsAre({1, 1, 0, 0, 0})) << control.ask("dump");
    panel = windowNamed("Control Window");
    ASSERT_NE(panel, 0u);
    const std::string geometry = outputOf("xdotool getwindowgeometry " + std::to_string(panel));
    EXPECT_NE(geometry.find("152x506"), std::string::npos) << geometry;

    // The panel's backpack button (its block starts below the top row, the ornament and the
    // gauges of the placeholder art: 33 + 32 + 32 pixels) opens the backpack.
    ASSERT_EQ(xdotool("mousemove --window " + std::to_string(panel) + " 106 111 click 1"), 0);
    ASSERT_TRUE(windowsAre({1, 1, 1, 1, 1})) << control.ask("dump");
    unsigned long screens = windowNamed("Orrindel Game Screens");
    ASSERT_NE(screens, 0u);
    auto keyOn = [&](unsigned long window, const char* key) {
        return xdotool("windowfocus --sync " + std::to_string(window) + " key " + key);
    };
    ASSERT_EQ(keyOn(screens, "h"), 0);
    ASSERT_TRUE(windowsAre({1, 1, 1, 1, 0})) << control.ask("dump");
    EXPECT_NE(control.ask("dump").find("\"screen\":\"ScrHero\""), std::string::npos);
    ASSERT_EQ(keyOn(screens, "h"), 0);
    ASSERT_TRUE(windowsAre({1, 1, 0, 0, 0})) << control.ask("dump");
    control.ask("menu " + std::to_string(CMD_STATS));  // the stats screen in a new window
    ASSERT_TRUE(windowsAre({1, 1, 1, 1, 2})) << control.ask("dump");
    screens = windowNamed("Orrindel Game Screens");
    ASSERT_EQ(keyOn(screens, "b"), 0);
    ASSERT_TRUE(windowsAre({1, 1, 1, 1, 1})) << control.ask("dump");
    ASSERT_EQ(keyOn(screens, "s"), 0);
    ASSERT_TRUE(windowsAre({1, 1, 1, 1, 2})) << control.ask("dump");
    ASSERT_EQ(keyOn(screens, "s"), 0);
    ASSERT_TRUE(windowsAre({1, 1, 0, 0, 2})) << control.ask("dump");  // closed on the stats screen

    // What a window shows is what its system's surface holds.
    auto showsItsSurface = [&](int system, unsigned long id, int w, int h) {
        control.ask("dump");
        const std::string png = folder + "/surface" + std::to_string(system) + ".png";
        ASSERT_NE(control.ask("png " + std::to_string(system) + " " + png).find("\"ok\":true"),
                  std::string::npos);
        std::vector<uint16_t> surface;
        int sw = 0, sh = 0;
        ASSERT_TRUE(readPng565(png, surface, sw, sh));
        ASSERT_EQ(sw, w);
        ASSERT_EQ(sh, h);
        std::vector<uint32_t> shown;
        ASSERT_TRUE(x.capture(id, w, h, shown));
        int differing = 0, left = w, top = h, right = -1, bottom = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = static_cast<size_t>(y) * w + x;
                if (shown[i] == shown565(surface[i])) continue;
                ++differing;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        EXPECT_EQ(differing, 0) << "system " << system << " differs in (" << left << ", " << top << ")-("
                                << right << ", " << bottom << ")";
    };

    // The gold pile of slot 0 dragged with the right button to the last slot (slot middles: 83 + 53
    // a column or row + 25). Both windows lie at the screen's top left, this one on top.
    control.ask("menu " + std::to_string(CMD_BACKPACK));
    ASSERT_TRUE(windowsAre({1, 1, 1, 1, 1})) << control.ask("dump");
    screens = windowNamed("Orrindel Game Screens");
    ASSERT_NE(control.ask("dump").find("\"backpack\":[[0,14,"), std::string::npos) << control.ask("dump");
    const std::string window = std::to_string(screens);
    ASSERT_EQ(xdotool("mousemove --window " + window + " 108 108 mousedown 3 mousemove --window " + window +
                      " 532 267 mouseup 3"),
              0);
    ASSERT_TRUE(waitFor([&] {
        return control.ask("dump").find("\"backpack\":[[35,14,") != std::string::npos;
    })) << control.ask("dump");
    showsItsSurface(2, screens, 646, 506);

    // A click into the control window while the game-screens system is current: its hero button
    // (the block's left button, 19 + 29 across, 97 + 1 + 13 down).
    ASSERT_EQ(xdotool("windowraise " + std::to_string(panel)), 0);
    ASSERT_EQ(xdotool("mousemove --window " + std::to_string(panel) + " 48 111 click 1"), 0);
    ASSERT_TRUE(windowsAre({1, 1, 1, 1, 0})) << control.ask("dump");
    showsItsSurface(1, panel, 152, 506);

    control.ask("quit");
    EXPECT_EQ(waitExit(client, 20000), 0);
    ::kill(host, SIGTERM);
    EXPECT_EQ(waitExit(host, 20000), 0);
}

void LoginRoadTest::createAnn(Control& control) {
    ASSERT_TRUE(control.connect(folder + "/ctl"));
    ASSERT_NE(control.ask("wait state 1", 30000).find("\"ok\":true"), std::string::npos);
    control.ask("create 0 Ann 4 1");
    // The slot is listed once the account exists.
    ASSERT_TRUE(
        waitFor([&] { return control.ask("list").find("\"name\":\"Ann\",\"level\":1") != std::string::npos; },
                30000));
}

void LoginRoadTest::enterWorld(Control& control) {
    control.ask("play 0");
    ASSERT_NE(control.ask("wait placed", 60000).find("\"ok\":true"), std::string::npos);
    ASSERT_TRUE(
        waitFor([&] { return control.ask("dump").find("\"inGame\":1") != std::string::npos; }, 30000));
}

void LoginRoadTest::stepBesideTobin(Control& control) {
    const std::string dump = control.ask("dump");
    const std::vector<int> cell = intsOf(dump, "heroCell");
    ASSERT_EQ(cell.size(), 2u) << dump;
    constexpr int PATH_STEP = 173;
    for (auto [x, y] : walkBesideTobin(cell[0], cell[1]))
        control.ask("send " + std::to_string(PATH_STEP) + " " + std::to_string(x) + " " + std::to_string(y) +
                    " 0");
}

void LoginRoadTest::playAnn(bool single) {
    pid_t host = -1, client = -1;
    startRoad(single, host, client);
    if (HasFatalFailure()) return;
    Control control;
    createAnn(control);
    if (HasFatalFailure()) return;
    enterWorld(control);
    if (HasFatalFailure()) return;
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
    }
    checkTrace();
    EXPECT_EQ(readText(folder + "/client.out").find("TILEMAP ERROR"), std::string::npos);
    checkHero(dump);
    checkStill(png, again);
}

void LoginRoadTest::giveAnnItems() {
    CharacterRecord r;
    ASSERT_TRUE(readCharacterFile(annFile(), r, true));
    // Her own pieces stay; the new ones go into places she leaves empty.
    ASSERT_FALSE(r.backpack[3] || r.backpack[8] || r.backpack[12] || r.equipment[0]);
    r.backpack[3] = new EdgedWeapon(0, nullptr, 0, 1);
    r.backpack[8] = Gold::pile(250);
    r.backpack[12] = new Gem(0, nullptr, 0, T_POTION, 4);
    r.equipment[0] = new Ring(0, nullptr, 0);
    // A spell she does not know yet (a second gem of a spell she knows is not taken).
    r.spellbook.insert(r.spellbook.begin(), new Gem(0, nullptr, 0, T_GEM, 7));
    ASSERT_TRUE(writeCharacterFile(annFile(), r, r.version));
}

void LoginRoadTest::checkBelongings(const std::string& dump) {
    CharacterRecord r;
    ASSERT_TRUE(readCharacterFile(annFile(), r, true));
    // The backpack's pieces in their slots (slot, kind, subtype, picture, wear slot, amount);
    // gold is merged into piles, so only its total is the file's.
    std::vector<std::vector<int>> pack;
    for (const auto& entry : listsOf(dump, "backpack"))
        if (entry.size() == 6 && entry[1] != T_GOLD) pack.push_back(entry);
    std::vector<std::vector<int>> expected;
    int gold = 0;
    for (int k = 0; k < CharacterRecord::BACKPACK; ++k) {
        Treasure* item = r.backpack[k];
        if (!item) continue;
        if (item->asGold()) {
            gold += item->getAmount();
            continue;
        }
        const int kind = item->getType();
        const bool neverWorn = kind == T_POTION || kind == T_GEM || kind == T_HERB;
        const int wear = neverWorn ? EQUIP_NEVER : equipmentSlotOfKind(kind) ? equipmentSlotOfKind(kind) : -1;
        // A gem's record names its spell where other pieces name their subtype.
        const int subtype = item->asGem() ? item->asGem()->getSpell() : item->getSubtype();
        expected.push_back({k, kind, subtype, item->getGraphic(), wear, item->getAmount()});
    }
    EXPECT_EQ(pack, expected) << dump;
    EXPECT_NE(dump.find("\"gold\":" + std::to_string(gold) + ","), std::string::npos) << dump;
    // The worn pieces in the hero's slots (slot, kind, subtype, picture).
    expected.clear();
    for (int k = 0; k < CharacterRecord::EQUIPMENT; ++k)
        if (Treasure* item = r.equipment[k])
            expected.push_back(
                {CHARACTER_EQUIPMENT_ORDER[k], item->getType(), item->getSubtype(), item->getGraphic()});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listsOf(dump, "equipment"), expected) << dump;
    // The spellbook from its first entry (picture, spell).
    std::vector<std::vector<int>> book, file;
    for (const auto& entry : listsOf(dump, "spellbook"))
        if (entry.size() == 4) book.push_back({entry[0], entry[1]});
    for (Treasure* item : r.spellbook)
        if (Gem* gem = item->asGem()) file.push_back({gem->getGraphic(), gem->getSpell()});
    EXPECT_EQ(book, file) << dump;
    EXPECT_FALSE(file.empty());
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
    ASSERT_TRUE(readCharacterFile(annFile(), record, false));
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

void LoginRoadTest::checkStill(const std::string& png, const std::string& again, const std::string& golden) {
    // Ann's arrival cell is drawn from the arrivals' own sequence, so with the server's seed the
    // board is the same in every run, over TCP and in single player alike; and still means still.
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
    if (!golden.empty()) EXPECT_EQ(compareWithGolden(golden, first.data(), 640, 480, w), "");
}

// The front screens the player's way on a fresh account: the start screen's buttons come with
// the last skill record; the enter button shows five empty slots; slot 2 gets a female fire mage
// named Ann through the creation screen; play takes her into the world. At every step the window
// shows exactly what the main view's render surface holds.
TEST_F(LoginRoadTest, FrontScreensByPointerAndKeys) {
    pid_t host = -1, client = -1;
    startRoad(false, host, client, "bea");
    if (HasFatalFailure()) return;
    Control control;
    ASSERT_TRUE(control.connect(folder + "/ctl"));
    ASSERT_NE(control.ask("wait state 1", 30000).find("\"ok\":true"), std::string::npos);
    const std::vector<int> origin = intsOf(control.ask("dump"), "origin");
    ASSERT_EQ(origin.size(), 2u);
    ASSERT_EQ(xdotool("search --name 'Orrindel v1.24' windowfocus --sync"), 0);
    auto click = [&](int x, int y) {
        ASSERT_EQ(xdotool("mousemove --sync " + std::to_string(origin[0] + x) + " " +
                          std::to_string(origin[1] + y) + " click 1"),
                  0);
    };
    auto frontHas = [&](const std::string& needle) {
        return waitFor([&] { return control.ask("front").find(needle) != std::string::npos; }, 30000);
    };
    // The window shows the render surface once its paint has caught up.
    auto screenMatches = [&] {
        std::string answer;
        const bool same = waitFor(
            [&] {
                answer = control.ask("match");
                return answer.find("\"mismatches\":0}") != std::string::npos;
            },
            10000);
        EXPECT_TRUE(same) << answer;
    };

    ASSERT_TRUE(frontHas("\"enter\":[28,415]")) << control.ask("front");
    screenMatches();
    click(28 + 10, 415 + 10);
    ASSERT_NE(control.ask("wait screen ScrCharLoad", 20000).find("\"ok\":true"), std::string::npos);
    EXPECT_EQ(countLines(control.ask("front"), "\"Not Created Yet\""), 5);
    screenMatches();

    click(50 + 10, 55 + 2 * 32 + 10);  // the slot 2 toggle
    click(485 + 10, 380 + 10);         // create
    ASSERT_NE(control.ask("wait screen ScrCharChoice", 20000).find("\"ok\":true"), std::string::npos);
    ASSERT_TRUE(frontHas("\"create\":1"));
    click(104 + 10, 20 + 3 * 37 + 10);  // class button 7, the fire mage
    click(564 + 10, 410 + 10);          // female
    click(400 + 10, 360 + 10);          // the name field takes the keys
    ASSERT_EQ(xdotool("key --delay 20 --repeat 17 BackSpace"), 0);
    ASSERT_EQ(xdotool("type --delay 40 Ann"), 0);
    ASSERT_TRUE(frontHas("\"sex\":1,\"chosenClass\":4,\"name\":\"Ann\"")) << control.ask("front");
    screenMatches();
    click(105 + 10, 420 + 10);  // create the character
    ASSERT_NE(control.ask("wait screen ScrCharLoad", 20000).find("\"ok\":true"), std::string::npos);
    ASSERT_TRUE(frontHas("[\"Ann\",\"Fire Mage\",\"1\"]")) << control.ask("front");
    screenMatches();

    click(50 + 10, 380 + 10);  // play
    ASSERT_NE(control.ask("wait placed", 60000).find("\"ok\":true"), std::string::npos);
    ASSERT_TRUE(frontHas("\"world\":1")) << control.ask("front");
    ASSERT_TRUE(
        waitFor([&] { return control.ask("dump").find("\"inGame\":1") != std::string::npos; }, 30000));
    control.ask("still");
    screenMatches();
    control.ask("quit");
    EXPECT_EQ(waitExit(client, 20000), 0);
    ::kill(host, SIGTERM);
    EXPECT_EQ(waitExit(host, 20000), 0);
    const std::string trace = readText(folder + "/trace.txt");
    EXPECT_NE(trace.find("CREATE_CHARACTER \"bea\" *** 2 \"Ann\" 1 4 0 0"), std::string::npos) << trace;
    EXPECT_EQ(countLines(trace, " PLAY_CHARACTER "), 1) << trace;
    EXPECT_EQ(trace.find("secret"), std::string::npos);
}

// Walking by pointer on the start map: a click on a free cell five cells off walks Ann there,
// one PATH_STEP a cell (flags 0 ... 0, 2), and the next walk starts with flag 1; walking into the
// link to DarkWood follows it and the download ends with the link's command.
class WalkRoadTest : public LoginRoadTest {
protected:
    // The PATH_STEP lines of the trace from the nth on: (x, y, flag).
    std::vector<std::vector<int>> steps(size_t from = 0) {
        std::vector<std::vector<int>> out;
        std::istringstream in(readText(folder + "/trace.txt"));
        std::string line;
        while (std::getline(in, line)) {
            size_t at = line.find(" PATH_STEP ");
            if (at == std::string::npos) continue;
            std::istringstream fields(line.substr(at + 11));
            int x = 0, y = 0, flag = 0;
            if (fields >> x >> y >> flag) out.push_back({x, y, flag});
        }
        if (from < out.size())
            out.erase(out.begin(), out.begin() + static_cast<long>(from));
        else
            out.clear();
        return out;
    }
    // Waits until Ann stands still on the cell.
    bool standsOn(Control& control, const std::vector<int>& cell) {
        return waitFor(
            [&] {
                const std::string d = control.ask("dump");
                return intsOf(d, "heroCell") == cell && d.find("\"walking\":false") != std::string::npos &&
                       d.find("\"pathLeft\":0") != std::string::npos;
            },
            30000);
    }
    pid_t host = -1, client = -1;
    // The server host's port and the clients' connect-back port.
    const int listenPort = testPortBase() + 8, backPort = testPortBase() + 9;
    void enterAnn(Control& control) {
        const std::string assets = assetFolder();
        ASSERT_TRUE(writeSampleWorld(folder + "/world"));
        { std::ofstream(folder + "/pw") << "secret\n"; }
        server.close();
        // Room for a second player.
        host = spawnIn(folder, {ORRIN_SERVERHOST_PROGRAM, "--port", std::to_string(listenPort),
                                "--connect-back-port", std::to_string(backPort), "--base", folder + "/world",
                                "--seed", "7", "--trace", folder + "/trace.txt", "--players", "2"});
        ASSERT_GT(host, 0);
        children.push_back(host);
        client = startClient({"--port", std::to_string(listenPort), "--listen-port", std::to_string(backPort),
                              "--user", "ann", "--password-file", folder + "/pw", "--base", assets, "--seed",
                              "7", "--control", folder + "/ctl"});
        ASSERT_GT(client, 0);
        ASSERT_TRUE(control.connect(folder + "/ctl"));
        ASSERT_NE(control.ask("wait state 1", 30000).find("\"ok\":true"), std::string::npos);
        control.ask("create 0 Ann 0 1");
        ASSERT_TRUE(waitFor(
            [&] { return control.ask("list").find("\"name\":\"Ann\",\"level\":1") != std::string::npos; },
            30000));
        control.ask("play 0");
        ASSERT_NE(control.ask("wait placed", 60000).find("\"ok\":true"), std::string::npos);
        ASSERT_TRUE(
            waitFor([&] { return control.ask("dump").find("\"inGame\":1") != std::string::npos; }, 30000));
        // The arrival effect ends before the first click.
        std::string last;
        ASSERT_TRUE(waitFor(
            [&] {
                last = control.ask("dump");
                return !intsOf(last, "walkCell").empty();
            },
            30000))
            << last;
    }
};

// A click walks Ann cell by cell; a second player, scripted from another address of this machine
// on the same connect-back port, stands on the start map and sees every one of her steps.
TEST_F(WalkRoadTest, AClickOnAFreeCellWalksTheHeroThereCellByCell) {
    Control control;
    enterAnn(control);
    if (HasFatalFailure()) return;
    ScriptedClient::Options options;
    options.address = testClientAddress(0);
    options.serverPort = listenPort;
    options.connectBackPort = backPort;
    options.answerHeartbeats = true;
    ScriptedClient bea(options);
    teachPlayerLayouts();
    ASSERT_TRUE(bea.open(10000)) << bea.lastError();
    ASSERT_TRUE(bea.acceptConnectBack(10000)) << bea.lastError();
    ScriptedMsg placed;
    // Let in once the server's information came.
    ASSERT_TRUE(bea.waitFor(MsgType::SERVER_INFO, placed, 10000));
    ASSERT_EQ(enterWorldByRoad(bea, "bea", "Bea", true, 20000), 0) << bea.lastError();
    ASSERT_TRUE(bea.waitFor(MsgType::HERO_PLACED, placed, 10000));
    const int beaId = readTestInt(placed.bytes, 1);
    // Ann sees her before the free cell is chosen.
    ASSERT_TRUE(waitFor([&] {
        bea.pump();
        return control.ask("figures").find("{\"id\":" + std::to_string(beaId) + ",") != std::string::npos;
    })) << control.ask("figures");
    int annId = -1;
    for (const ScriptedMsg& m : bea.inbox())
        if (m.type == MsgType::SPRITE_APPEAR && m.bytes.size() > 33 &&
            std::string(m.bytes.begin() + 33, m.bytes.end()).rfind("Ann", 0) == 0)
            annId = readTestInt(m.bytes, 1);
    ASSERT_GE(annId, 0) << "Bea is shown Ann";
    bea.inbox().clear();
    // Bea reads (and answers the heartbeats) while Ann walks.
    std::atomic<bool> reading{true};
    std::thread reader([&] {
        while (reading) {
            bea.pump();
            sleepMs(5);
        }
    });
    struct Join {
        std::atomic<bool>& flag;
        std::thread& t;
        ~Join() {
            flag = false;
            if (t.joinable()) t.join();
        }
    } join{reading, reader};

    std::string dump = control.ask("dump");
    const std::vector<int> origin = intsOf(dump, "origin"), target = intsOf(dump, "walkCell");
    ASSERT_EQ(origin.size(), 2u) << dump;
    ASSERT_EQ(target.size(), 4u) << dump;
    const size_t before = steps().size();
    ASSERT_EQ(xdotool("mousemove --sync " + std::to_string(origin[0] + target[2]) + " " +
                      std::to_string(origin[1] + target[3]) + " click 1"),
              0);
    const std::vector<int> cell = {target[0], target[1]};
    ASSERT_TRUE(standsOn(control, cell)) << control.ask("dump");
    ASSERT_TRUE(waitFor([&] {
        const auto s = steps(before);
        return !s.empty() && s.back()[2] == 2;
    }));
    const auto walk = steps(before);
    ASSERT_GE(walk.size(), 5u);
    EXPECT_EQ(std::vector<int>({walk.back()[0], walk.back()[1]}), cell);
    for (size_t i = 0; i + 1 < walk.size(); ++i) EXPECT_EQ(walk[i][2], 0) << i;
    dump = control.ask("dump");
    EXPECT_EQ(intsOf(dump, "marker"), cell) << dump;
    // Every cell the server took reaches Bea, in order.
    std::vector<std::vector<int>> stepped, seen;
    for (const auto& step : walk) stepped.push_back({step[0], step[1]});
    const auto moves = [&] {
        std::vector<std::vector<int>> out;
        for (const ScriptedMsg& m : bea.inbox())
            if (m.type == MsgType::SPRITE_MOVE && m.bytes.size() >= 13 && readTestInt(m.bytes, 1) == annId)
                out.push_back({readTestInt(m.bytes, 5), readTestInt(m.bytes, 9)});
        return out;
    };
    reading = false;
    reader.join();
    waitFor([&] {
        bea.pump();
        seen = moves();
        return seen.size() >= stepped.size();
    });
    EXPECT_EQ(seen, stepped);

    // The still board shows her there, the marker under her as the driver reports; the picture
    // repeats. (It is not compared with a committed one: the figures round the start cell are
    // not where they were in another run.) The pointer moves to the view's corner first, so that
    // no tooltip of hers is on it.
    ASSERT_EQ(
        xdotool("mousemove --sync " + std::to_string(origin[0] + 4) + " " + std::to_string(origin[1] + 4)),
        0);
    ASSERT_TRUE(waitFor([&] { return intsOf(control.ask("dump"), "mouse") == std::vector<int>({4, 4}); }));
    control.ask("dump");
    control.ask("still");
    control.ask("dump");
    control.ask("dump");
    const std::string png = folder + "/walk.png", again = folder + "/walk2.png";
    ASSERT_NE(control.ask("png 0 " + png).find("\"ok\":true"), std::string::npos);
    for (int k = 0; k < 10; ++k) control.ask("dump");
    ASSERT_NE(control.ask("png 0 " + again).find("\"ok\":true"), std::string::npos);
    checkStill(png, again, "");
    control.ask("quit");
    EXPECT_EQ(waitExit(client, 20000), 0);
}

TEST_F(WalkRoadTest, TheNextWalkStartsWithOneAndALinkDownloadsItsMap) {
    Control control;
    enterAnn(control);
    if (HasFatalFailure()) return;
    // Two walks by the driver's clicks on the cells the dump names.
    for (int walkNo = 0; walkNo < 2; ++walkNo) {
        const std::vector<int> target = intsOf(control.ask("dump"), "walkCell");
        ASSERT_EQ(target.size(), 4u);
        const size_t before = steps().size();
        control.ask("click " + std::to_string(target[2]) + " " + std::to_string(target[3]));
        ASSERT_TRUE(standsOn(control, {target[0], target[1]}));
        ASSERT_TRUE(waitFor([&] {
            const auto s = steps(before);
            return !s.empty() && s.back()[2] == 2;
        }));
        if (walkNo == 1) EXPECT_EQ(steps(before).front()[2], 1);
    }
    // Then to the link, a few cells at a time towards its centre.
    std::string dump = control.ask("dump");
    const size_t at = dump.find("\"name\":\"ToDarkWood\",\"cell\":[");
    ASSERT_NE(at, std::string::npos) << dump;
    const std::vector<int> link = intsOf(dump.substr(at), "cell");
    ASSERT_EQ(link.size(), 2u);
    for (int leg = 0; leg < 40; ++leg) {
        dump = control.ask("dump");
        if (dump.find("\"map\":\"DarkWood\"") != std::string::npos) break;
        const std::vector<int> here = intsOf(dump, "heroCell");
        if (here.size() != 2) {  // between maps
            sleepMs(50);
            continue;
        }
        const int c0 = here[0] + std::clamp(link[0] - here[0], -6, 6);
        int r0 = here[1] + std::clamp(link[1] - here[1], -16, 16);
        if (r0 != link[1]) r0 -= (r0 - here[1]) % 2;  // rows of the hero's parity, unless the goal's
        // The first free cell at or short of that point (an object lies on some).
        std::vector<int> pixel;
        for (int back = 0; back < 4 && pixel.empty(); ++back)
            for (int side : {0, 2, -2}) {
                const int c = c0 - (c0 > here[0] ? back : c0 < here[0] ? -back : 0), r = r0 + side;
                const std::string answer =
                    control.ask("pixel " + std::to_string(c) + " " + std::to_string(r));
                if (answer.find("\"free\":true") == std::string::npos) continue;
                pixel = intsOf(answer, "pixel");
                break;
            }
        ASSERT_EQ(pixel.size(), 2u) << dump;
        control.ask("click " + std::to_string(pixel[0]) + " " + std::to_string(pixel[1]));
        waitFor(
            [&] {
                const std::string d = control.ask("dump");
                return d.find("\"walking\":false") != std::string::npos &&
                       d.find("\"pathLeft\":0") != std::string::npos;
            },
            10000);
    }
    ASSERT_TRUE(waitFor([&] { return control.ask("dump").find("\"map\":\"DarkWood\"") != std::string::npos; },
                        30000));
    ASSERT_TRUE(waitFor(
        [&] { return readText(folder + "/trace.txt").find(" GAME_COMMAND 9 ") != std::string::npos; }));
    const std::string trace = readText(folder + "/trace.txt");
    const size_t follow = trace.find(" FOLLOW_MAP_LINK ");
    ASSERT_NE(follow, std::string::npos);
    EXPECT_LT(follow, trace.find(" GAME_COMMAND 9 "));
    control.ask("quit");
    EXPECT_EQ(waitExit(client, 20000), 0);
}

// The play-through on a fresh sample world, the player's way: the front screens by pointer make a
// knight, who trades with Tobin for a weapon she takes into her hand, walks to Mira and takes her
// quest, goes through the link to DarkWood, kills a monster there and takes the lantern, comes
// back and hands it to Mira at her door, and the game menu saves and quits. Every click is the
// desktop's pointer on a place the driver reports; monsters are found where the driver says they stand.
class PlayThroughTest : public WalkRoadTest {
protected:
    std::vector<int> origin;
    std::string trace() { return readText(folder + "/trace.txt"); }
    int traced(const std::string& name) { return countLines(trace(), " " + name); }
    // A click of the desktop's pointer at (x, y) of the main view, wherever the window stands now
    // (it moves when the control window docks beside it).
    bool pointerClick(Control& control, int x, int y) {
        origin = intsOf(control.ask("dump"), "origin");
        if (origin.size() != 2) return false;
        // A step aside first: a move to where the pointer already is would never report done.
        const std::string at = std::to_string(origin[0] + x) + " " + std::to_string(origin[1] + y);
        return xdotool("mousemove " + std::to_string(origin[0] + x + 3) + " " + std::to_string(origin[1] + y + 3) +
                       " mousemove --sync " + at + " click 1") == 0;
    }
    bool waitScreen(Control& control, const std::string& name) {
        return control.ask("wait screen " + name, 30000).find("\"ok\":true") != std::string::npos;
    }
    // The named NPC of that role on the shown map: its cell and its middle on the view.
    bool findNpc(Control& control, const std::string& name, int role, std::vector<int>& cell,
                 std::vector<int>& pixel) {
        const std::string f = control.ask("figures");
        const std::string key = "{\"name\":" + ScriptDriver::jsonString(name) + ",\"role\":" + std::to_string(role);
        const size_t at = f.find(key);
        if (at == std::string::npos) return false;
        const std::string entry = f.substr(at, f.find('}', at) - at);
        cell = intsOf(entry, "cell"), pixel = intsOf(entry, "pixel");
        return cell.size() == 2 && pixel.size() == 2;
    }
    static int distance(const std::vector<int>& a, const std::vector<int>& b) {
        const double dc = a[0] - b[0], dr = a[1] - b[1];
        return static_cast<int>(std::sqrt(dc * dc + dr * dr));
    }
    // Walks by clicks on free cells, a few cells at a time, until the hero stands within `within`
    // of the goal (or the shown map is another one than `map`). False when she never got there.
    bool walkNear(Control& control, const std::vector<int>& goal, int within, const std::string& map) {
        for (int leg = 0; leg < 60; ++leg) {
            const std::string dump = control.ask("dump");
            if (dump.find("\"map\":" + ScriptDriver::jsonString(map)) == std::string::npos) return true;
            const std::vector<int> here = intsOf(dump, "heroCell");
            if (here.size() != 2 || here[0] < 0) {  // between maps
                sleepMs(50);
                continue;
            }
            if (distance(here, goal) <= within) return true;
            const int c0 = here[0] + std::clamp(goal[0] - here[0], -6, 6);
            int r0 = here[1] + std::clamp(goal[1] - here[1], -16, 16);
            if (r0 != goal[1]) r0 -= (r0 - here[1]) % 2;  // rows of the hero's parity, unless the goal's
            // The first free cell at or short of that point (an object or a figure stands on some).
            std::vector<int> pixel;
            for (int back = 0; back < 5 && pixel.empty(); ++back)
                for (int side : {0, 2, -2, 4, -4}) {
                    const int c = c0 - (c0 > here[0] ? back : c0 < here[0] ? -back : 0), r = r0 + side;
                    const std::string answer = control.ask("pixel " + std::to_string(c) + " " + std::to_string(r));
                    if (answer.find("\"free\":true") == std::string::npos) continue;
                    // Well inside the shown part of the map.
                    const std::vector<int> p = intsOf(answer, "pixel");
                    if (p.size() != 2 || p[0] < 24 || p[0] > 600 || p[1] < 24 || p[1] > 440) continue;
                    pixel = p;
                    break;
                }
            if (pixel.size() != 2) return false;
            if (!pointerClick(control, pixel[0], pixel[1])) return false;
            waitFor(
                [&] {
                    const std::string d = control.ask("dump");
                    return d.find("\"walking\":false") != std::string::npos &&
                           d.find("\"pathLeft\":0") != std::string::npos;
                },
                10000);
        }
        return false;
    }
    // The front screens by pointer: the enter button, slot 0, create, the knight, the name Ann,
    // create, play; until she stands on the start map in the game.
    void createAndEnter(Control& control) {
        pid_t h = -1, c = -1;
        fullNpcArt = true;
        dialogWindows = true;
        startRoad(false, h, c);
        host = h, client = c;
        if (HasFatalFailure()) return;
        ASSERT_TRUE(control.connect(folder + "/ctl"));
        ASSERT_NE(control.ask("wait state 1", 30000).find("\"ok\":true"), std::string::npos);
        origin = intsOf(control.ask("dump"), "origin");
        ASSERT_EQ(origin.size(), 2u);
        ASSERT_EQ(xdotool("search --name 'Orrindel v1.24' windowfocus --sync"), 0);
        // The server's world information comes first; its OK closes it.
        constexpr int WORLD_INFO_OK = 1003;  // the window's OK button
        ASSERT_TRUE(clickDialogButton("World Information", CDLGWorldInfo::dialogTemplateOf(), WORLD_INFO_OK));
        ASSERT_TRUE(waitFor([] { return windowNamed("World Information") == 0; }));
        ASSERT_TRUE(waitFor([&] { return control.ask("front").find("\"enter\":[28,415]") != std::string::npos; },
                            30000))
            << control.ask("front");
        ASSERT_TRUE(pointerClick(control, 28 + 10, 415 + 10));
        ASSERT_TRUE(waitScreen(control, "ScrCharLoad"));
        ASSERT_TRUE(pointerClick(control, 50 + 10, 55 + 10));  // the slot 0 toggle
        ASSERT_TRUE(pointerClick(control, 485 + 10, 380 + 10));  // create
        ASSERT_TRUE(waitScreen(control, "ScrCharChoice"));
        ASSERT_TRUE(pointerClick(control, 30 + 10, 20 + 10));    // class button 0, the knight
        ASSERT_TRUE(pointerClick(control, 400 + 10, 360 + 10));  // the name field takes the keys
        ASSERT_EQ(xdotool("key --delay 20 --repeat 17 BackSpace"), 0);
        ASSERT_EQ(xdotool("type --delay 40 Ann"), 0);
        ASSERT_TRUE(waitFor(
            [&] { return control.ask("front").find("\"chosenClass\":0,\"name\":\"Ann\"") != std::string::npos; },
            30000))
            << control.ask("front");
        ASSERT_TRUE(pointerClick(control, 105 + 10, 420 + 10));  // create the character
        ASSERT_TRUE(waitScreen(control, "ScrCharLoad"));
        ASSERT_TRUE(waitFor([&] { return control.ask("front").find("[\"Ann\",\"Knight\",\"1\"]") != std::string::npos; },
                            30000))
            << control.ask("front");
        ASSERT_TRUE(pointerClick(control, 50 + 10, 380 + 10));  // play
        ASSERT_NE(control.ask("wait placed", 60000).find("\"ok\":true"), std::string::npos);
        ASSERT_TRUE(
            waitFor([&] { return control.ask("dump").find("\"inGame\":1") != std::string::npos; }, 30000));
        // The arrival effect ends before the first click.
        ASSERT_TRUE(waitFor([&] { return !intsOf(control.ask("dump"), "walkCell").empty(); }, 30000));
    }
    // Walks beside the NPC or behind it (a hero in front of it would take the click) and clicks
    // on it once the view stands still, until the server has the message `sent` (a miss walks the
    // hero off: she goes back and tries again).
    void talkTo(Control& control, const std::string& name, int role, const std::string& sent) {
        const int before = traced(sent);
        for (int attempt = 0; attempt < 4; ++attempt) {
            std::vector<int> cell, pixel, again;
            ASSERT_TRUE(findNpc(control, name, role, cell, pixel)) << control.ask("figures");
            std::vector<int> stand;
            for (const auto& [dc, dr] : {std::pair{-2, 0}, {2, 0}, {0, -2}, {-1, -1}, {1, -1}}) {
                const int c = cell[0] + dc, r = cell[1] + dr;
                if (intsOf(control.ask("dump"), "heroCell") == std::vector<int>{c, r} ||
                    control.ask("pixel " + std::to_string(c) + " " + std::to_string(r)).find("\"free\":true") !=
                        std::string::npos) {
                    stand = {c, r};
                    break;
                }
            }
            ASSERT_EQ(stand.size(), 2u) << control.ask("figures");
            for (int leg = 0; leg < 3 && intsOf(control.ask("dump"), "heroCell") != stand; ++leg)
                ASSERT_TRUE(walkNear(control, stand, 0, "StartMap")) << control.ask("dump");
            if (!standsOn(control, stand)) continue;
            // The view follows her a little after she stops: the figure's place must hold.
            ASSERT_TRUE(waitFor(
                [&] {
                    findNpc(control, name, role, cell, pixel);
                    sleepMs(200);
                    findNpc(control, name, role, cell, again);
                    return pixel == again;
                },
                10000));
            ASSERT_TRUE(pointerClick(control, pixel[0], pixel[1]));
            if (waitFor([&] { return traced(sent) > before; }, 5000)) return;
        }
        FAIL() << "no " << sent << " after clicks on " << name << "\n" << control.ask("figures") << "\n"
               << control.ask("dump");
    }
    std::string shownMap(Control& control) {
        const std::string dump = control.ask("dump");
        const size_t at = dump.find("\"map\":\"");
        return at == std::string::npos ? "" : dump.substr(at + 7, dump.find('"', at + 7) - at - 7);
    }
    // The int field of the driver's items answer (questNumber, kills, body).
    int heroValue(Control& control, const std::string& key) {
        const std::string items = control.ask("items");
        const size_t at = items.find("\"" + key + "\":");
        return at == std::string::npos ? -999 : std::atoi(items.c_str() + at + key.size() + 3);
    }
    // A click on the middle of a control of the dialog window of that title, once it is shown
    // (no window manager: the window's origin is its client area's).
    static bool clickDialogButton(const std::string& title, const DialogTemplate& t, int id) {
        if (!waitFor([&] { return windowNamed(title) != 0; })) {
            ADD_FAILURE() << "no window " << title << "; there are:\n"
                          << outputOf("xdotool search --name . getwindowname %@ 2>&1");
            return false;
        }
        const PixelRect r = controlRect(t, id);
        return xdotool("search --name '^" + title + "$' mousemove --window %1 --sync " +
                       std::to_string(r.x + r.width / 2) + " " + std::to_string(r.y + r.height / 2) +
                       " click 1") == 0;
    }
    // The quest window's Yes takes the quest.
    void acceptQuest(Control& control) {
        ASSERT_TRUE(clickDialogButton("Quest Assignment", CDlgQuetAssign::dialogTemplateOf(), CDlgQuetAssign::YES));
        ASSERT_TRUE(waitFor(
            [&] { return control.ask("dump").find("\"questWindow\":[0,") != std::string::npos; }, 20000))
            << control.ask("dump");
        EXPECT_EQ(heroValue(control, "questNumber"), 0);
    }
    // Walks onto the named link of map `from` until `to` is shown and the server has had the
    // link's closing command.
    void throughLink(Control& control, const std::string& link, const std::string& from, const std::string& to) {
        const int before = countLines(trace(), " GAME_COMMAND 9 ");
        for (int attempt = 0; attempt < 3 && shownMap(control) == from; ++attempt) {
            const std::string dump = control.ask("dump");
            const size_t at = dump.find("\"name\":" + ScriptDriver::jsonString(link) + ",\"cell\":[");
            ASSERT_NE(at, std::string::npos) << dump;
            const std::vector<int> cell = intsOf(dump.substr(at), "cell");
            ASSERT_EQ(cell.size(), 2u);
            walkNear(control, cell, 0, from);
            waitFor([&] { return shownMap(control) != from; }, 5000);
        }
        ASSERT_TRUE(waitFor([&] { return shownMap(control) == to; }, 60000)) << control.ask("dump");
        ASSERT_NE(control.ask("wait placed", 60000).find("\"ok\":true"), std::string::npos);
        ASSERT_TRUE(waitFor([&] { return countLines(trace(), " GAME_COMMAND 9 ") > before; }, 20000));
        // The arrival effect ends before the next click.
        ASSERT_TRUE(waitFor([&] { return !intsOf(control.ask("dump"), "walkCell").empty(); }, 30000));
    }
    struct Figure {
        int id = 0;
        std::vector<int> cell, pixel;
        std::string name;
        bool dead = false;
    };
    // The figures other than NPCs and the own hero on the shown map.
    std::vector<Figure> others(Control& control) {
        const std::string f = control.ask("figures");
        std::vector<Figure> out;
        size_t at = f.find("\"others\":[");
        if (at == std::string::npos) return out;
        for (at = f.find("{\"id\":", at); at != std::string::npos; at = f.find("{\"id\":", at + 1)) {
            const std::string entry = f.substr(at, f.find('}', at) - at);
            Figure m;
            m.id = std::atoi(entry.c_str() + 6);
            m.cell = intsOf(entry, "cell"), m.pixel = intsOf(entry, "pixel");
            m.dead = entry.find("\"dead\":1") != std::string::npos;
            const size_t n = entry.find("\"name\":\"");
            if (n != std::string::npos) m.name = entry.substr(n + 8, entry.find('"', n + 8) - n - 8);
            if (m.cell.size() == 2 && m.pixel.size() == 2) out.push_back(m);
        }
        return out;
    }
    // The four cells a melee blow reaches from (c, r).
    static std::vector<std::vector<int>> besideCells(const std::vector<int>& cell) {
        const int c = cell[0], r = cell[1], p = r & 1;
        return {{c + p, r - 1}, {c + p, r + 1}, {c + p - 1, r + 1}, {c + p - 1, r - 1}};
    }
    static bool beside(const std::vector<int>& a, const std::vector<int>& b) {
        for (const auto& n : besideCells(a))
            if (n == b) return true;
        return false;
    }
    // The cells a pick-up reaches from (c, r): the hero's own and the eight around it.
    static bool reaches(const std::vector<int>& a, const std::vector<int>& b) {
        const int p = a[1] & 1;
        if (a == b) return true;
        if (a[1] == b[1]) return std::abs(a[0] - b[0]) == 1;
        if (std::abs(a[1] - b[1]) == 2) return a[0] == b[0];
        if (std::abs(a[1] - b[1]) == 1) return b[0] == a[0] + p - 1 || b[0] == a[0] + p;
        return false;
    }
    bool carries(Control& control, const std::string& name) {
        return control.ask("items").find("\"name\":" + ScriptDriver::jsonString(name)) != std::string::npos;
    }
    // Walks up to the object lying nearest `near` on the shown map and takes it by a click on
    // it, until the backpack holds an item of that name.
    bool pickUpNear(Control& control, const std::vector<int>& near, const std::string& name, const std::string& map) {
        for (int attempt = 0; attempt < 12; ++attempt) {
            if (carries(control, name)) return true;
            if (shownMap(control) != map) return false;
            const std::vector<std::vector<int>> objects = listsOf(control.ask("objects"), "objects");
            const std::vector<int>* nearest = nullptr;
            for (const auto& o : objects)
                if (o.size() == 4 && (!nearest || distance(o, near) < distance(*nearest, near))) nearest = &o;
            if (!nearest || distance(*nearest, near) > 12) {
                walkNear(control, near, 3, map);
                continue;
            }
            const std::vector<int> cell = {(*nearest)[0], (*nearest)[1]};
            const std::vector<int> here = intsOf(control.ask("dump"), "heroCell");
            if (here.size() == 2 && reaches(here, cell)) {
                const std::vector<int> pixel =
                    intsOf(control.ask("pixel " + std::to_string(cell[0]) + " " + std::to_string(cell[1])), "pixel");
                if (pixel.size() == 2) pointerClick(control, pixel[0], pixel[1]);
                if (waitFor([&] { return carries(control, name); }, 5000)) return true;
                continue;
            }
            // A free cell from which the click reaches it: beside it or above it first, where her
            // own figure does not stand over it and take the click.
            std::vector<int> stand;
            for (const auto& [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, -2}, {0, -1}, {1, -1}, {-1, -1}, {0, 2}, {0, 1},
                                         {1, 1}, {-1, 1}}) {
                const std::vector<int> c = {cell[0] + dc, cell[1] + dr};
                if (!reaches(c, cell)) continue;
                if (control.ask("pixel " + std::to_string(c[0]) + " " + std::to_string(c[1])).find("\"free\":true") !=
                    std::string::npos) {
                    stand = c;
                    break;
                }
            }
            if (stand.empty()) return false;
            walkNear(control, stand, 0, map);
        }
        return carries(control, name);
    }
    // Fights on the shown map until the hero's kill count grows: the nearest living monster
    // (a rat when one is in sight) is walked up to and clicked, blow by blow. False when none
    // died in time or the hero left the map (she died and woke at the start).
    bool killAMonster(Control& control, const std::string& map, uint32_t timeoutMs) {
        const int kills = heroValue(control, "kills");
        const uint32_t start = tickCount();
        int targetId = -1;
        while (tickDiff(tickCount(), start) < static_cast<int32_t>(timeoutMs)) {
            if (heroValue(control, "kills") > kills) return true;
            if (shownMap(control) != map) return false;
            const std::vector<int> here = intsOf(control.ask("dump"), "heroCell");
            if (here.size() != 2 || here[0] < 0) {
                sleepMs(50);
                continue;
            }
            const std::vector<Figure> all = others(control);
            const Figure* target = nullptr;
            for (const Figure& m : all) {
                if (m.dead) continue;
                if (m.id == targetId) {
                    target = &m;
                    break;
                }
                const bool rat = m.name.find("Rat") != std::string::npos;
                const bool targetRat = target && target->name.find("Rat") != std::string::npos;
                if (!target || (rat && !targetRat) ||
                    (rat == targetRat && distance(here, m.cell) < distance(here, target->cell)))
                    target = &m;
            }
            if (!target) {
                // None in sight: towards the rats' den.
                walkNear(control, {20, 20}, 4, map);
                continue;
            }
            targetId = target->id;
            if (beside(here, target->cell)) {
                const int blows = traced("ATTACK_MELEE");
                pointerClick(control, target->pixel[0], target->pixel[1]);
                waitFor([&] { return traced("ATTACK_MELEE") > blows; }, 1500);
                sleepMs(200);
                continue;
            }
            // A free cell beside it, the nearest to the hero.
            std::vector<int> stand, pixel;
            for (const auto& n : besideCells(target->cell)) {
                const std::string answer = control.ask("pixel " + std::to_string(n[0]) + " " + std::to_string(n[1]));
                if (answer.find("\"free\":true") == std::string::npos) continue;
                if (stand.empty() || distance(here, n) < distance(here, stand)) stand = n, pixel = intsOf(answer, "pixel");
            }
            if (stand.empty() || distance(here, stand) > 8) {
                walkNear(control, target->cell, 6, map);
                continue;
            }
            pointerClick(control, pixel[0], pixel[1]);
            waitFor(
                [&] {
                    const std::string d = control.ask("dump");
                    return d.find("\"walking\":false") != std::string::npos &&
                           d.find("\"pathLeft\":0") != std::string::npos;
                },
                5000);
        }
        return false;
    }

    // Runs the step on DarkWood until it succeeds; a hero who died there and woke in the town
    // goes back through the link first. Fails with `what` after three tries.
    void inTheWood(Control& control, const std::function<bool()>& step, const std::string& what) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (shownMap(control) != "DarkWood") {
                ASSERT_TRUE(waitFor([&] { return shownMap(control) == "StartMap"; }, 60000)) << control.ask("dump");
                ASSERT_NE(control.ask("wait placed", 60000).find("\"ok\":true"), std::string::npos);
                ASSERT_TRUE(waitFor([&] { return !intsOf(control.ask("dump"), "walkCell").empty(); }, 30000));
                closeInformation(control);
                throughLink(control, "ToDarkWood", "StartMap", "DarkWood");
                if (HasFatalFailure()) return;
            }
            if (step()) return;
        }
        FAIL() << what << " on DarkWood after three tries (a hero killed there wakes in the town)\n"
               << control.ask("figures") << "\n" << control.ask("items") << "\n" << control.ask("dump");
    }
    // The information window (a server's notice) closed by its OK, when it is open.
    void closeInformation(Control& control) {
        const std::string dump = control.ask("dump");
        const size_t at = dump.find("\"information\":[1,");
        if (at == std::string::npos) return;
        const size_t c = at + 17;
        const std::string caption = dump.substr(c + 1, dump.find('"', c + 1) - c - 1);
        ASSERT_TRUE(clickDialogButton(caption, CdlgInformation::dialogTemplateOf(), DialogFrame::IDOK)) << dump;
        ASSERT_TRUE(waitFor(
            [&] { return control.ask("dump").find("\"information\":[0,") != std::string::npos; }, 20000))
            << control.ask("dump");
    }

    // The trade, the player's way: a fresh knight carries nothing Tobin buys, only her purse, so
    // at Tobin she buys the two cheapest weapons she can use that fit one hand (the first goes
    // into the empty hand, the second, the hand being taken, into the backpack), sells the one in
    // her hand on the sell screen, and puts the other into her hand by the backpack's Use Item.
    // A piece as the dump and the file name it: kind, subtype, picture.
    using Piece = std::vector<int>;
    Piece bought, sold;
    int boughtSlot = -1, goldLeft = -1;
    // Mira took the lantern back.
    bool questDone = false;
    // The body slot both weapons fit: the hand, or the bow's.
    int hand = EQUIP_WEAPON;
    // The weapons she had before the trade, worn or carried.
    std::vector<Piece> weaponsBefore;

    static bool isWeapon(int kind) { return kind >= T_EDGED && kind <= T_AXE; }
    static int handOf(int kind) { return kind == T_MISSILE ? EQUIP_MISSILE : EQUIP_WEAPON; }
    // The desktop's pointer on the middle of a widget of the game-screens window, as the driver
    // names it ("row 3", "yes", "slot 0", ...). False while the driver does not know it there.
    bool clickOnScreens(Control& control, const std::string& widget) {
        const std::string at = control.ask("where " + widget);
        const std::vector<int> p = intsOf(at, "screen");
        if (at.find("\"ok\":true") == std::string::npos || p.size() != 2) return false;
        return xdotool("mousemove --sync " + std::to_string(p[0]) + " " + std::to_string(p[1]) +
                       " click 1") == 0;
    }
    // A key on the focused game-screens window (B, H, S change its screen) or main frame.
    static bool keyOn(const std::string& title, const std::string& keys) {
        return xdotool("search --name '^" + title + "$' windowfocus --sync key --delay 80 " + keys) == 0;
    }
    static int goldOf(const std::string& dump) {
        const size_t at = dump.find("\"gold\":");
        return at == std::string::npos ? -1 : std::atoi(dump.c_str() + at + 7);
    }
    // How many server messages of that name the client has handled, -1 when the driver says no.
    static int received(Control& control, const std::string& name) {
        const std::string a = control.ask("received " + name);
        const size_t at = a.find("\"count\":");
        return at == std::string::npos ? -1 : std::atoi(a.c_str() + at + 8);
    }
    // The weapon in that hand (by default the one the deals use) in the dump, empty when none.
    Piece inHand(const std::string& dump, int slot = -1) const {
        for (const auto& e : listsOf(dump, "equipment"))
            if (e.size() == 4 && e[0] == (slot < 0 ? hand : slot)) return {e[1], e[2], e[3]};
        return {};
    }
    // The backpack's non-gold pieces in the dump: slot, kind, subtype, picture.
    static std::vector<std::vector<int>> packPieces(const std::string& dump) {
        std::vector<std::vector<int>> out;
        for (const auto& e : listsOf(dump, "backpack"))
            if (e.size() == 6 && e[1] != T_GOLD) out.push_back({e[0], e[1], e[2], e[3]});
        return out;
    }
    // A row of the shown trade screen by the pointer, then YES in the question over it.
    bool dealRow(Control& control, int row) {
        if (!clickOnScreens(control, "row " + std::to_string(row))) return false;
        if (!waitFor([&] { return control.ask("where yes").find("\"ok\":true") != std::string::npos; },
                     10000))
            return false;
        return clickOnScreens(control, "yes");
    }
    // A merchant row by the pointer and YES in the question over it; true once the server has
    // the purchase and the client shows the gold it cost.
    bool buyRow(Control& control, int row, int price) {
        const int before = traced("BUY_ITEM"), gold = goldOf(control.ask("dump"));
        if (!dealRow(control, row)) return false;
        return waitFor([&] { return traced("BUY_ITEM") > before; }, 20000) &&
               waitFor([&] { return goldOf(control.ask("dump")) == gold - price; }, 20000);
    }

    // Walks to Tobin, clicks on him, buys two weapons and sells the first back.
    void tradeWithTobin(Control& control) {
        talkTo(control, "Tobin", 18, "REQUEST_MERCHANT_STOCK");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(waitScreen(control, "ScrMerchant"));
        std::vector<int> prices, kinds;
        std::vector<std::vector<int>> rows;
        ASSERT_TRUE(waitFor(
            [&] {
                const std::string dump = control.ask("dump"), answer = control.ask("rows");
                prices = intsOf(answer, "prices"), kinds = intsOf(answer, "kinds");
                rows = listsOf(dump, "merchantRows");
                return prices.size() == 18 && std::count(prices.begin(), prices.end(), 0) == 0 &&
                       kinds.size() == 18 && rows.size() == 18;
            },
            30000))
            << control.ask("rows");
        const std::string first = control.ask("dump");
        const int purse = goldOf(first);
        ASSERT_GT(purse, 0) << first;
        // The cheapest two rows she can use that go into the same hand, one that is empty.
        int one = -1, two = -1;
        for (int a = 0; a < 18; ++a)
            for (int b = 0; b < 18; ++b)
                if (a != b && rows[a][1] == 1 && rows[b][1] == 1 && handOf(kinds[a]) == handOf(kinds[b]) &&
                    inHand(first, handOf(kinds[a])).empty() &&
                    (one < 0 || prices[a] + prices[b] < prices[one] + prices[two]))
                    one = a, two = b;
        ASSERT_GE(one, 0) << control.ask("rows") << first;
        ASSERT_LE(prices[one] + prices[two], purse) << "with " << purse << " gold: " << control.ask("rows");
        hand = handOf(kinds[one]);
        weaponsBefore.clear();
        for (const auto& e : listsOf(first, "equipment"))
            if (e.size() == 4 && isWeapon(e[1])) weaponsBefore.push_back({e[1], e[2], e[3]});
        const std::vector<std::vector<int>> packBefore = packPieces(first);
        for (const auto& e : packBefore)
            if (isWeapon(e[1])) weaponsBefore.push_back({e[1], e[2], e[3]});

        ASSERT_TRUE(buyRow(control, one, prices[one])) << trace();
        std::string dump;
        ASSERT_TRUE(waitFor([&] { return !inHand(dump = control.ask("dump")).empty(); }, 20000)) << dump;
        sold = inHand(dump);
        ASSERT_TRUE(buyRow(control, two, prices[two])) << trace();
        ASSERT_TRUE(waitFor(
            [&] { return packPieces(dump = control.ask("dump")).size() == packBefore.size() + 1; }, 20000))
            << dump;
        for (const auto& e : packPieces(dump))
            if (std::find(packBefore.begin(), packBefore.end(), e) == packBefore.end())
                boughtSlot = e[0], bought = {e[1], e[2], e[3]};
        ASSERT_GE(boughtSlot, 0) << dump;
        EXPECT_EQ(inHand(dump), sold) << dump;

        // The switch asks for what Tobin buys: her weapons, the worn ones first.
        const int lists = received(control, "SELL_LIST_END");
        ASSERT_GE(lists, 0);
        ASSERT_TRUE(clickOnScreens(control, "switch"));
        ASSERT_TRUE(waitScreen(control, "ScrSell")) << control.ask("dump");
        ASSERT_TRUE(waitFor([&] { return received(control, "SELL_LIST_END") > lists; }, 20000)) << trace();
        const std::vector<std::vector<int>> sell = listsOf(control.ask("rows"), "sellRows");
        ASSERT_EQ(sell.size(), weaponsBefore.size() + 2) << control.ask("rows");
        int row = -1;
        for (size_t i = 0; i < sell.size() && row < 0; ++i)
            if (sell[i][1] == 1 && handOf(sell[i][2]) == hand) row = static_cast<int>(i);
        ASSERT_GE(row, 0) << control.ask("rows");
        const int offered = sell[static_cast<size_t>(row)][0], gold = goldOf(control.ask("dump"));
        ASSERT_EQ(gold, purse - prices[one] - prices[two]);
        const int sales = traced("SELL_ITEM");
        ASSERT_TRUE(dealRow(control, row));
        ASSERT_TRUE(waitFor([&] { return traced("SELL_ITEM") > sales; }, 20000)) << trace();
        // The hand is empty and the purse holds the price (a sale listed at one piece may pay
        // nothing: the fraction is cut off).
        ASSERT_TRUE(waitFor(
            [&] {
                dump = control.ask("dump");
                const int now = goldOf(dump);
                return inHand(dump).empty() && (now == gold + offered || (offered == 1 && now == gold));
            },
            20000))
            << dump;
        goldLeft = goldOf(dump);
        EXPECT_EQ(packPieces(dump).size(), packBefore.size() + 1) << dump;
    }

    // The backpack screen (B on the game-screens window), the bought weapon's slot, Use Item:
    // it goes into her hand.
    void equipBought(Control& control) {
        ASSERT_TRUE(keyOn("Orrindel Game Screens", "b"));
        ASSERT_TRUE(waitScreen(control, "ScrBackpack")) << control.ask("dump");
        auto inSlot = [&](const std::string& dump) {
            for (const auto& e : packPieces(dump))
                if (e[0] == boughtSlot) return Piece{e[1], e[2], e[3]};
            return Piece{};
        };
        std::string dump = control.ask("dump");
        ASSERT_EQ(inSlot(dump), bought) << dump;
        ASSERT_TRUE(clickOnScreens(control, "slot " + std::to_string(boughtSlot)));
        const int equips = traced("EQUIP_ITEM");
        ASSERT_TRUE(clickOnScreens(control, "use"));
        ASSERT_TRUE(waitFor([&] { return traced("EQUIP_ITEM") > equips; }, 20000)) << trace();
        ASSERT_TRUE(waitFor(
            [&] {
                dump = control.ask("dump");
                return inHand(dump) == bought && inSlot(dump).empty();
            },
            20000))
            << dump;
        EXPECT_EQ(goldOf(dump), goldLeft);
    }

    // The main frame's Game menu by the pointer on its title (the menu bar lies above the view's
    // left end), then keys in the open menu.
    bool gameMenu(Control& control, const std::string& keys) {
        const std::vector<int> at = intsOf(control.ask("dump"), "origin");
        if (at.size() != 2) return false;
        auto popups = [&] {
            return countLines(outputOf("xdotool search --onlyvisible --name '^orrin$'"), "\n");
        };
        const int before = popups();
        // The game-screens window may lie over the menu bar: the frame comes to the top first.
        if (xdotool("search --name '^Orrindel v1.24$' windowraise") != 0) return false;
        if (xdotool("mousemove --sync " + std::to_string(at[0] + 20) + " " + std::to_string(at[1] - 12) +
                    " click 1") != 0)
            return false;
        return waitFor([&] { return popups() > before; }, 10000) && xdotool("key --delay 100 " + keys) == 0;
    }
    // Game, Save Character; once the server has confirmed, the file holds her belongings. Then
    // Game, Exit, and the server host is stopped.
    void saveAndQuit(Control& control) {
        const int before = received(control, "CHARACTER_SAVED");
        ASSERT_GE(before, 0);
        ASSERT_TRUE(gameMenu(control, "Down Down Return"));  // Options, Save Character
        ASSERT_TRUE(waitFor([&] { return received(control, "CHARACTER_SAVED") > before; }, 20000)) << trace();
        // One save asked for a confirmation (slot 0, kind 1); the auto-save's have kind 0.
        EXPECT_EQ(traced("SAVE_CHARACTER 0 1 "), 1) << trace();
        checkSavedFile();
        ASSERT_TRUE(gameMenu(control, "Down Down Down Return"));  // past the separator to Exit
        EXPECT_EQ(waitExit(client, 20000), 0);
        ::kill(host, SIGTERM);
        EXPECT_EQ(waitExit(host, 20000), 0);
    }

    // The character file: the bought weapon in the hand, the weapons of before and it and no
    // other, the gold.
    void checkSavedFile() {
        CharacterRecord r;
        ASSERT_TRUE(readCharacterFile(annFile(), r, true));
        std::vector<Piece> weapons;
        Piece worn;
        auto pieceOf = [](Treasure* item) {
            return Piece{item->getType(), item->getSubtype(), item->getGraphic()};
        };
        for (int k = 0; k < CharacterRecord::EQUIPMENT; ++k)
            if (Treasure* item = r.equipment[k]) {
                if (CHARACTER_EQUIPMENT_ORDER[k] == hand) worn = pieceOf(item);
                if (isWeapon(item->getType())) weapons.push_back(pieceOf(item));
            }
        int gold = 0;
        for (Treasure* item : r.backpack) {
            if (!item) continue;
            if (item->asGold()) gold += item->getAmount();
            if (isWeapon(item->getType())) weapons.push_back(pieceOf(item));
        }
        std::vector<Piece> expected = weaponsBefore;
        expected.push_back(bought);
        std::sort(expected.begin(), expected.end());
        std::sort(weapons.begin(), weapons.end());
        if (!bought.empty()) {  // after a trade
            EXPECT_EQ(worn, bought);
            EXPECT_EQ(weapons, expected);
        }
        EXPECT_EQ(gold, goldLeft);
        // No quest is hers (a done quest leaves its item among the found ones), and no quest item
        // is in the backpack.
        EXPECT_EQ(r.questFlag, 0);
        std::vector<std::string> found;
        for (const QEL_String& item : r.foundQuestItems) found.push_back(item.getText());
        EXPECT_EQ(found, questDone ? std::vector<std::string>{"Lost Lantern"} : std::vector<std::string>{});
        for (Treasure* item : r.backpack)
            EXPECT_FALSE(item && item->asQuestItem()) << item->getName().getText();
    }
};

TEST_F(PlayThroughTest, FromTheFrontScreensThroughATradeAndTheLanternQuestToTheSave) {
    const uint32_t start = tickCount();
    Control control;
    createAndEnter(control);
    if (HasFatalFailure()) return;

    // At Tobin's, first (his stock as the world starts), she buys two weapons, sells the first
    // back and takes the other into her hand.
    tradeWithTobin(control);
    if (HasFatalFailure()) return;
    equipBought(control);
    if (HasFatalFailure()) return;
    // The weapon in her hand changed her figure: she still stands on her cell and walks by the pointer.
    const std::vector<int> here = intsOf(control.ask("dump"), "heroCell");
    ASSERT_EQ(here.size(), 2u);
    ASSERT_TRUE(walkNear(control, {here[0] + 4, here[1]}, 2, "StartMap")) << control.ask("dump");
    EXPECT_NE(intsOf(control.ask("dump"), "heroCell"), here) << control.ask("dump");

    // Mira gives her quest: the pointer on her asks the server for quest 0.
    talkTo(control, "Mira", 5000, "QUEST_TALK 0");
    if (HasFatalFailure()) return;
    // Her offer opens the quest window; its Yes takes the quest.
    ASSERT_TRUE(
        waitFor([&] { return control.ask("dump").find("\"questWindow\":[1,") != std::string::npos; }, 20000))
        << control.ask("dump");
    acceptQuest(control);
    if (HasFatalFailure()) return;

    // Through the link to DarkWood: the hero arrives at its link back to the town.
    throughLink(control, "ToDarkWood", "StartMap", "DarkWood");
    if (HasFatalFailure()) return;
    const std::vector<int> arrival = intsOf(control.ask("dump"), "heroCell");
    ASSERT_EQ(arrival.size(), 2u);
    EXPECT_LE(distance(arrival, {4, 60}), 6) << control.ask("dump");
    // The quest's way laid the lantern out near the wood's quest-item place.
    std::string objects;
    EXPECT_TRUE(waitFor(
        [&] {
            objects = control.ask("objects");
            for (const auto& o : listsOf(objects, "objects"))
                if (o.size() == 4 && distance(o, {71, 110}) <= 3) return true;
            return false;
        },
        10000))
        << objects;

    // A monster of the wood falls to her blows, then she takes the lantern; a hero killed on
    // the way wakes in the town and goes back.
    inTheWood(control, [&] { return killAMonster(control, "DarkWood", 120000); }, "no monster killed");
    if (HasFatalFailure()) return;
    EXPECT_GE(received(control, "ENTITY_KILLED"), 1);
    inTheWood(control, [&] { return pickUpNear(control, {71, 110}, "Lost Lantern", "DarkWood"); },
              "the lantern not taken");
    if (HasFatalFailure()) return;
    closeInformation(control);

    // Back to the town and to Mira at her door, who takes the lantern: the quest is done.
    throughLink(control, "ToTown", "DarkWood", "StartMap");
    if (HasFatalFailure()) return;
    const int goldBefore = goldOf(control.ask("dump"));
    talkTo(control, "Mira", 1, "QUEST_TURN_IN");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitFor([&] { return received(control, "QUEST_COMPLETED") == 1; }, 20000)) << trace();
    ASSERT_TRUE(waitFor([&] { return !carries(control, "Lost Lantern"); }, 20000)) << control.ask("items");
    questDone = true;
    ASSERT_TRUE(waitFor([&] { return goldOf(control.ask("dump")) > goldBefore; }, 20000)) << control.ask("dump");
    closeInformation(control);


    // The menu saves her with the purse she has now (the trade's change and the reward), and quits.
    goldLeft = goldOf(control.ask("dump"));
    saveAndQuit(control);
    if (HasFatalFailure()) return;
    // What the host's shutdown saved last is the same.
    checkSavedFile();
    // The server assigned the quest with the offer; Yes kept it (no CANCEL_QUEST). The link was
    // followed before the download's closing command.
    EXPECT_EQ(traced("CANCEL_QUEST"), 0) << trace();
    const std::string t = trace();
    ASSERT_NE(t.find(" FOLLOW_MAP_LINK "), std::string::npos) << t;
    EXPECT_LT(t.find(" FOLLOW_MAP_LINK "), t.find(" GAME_COMMAND 9 "));
    std::printf("play-through: %.1f s\n", tickDiff(tickCount(), start) / 1000.0);
}

// Back from DarkWood, where the way home passes trees, the hero walks to Tobin: his stock
// comes to the merchant screen and she buys the cheapest row she can use and pay for; the client
// answers its driver and ends with the menu's Exit.
TEST_F(PlayThroughTest, TradesAfterATripToDarkWood) {
    Control control;
    createAndEnter(control);
    if (HasFatalFailure()) return;
    throughLink(control, "ToDarkWood", "StartMap", "DarkWood");
    if (HasFatalFailure()) return;
    throughLink(control, "ToTown", "DarkWood", "StartMap");
    if (HasFatalFailure()) return;
    talkTo(control, "Tobin", 18, "REQUEST_MERCHANT_STOCK");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitScreen(control, "ScrMerchant")) << control.ask("dump");
    std::vector<int> prices;
    std::vector<std::vector<int>> rows;
    ASSERT_TRUE(waitFor(
        [&] {
            prices = intsOf(control.ask("rows"), "prices");
            rows = listsOf(control.ask("dump"), "merchantRows");
            return prices.size() == 18 && std::count(prices.begin(), prices.end(), 0) == 0 &&
                   rows.size() == 18;
        },
        30000))
        << control.ask("rows");
    const int purse = goldOf(control.ask("dump"));
    int row = -1;
    for (int k = 0; k < 18; ++k)
        if (rows[k][1] == 1 && prices[k] <= purse && (row < 0 || prices[k] < prices[row])) row = k;
    // His stock was drawn anew while she was away, at random: it may hold nothing she can use
    // and pay for.
    if (row >= 0)
        ASSERT_TRUE(buyRow(control, row, prices[row])) << trace();
    else
        std::printf("nothing she can use for %d gold: %s\n", purse, control.ask("rows").c_str());
    ASSERT_TRUE(gameMenu(control, "Down Down Down Return"));  // past the separator to Exit
    EXPECT_EQ(waitExit(client, 20000), 0);
    ::kill(host, SIGTERM);
    EXPECT_EQ(waitExit(host, 20000), 0);
}

}  // namespace

// The game-screens window under the desktop's pointer: a hero with two level-ups and a purse
// buys from Tobin by clicking a row and YES, then clicks the stats screen's points button, a plus
// and done; the server's trace has each request, and the window's surface shows the stats screen.
TEST_F(LoginRoadTest, TheGameScreensWindowTradesAndSpendsPointsUnderThePointer) {
    pid_t host = -1, client = -1;
    startRoad(false, host, client);
    if (HasFatalFailure()) return;
    Control control;
    createAnn(control);
    if (HasFatalFailure()) return;
    {
        CharacterRecord record;
        ASSERT_TRUE(readCharacterFile(annFile(), record, true));
        record.levelsUp = 2;
        for (Treasure*& slot : record.backpack)
            if (!slot) {
                slot = Gold::pile(5000);
                break;
            }
        ASSERT_TRUE(writeCharacterFile(annFile(), record, record.version));
    }
    enterWorld(control);
    if (HasFatalFailure()) return;

    auto clickOn = [&](const std::string& widget) {
        const std::string at = control.ask("where " + widget);
        const std::vector<int> p = intsOf(at, "screen");
        if (at.find("\"ok\":true") == std::string::npos || p.size() != 2) return false;
        return xdotool("mousemove " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " click 1") == 0;
    };
    auto traced = [&](const std::string& name) {
        return countLines(readText(folder + "/trace.txt"), " " + name);
    };

    stepBesideTobin(control);
    control.ask("merchant 0 " + std::to_string(TOBIN_X) + " " + std::to_string(TOBIN_Y));
    ASSERT_NE(control.ask("wait screen ScrMerchant", 30000).find("\"ok\":true"), std::string::npos);
    std::vector<int> prices;
    ASSERT_TRUE(waitFor(
        [&] {
            prices = intsOf(control.ask("rows"), "prices");
            return prices.size() == 18 && std::count(prices.begin(), prices.end(), 0) == 0;
        },
        30000));
    const int cheapest = static_cast<int>(std::min_element(prices.begin(), prices.end()) - prices.begin());
    // The pointer's move in lights the row; the click asks; YES buys.
    ASSERT_TRUE(clickOn("row " + std::to_string(cheapest)));
    sleepMs(300);
    ASSERT_TRUE(clickOn("yes"));
    ASSERT_TRUE(waitFor([&] { return traced("BUY_ITEM") == 1; }, 20000)) << readText(folder + "/trace.txt");
    ASSERT_TRUE(waitFor([&] { return intsOf(control.ask("rows"), "pending")[cheapest] == 1; }, 10000));

    // S on the game-screens window shows the stats screen with its points button; the plus of
    // Strength spends one point, done applies (the box about the points left is answered yes).
    ASSERT_EQ(xdotool("search --name 'Orrindel Game Screens' windowfocus --sync key s"), 0);
    ASSERT_NE(control.ask("wait screen ScrCharStats", 20000).find("\"ok\":true"), std::string::npos);
    ASSERT_TRUE(clickOn("points"));
    ASSERT_NE(control.ask("wait screen StatSkillScr", 20000).find("\"ok\":true"), std::string::npos);
    ASSERT_TRUE(clickOn("plus 1"));
    ASSERT_TRUE(waitFor([&] { return traced("ADD_STAT_POINT") == 1; }, 20000));
    ASSERT_TRUE(clickOn("done"));
    ASSERT_NE(control.ask("wait message stat points left", 20000).find("\"ok\":true"), std::string::npos);
    control.ask("answer yes");
    ASSERT_TRUE(waitFor([&] { return traced("APPLY_POINTS") == 2; }, 20000));
    ASSERT_NE(control.ask("wait screen ScrCharStats", 20000).find("\"ok\":true"), std::string::npos);

    // What the window shows is its surface, pixel for pixel, once it has been painted.
    const std::string png = folder + "/screens.png";
    ASSERT_NE(control.ask("png 2 " + png).find("\"ok\":true"), std::string::npos);
    std::vector<uint16_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(readPng565(png, pixels, w, h));
    EXPECT_EQ(w, 646);
    EXPECT_EQ(h, 506);
    std::string answer;
    EXPECT_TRUE(waitFor(
        [&] {
            answer = control.ask("match 2");
            return answer.find("\"mismatches\":0}") != std::string::npos;
        },
        20000))
        << answer;

    control.ask("quit");
    EXPECT_EQ(waitExit(client, 20000), 0);
    ::kill(host, SIGTERM);
    EXPECT_EQ(waitExit(host, 20000), 0);
}
