// Load: 500 scripted clients on distinct loopback addresses connect, answer heartbeats for 30 s
// and log out. None may be marked dead by mistake, and the server's memory must come back to its
// idle size. Bounded in count and in time; prints its figures.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/log/Diag.h"
#include "qel/foundation/MsgTypes.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/NetSettings.h"
#include "server/net/ServedClient.h"
#include "server/net/SocketServer.h"
#include "server/world/GameServer.h"
#include "tests/server/net/LiveServerFixture.h"

extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace {

size_t allocatedBytes() {
    if (__sanitizer_get_current_allocated_bytes) return __sanitizer_get_current_allocated_bytes();
    struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

// Counts the lines that would mean a client was taken for dead, and keeps nothing else, so that
// the memory figures are the server's.
class DeathCounter : public DiagSink {
public:
    DeathCounter() { previous_ = setDiagSink(this); }
    ~DeathCounter() override { setDiagSink(previous_); }
    void write(DiagStream, const std::string& text) override {
        if (text.find("is Dead And Being Removed") != std::string::npos ||
            text.find("is reachable but Dead") != std::string::npos ||
            text.find("dropped") != std::string::npos)
            deaths.fetch_add(1);
    }
    std::atomic<int> deaths{0};

private:
    DiagSink* previous_;
};

constexpr int CLIENTS = 500;
constexpr int HOLD_SECONDS = 30;

TEST(NetLoad, FiveHundredClientsAnswerHeartbeatsAndLogOut) {
    DeathCounter diag;
    // A short sweep period: the 500 logouts go at once.
    LiveServer live([](WorldFixture&) { netSettings().sweepMs = 5; });
    ASSERT_TRUE(live.started());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const size_t idle = allocatedBytes();

    ScriptedCrowd crowd;
    ScriptedClient::Options o = live.clientOptions("");
    o.answerHeartbeats = true;
    ASSERT_TRUE(crowd.open(CLIENTS, o));
    std::vector<double> connectMs;
    ASSERT_EQ(crowd.waitAll(MsgType::SERVER_INFO, 20000, &connectMs), CLIENTS);
    std::sort(connectMs.begin(), connectMs.end());
    EXPECT_EQ(live.server().clientCount(), CLIENTS);
    const size_t busy = allocatedBytes();

    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(HOLD_SECONDS);
    while (std::chrono::steady_clock::now() < until) crowd.pump(20);
    int fewest = 1 << 30;
    for (size_t i = 0; i < crowd.size(); ++i) fewest = std::min(fewest, crowd[i].heartbeatsAnswered());
    EXPECT_GE(fewest, HOLD_SECONDS - 5);
    EXPECT_EQ(live.server().clientCount(), CLIENTS);
    EXPECT_EQ(diag.deaths.load(), 0);

    for (size_t i = 0; i < crowd.size(); ++i) crowd[i].sendType(ClientMsgType::LOGOUT);
    // The last deletion may still be inside a destructor when the table is already empty.
    EXPECT_TRUE(LiveServer::waitUntil(
        [&] {
            return live.server().clientCount() == 0 && ServedClient::liveCount() == 0 &&
                   live.server().playerCount.load() == 0;
        },
        30000));
    EXPECT_EQ(ServedClient::liveCount(), 0);
    EXPECT_EQ(live.server().playerCount.load(), 0);
    for (size_t i = 0; i < crowd.size(); ++i) EXPECT_TRUE(crowd[i].lineClosedByServer(2000));
    crowd.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(diag.deaths.load(), 0);
    const size_t after = allocatedBytes();

    std::printf(
        "net load: %d clients, connect to SERVER_INFO p50 %.1f ms, max %.1f ms; fewest heartbeats "
        "answered %d in %d s; allocated idle %zu, with clients %zu, after logout %zu bytes\n",
        CLIENTS, connectMs[connectMs.size() / 2], connectMs.back(), fewest, HOLD_SECONDS, idle, busy, after);
    EXPECT_LT(after, idle + 512 * 1024);
}

}  // namespace
