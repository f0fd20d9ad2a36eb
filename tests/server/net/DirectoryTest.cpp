// The server directory entry: the messages as the directory receives them over loopback, the
// failure rule of the sends, and a directory that never answers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/net/Socket.h"
#include "server/net/NetSettings.h"
#include "server/net/RegServer.h"
#include "server/net/ServedClient.h"
#include "server/net/SocketServer.h"
#include "server/world/GameServer.h"
#include "tests/server/net/LiveServerFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/FakeDirectory.h"

namespace {

using Bytes = std::vector<uint8_t>;

// An empty needle counts as found, because std::search then returns the beginning; in an empty
// haystack even that equals end() and gives false.
bool contains(const Bytes& haystack, const std::string& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// The smallest record the cases start from: 26 fixed bytes plus the one-letter name make 27. Port
// 3010 is 0x0BC2 and version 124 is 0x7C, the values looked for at offsets 14, 15 and 18.
RegistrationInfo bareInfo() {
    RegistrationInfo info;
    info.serverName = "A";
    info.listenPort = 3010;
    info.version = 124;
    return info;
}

// Registers with the directory and waits for the registration to arrive.
bool registerWith(RegServer& reg, FakeDirectory& dir, const RegistrationInfo& info = bareInfo()) {
    // The address has to be set before the registration goes out. The wait on the directory's side
    // comes first, so registered() is asked only once the message has arrived.
    reg.setDirectory(dir.address());
    reg.registerServer(buildRegistration(info));
    return dir.waitMessages(1, 5000) && reg.registered();
}

}  // namespace

// Each case changes one aspect of the bare record and names the total size and the bytes it must
// show. Offsets 5 to 13 hold the text lengths, and the texts themselves start at 26. The message
// of the day and the world information have two length bytes each, which share the length: 7
// becomes 3 and 4, 21 becomes 10 and 11.
TEST(DirectoryRecordTest, RegistrationLayoutAndLimits) {
    struct Case {
        const char* what;
        std::function<void(RegistrationInfo&)> change;
        size_t size;
        std::vector<std::pair<size_t, int>> bytes;  // offset, value
    };
    const std::string long300(300, 'x');
    const std::string long600(600, 'y');
    const std::vector<Case> cases = {
        {"one-letter name, nothing else",
         [](RegistrationInfo&) {},
         27,
         {{0, 0xFF},
          {1, 0xFE},
          {2, 0xFB},
          {3, 1},
          {4, 1},
          {5, 1},
          {6, 0},
          {10, 0},
          {11, 0},
          {14, 0xC2},
          {15, 0x0B},
          {18, 0x7C},
          {22, 0},
          {26, 'A'}}},
        {"message of the day of 7 bytes",
         [](RegistrationInfo& i) { i.messageOfTheDay = "1234567"; },
         34,
         {{10, 3}, {11, 4}}},
        {"21-byte message, empty world information",
         [](RegistrationInfo& i) { i.messageOfTheDay = std::string(21, 'm'); },
         48,
         {{10, 10}, {11, 11}, {12, 0}, {13, 0}}},
        {"300-byte texts are cut",
         [&](RegistrationInfo& i) {
             // A single length byte holds at most 255, so these four texts are cut there. The two
             // long texts keep all 300 bytes, announced as 150 and 150; their own limit is 255 +
             // 255 = 510, which the next case reaches.
             i.serverName = i.gmName = i.email = i.webPage = long300;
             i.messageOfTheDay = i.worldInfo = long300;
         },
         26 + 4 * 255 + 2 * 300,
         {{5, 255}, {7, 255}, {8, 255}, {9, 255}, {10, 150}, {11, 150}, {12, 150}, {13, 150}}},
        {"long texts are cut at 510",
         [&](RegistrationInfo& i) { i.messageOfTheDay = i.worldInfo = long600; },
         27 + 2 * 510,
         {{10, 255}, {11, 255}, {12, 255}, {13, 255}}},
        {"player limit clamped", [](RegistrationInfo& i) { i.playerLimit = 2000; }, 27, {{4, 255}}},
        {"players counted", [](RegistrationInfo& i) { i.playerCount = 0x0102; }, 27, {{22, 2}, {23, 1}}},
        {"a password is one placeholder byte",
         [](RegistrationInfo& i) { i.passwordSet = true; },
         28,
         {{6, 1}, {26, 'A'}, {27, 0}}},
    };
    // Every case starts from a fresh bare record, so no change carries over to the next one.
    for (const Case& c : cases) {
        RegistrationInfo info = bareInfo();
        c.change(info);
        const Bytes r = buildRegistration(info);
        EXPECT_EQ(r.size(), c.size) << c.what;
        // The announced lengths always match the bytes that follow.
        size_t texts = 0;
        // Adds up all nine length bytes. The size condition keeps the loop from reading a record
        // too short to hold them. For the 21-byte message that is 1 + 10 + 11 = 22, and 26 + 22
        // gives the 48 bytes expected.
        for (size_t k = 5; k <= 13 && r.size() > 13; ++k) texts += r[k];
        EXPECT_EQ(r.size(), 26 + texts) << c.what;
        for (auto [at, value] : c.bytes) {
            if (at < r.size()) EXPECT_EQ(r[at], value) << c.what << " at " << at;
        }
    }
    // The count follows its type byte as four bytes, lowest first, so 5 reads 5, 0, 0, 0.
    EXPECT_EQ(buildPlayerCount(5), (Bytes{0xFF, 0xFE, 0xFB, 3, 5, 0, 0, 0}));
    EXPECT_EQ(buildGoingDown(), (Bytes{0xFF, 0xFE, 0xFB, 2}));
}

// The record may say that a password is set, but must not carry any of it. Every other text is
// empty or "Q", which shares no letter with the password, so a single password character among the
// texts would have to come from the password.
TEST(DirectoryRecordTest, TheServersPasswordNeverLeavesIt) {
    ServerSettings s;
    s.serverName = "Q";
    s.serverPassword = "hunter2secret";
    s.gmName = s.gmEmail = s.webPage = s.messageOfTheDay = s.worldInfo = "";
    GameServer server(s);
    const Bytes r = buildRegistration(registrationInfoOf(server));
    EXPECT_FALSE(contains(r, "hunter2secret"));
    // Looks for single characters too, so a reordered or partly copied password is caught. The
    // first 26 bytes are left out because a length or number there could equal a letter's code by
    // chance.
    for (char ch : std::string("hunter2secret"))
        EXPECT_FALSE(contains(Bytes(r.begin() + 26, r.end()), std::string(1, ch)));
    // The length byte of the password is 1 however long the password is: it stands for the
    // placeholder byte.
    EXPECT_EQ(r[6], 1);
}

// Compares the whole raw stream at the end, so a count sent before the registration or after the
// goodbye would show as extra bytes.
TEST(DirectoryLinkTest, RegistrationCountsAndGoodbyeArriveFramed) {
    FakeDirectory dir;
    RegServer reg;
    reg.sendPlayerCount(3);  // not registered: nothing
    ASSERT_TRUE(registerWith(reg, dir));
    reg.sendPlayerCount(5);
    ASSERT_TRUE(dir.waitMessages(2, 5000));
    reg.sendGoingDown();
    ASSERT_TRUE(dir.waitMessages(3, 5000));
    EXPECT_FALSE(reg.registered());
    reg.sendPlayerCount(9);  // after the goodbye: nothing
    // Gives a count that was wrongly sent time to arrive before the stream is compared.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    Bytes expected = withLengthPrefix(buildRegistration(bareInfo()));
    // The length prefix has its highest byte first, while the count inside the message has its
    // lowest byte first.
    const Bytes count = {0, 0, 0, 8, 0xFF, 0xFE, 0xFB, 3, 5, 0, 0, 0};
    expected.insert(expected.end(), count.begin(), count.end());
    const Bytes bye = withLengthPrefix(buildGoingDown());
    expected.insert(expected.end(), bye.begin(), bye.end());
    EXPECT_EQ(dir.raw(), expected);
    // 27 bytes of registration are 0x1B; the prefix does not count its own four bytes.
    EXPECT_EQ(Bytes(expected.begin(), expected.begin() + 4), (Bytes{0, 0, 0, 0x1B}));
    EXPECT_EQ(dir.connections(), 1);
}

// A second registration must arrive without a second connection. Only after resetConnection() does
// the next one connect anew, which brings the directory to two connections and three messages.
TEST(DirectoryLinkTest, ARefreshUsesTheOpenConnectionAndAResetConnectsAgain) {
    FakeDirectory dir;
    RegServer reg;
    ASSERT_TRUE(registerWith(reg, dir));
    reg.registerServer(buildRegistration(bareInfo()));
    ASSERT_TRUE(dir.waitMessages(2, 5000));
    EXPECT_EQ(dir.connections(), 1);
    reg.resetConnection();
    reg.registerServer(buildRegistration(bareInfo()));
    ASSERT_TRUE(dir.waitMessages(3, 5000));
    EXPECT_TRUE(LiveServer::waitUntil([&] { return dir.connections() == 2; }, 5000));
}

namespace {
// Sends fail while failing is set, without a byte going out.
class FlakyRegServer : public RegServer {
public:
    // Atomic because the test switches it while sends are done on another thread.
    std::atomic<bool> failing{false};

protected:
    // Reports zero bytes sent, so a failure here is never a message broken off halfway. With the
    // flag off, the real write runs.
    bool writeWhole(const uint8_t* bytes, size_t length, size_t& sent) override {
        if (failing.load()) {
            sent = 0;
            return false;
        }
        return RegServer::writeWhole(bytes, length, sent);
    }
};

// Waits until the send has been tried, whether it succeeded or not, before the caller goes on.
// Without the wait, the failing flag could change while the send is still pending and the failures
// would no longer be counted one by one.
void countOnce(RegServer& reg, int count) {
    const int before = reg.sendsDone();
    reg.sendPlayerCount(count);
    LiveServer::waitUntil([&] { return reg.sendsDone() > before; }, 5000);
}
}  // namespace

// Three failures leave the registration standing, a success clears the count, and three more still
// leave it standing. Had the success not cleared it, the first failure of the second run would
// already be the fourth.
TEST(DirectoryLinkTest, TheFourthFailedSendInARowEndsTheRegistration) {
    FakeDirectory dir;
    FlakyRegServer reg;
    ASSERT_TRUE(registerWith(reg, dir));
    reg.failing = true;
    for (int i = 0; i < 3; ++i) countOnce(reg, i);
    EXPECT_TRUE(reg.registered());
    reg.failing = false;
    countOnce(reg, 7);  // a success resets the count
    EXPECT_EQ(reg.failedSendsInARow(), 0);
    reg.failing = true;
    for (int i = 0; i < 3; ++i) countOnce(reg, i);
    EXPECT_TRUE(reg.registered());
    countOnce(reg, 4);
    EXPECT_FALSE(reg.registered());
    reg.failing = false;
    // Once the registration has ended, a count must not even be tried: the number of sends stays
    // the same although writing would work again.
    const int sends = reg.sendsDone();
    reg.sendPlayerCount(8);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(reg.sendsDone(), sends);
    ASSERT_TRUE(dir.waitMessages(2, 2000));
    EXPECT_EQ(dir.messages().size(), 2u);  // the registration and the count 7
    EXPECT_EQ(dir.messages()[1], buildPlayerCount(7));
}

// Port 0 lets the system choose a free port, and closing the listener leaves it refusing
// connections. The outcome starts at -1, so "not finished yet" differs from failure, 0, and
// success, 1.
TEST(DirectoryLinkTest, NoDirectoryListeningTellsTheOperator) {
    net::Listener probe;
    std::string error;
    net::Ipv4 lo;
    net::Ipv4::parse("127.0.0.1", lo);
    ASSERT_TRUE(probe.listen(lo, 0, 1, error));
    const int port = probe.boundPort();
    probe.close();  // nothing listens there now
    DiagCapture diag;
    RegServer reg;
    reg.setDirectory("127.0.0.1:" + std::to_string(port));
    std::atomic<int> outcome{-1};
    reg.registerServer(buildRegistration(bareInfo()), [&](bool ok) { outcome = ok ? 1 : 0; });
    ASSERT_TRUE(LiveServer::waitUntil([&] { return outcome.load() >= 0; }, 5000));
    EXPECT_EQ(outcome.load(), 0);
    EXPECT_FALSE(reg.registered());
    EXPECT_TRUE(diag.contains("Connect to Reg Server [127.0.0.1] Error["));
    EXPECT_TRUE(diag.contains("Can not connect to the Registration Server"));
}

// Refused are an empty text, a missing host, a missing port, port 0, a port above 65535 and digits
// followed by a letter. A host without a colon is accepted and takes DIRECTORY_PORT.
TEST(DirectoryLinkTest, BadDirectoryTextsAreRefused) {
    RegServer reg;
    for (const char* bad : {"", ":3015", "host:", "host:0", "host:70000", "host:12x"})
        EXPECT_FALSE(reg.setDirectory(bad)) << bad;
    EXPECT_TRUE(reg.setDirectory("dir.example"));
    EXPECT_EQ(reg.port(), DIRECTORY_PORT);
    EXPECT_TRUE(reg.setDirectory("127.0.0.1:4000"));
    EXPECT_EQ(reg.port(), 4000);
}

// A directory whose accept queue is full never completes the handshake: the world goes on
// answering while the directory thread waits, and the operator hears of it at the end.
TEST(DirectoryLiveTest, ADirectoryThatNeverAnswersKeepsNobodyWaiting) {
    net::Listener full;
    std::string error;
    net::Ipv4 lo;
    net::Ipv4::parse("127.0.0.1", lo);
    ASSERT_TRUE(full.listen(lo, 0, 0, error)) << error;
    // Fill the accept queue; further handshakes stall.
    std::vector<net::TcpSocket> fillers(4);
    for (net::TcpSocket& f : fillers) {
        ASSERT_TRUE(f.create(error));
        // Non-blocking, so that startConnect() returns at once even for the connects that stall.
        // The fillers and the listener live to the end of the test, which keeps the queue full.
        f.setNonBlocking(true, error);
        f.startConnect(lo, full.boundPort(), error);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    LiveServer live;
    ASSERT_TRUE(live.started());
    auto client = live.session(testClientAddress(0));
    ASSERT_TRUE(client);
    DiagCapture diag;
    RegServer& reg = live.sockets().directory();
    reg.setConnectTimeoutMs(1500);
    reg.setDirectory("127.0.0.1:" + std::to_string(full.boundPort()));
    std::atomic<int> outcome{-1};
    const auto started = std::chrono::steady_clock::now();
    reg.registerServer(buildRegistration(registrationInfoOf(live.server())),
                       [&](bool ok) { outcome = ok ? 1 : 0; });
    double worst = 0;
    int pings = 0;
    // The five-second limit ends the loop if the callback never comes; the outcome is then still
    // -1 and the check after the loop fails.
    while (outcome.load() < 0 && std::chrono::steady_clock::now() - started < std::chrono::seconds(5)) {
        const double ms = pingRoundTripMs(*client, 2000);
        ASSERT_GE(ms, 0) << "no PONG while the directory keeps the connect waiting";
        worst = std::max(worst, ms);
        ++pings;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(outcome.load(), 0);
    const double waited =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    // The wait must come close to the 1500 ms timeout, with 100 ms of slack. A connect refused at
    // once would end sooner and prove nothing about waiting.
    EXPECT_GE(waited, 1400);
    EXPECT_GT(pings, 5);
    EXPECT_LT(worst, 1000);
    std::printf("[ info ] %d PING round trips during the %.0f ms connect wait, worst %.1f ms\n", pings,
                waited, worst);
    EXPECT_TRUE(diag.contains("Can not connect to the Registration Server"));
    EXPECT_FALSE(reg.registered());
}

// The socket server reports the player count when a session opens and when the sweep ends one;
// the console's routine hands it to the directory, which receives it while registered.
TEST(DirectoryLiveTest, PlayerCountsFollowConnectFramesAndSweeps) {
    // The directory, the registration and the bridge are declared before the live server, so they
    // are destroyed after it. The server settings hold only a plain pointer to the bridge.
    FakeDirectory dir;
    RegServer reg;
    std::unique_ptr<DirectoryCountBridge> bridge;
    LiveServer live([&](WorldFixture& w) {
        netSettings().sweepMs = 20;
        bridge = std::make_unique<DirectoryCountBridge>(w.gui, reg);
        w.settings.gui = bridge.get();
    });
    ASSERT_TRUE(live.started());
    // Registers before the session opens, since counts are dropped while unregistered. Message 0
    // is thus the registration and message 1 the count of one player.
    ASSERT_TRUE(registerWith(reg, dir, registrationInfoOf(live.server())));
    auto client = live.session(testClientAddress(0));
    ASSERT_TRUE(client);
    ASSERT_TRUE(dir.waitMessages(2, 5000));
    EXPECT_EQ(dir.messages()[1], buildPlayerCount(1));
    {
        // The table stays locked from the lookup until the client is marked, so the entry cannot
        // be taken out in between. The block ends before the wait, so the lock is not held while
        // the sweep does its work.
        std::lock_guard<CriticalSection> guard(live.server().clientTableMutex);
        ServedClient* c = live.server().lookupClient(static_cast<int>(client->clientId()));
        ASSERT_NE(c, nullptr);
        c->dead = 1;
    }
    ASSERT_TRUE(dir.waitMessages(3, 5000));
    EXPECT_EQ(dir.messages()[2], buildPlayerCount(0));
    live.sockets().shutdown();
}
