// Churn: 64 clients on four driving threads send PINGs and random frames, log out, drop their
// lines and come back at random, while the world thread replies and the sweep removes the dead;
// the test looks for races and crashes (ThreadSanitizer runs it) and that the server still serves
// a fresh client afterwards. And short sessions at a steady rate, which must never fill the
// server nor keep their descriptors.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "qel/foundation/MsgTypes.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/NetSettings.h"
#include "server/world/GameServer.h"
#include "tests/server/net/LiveServerFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

TEST(NetChurnThreaded, SixtyFourClientsSendAndLeaveAtRandom) {
    DiagCapture diag;
    LiveServer live([](WorldFixture& w) {
        w.settings.playerLimit = 100;
        netSettings().sweepMs = 20;
        netSettings().connectFrameBurst = 100;
    });
    ASSERT_TRUE(live.started());
    constexpr int THREADS = 4, PER_THREAD = 16;
    std::atomic<int> pongs{0}, reopened{0};
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    std::vector<std::thread> drivers;
    for (int t = 0; t < THREADS; ++t) {
        drivers.emplace_back([&, t] {
            std::mt19937 gen(static_cast<unsigned>(t) * 7919u + 1);
            std::vector<std::unique_ptr<ScriptedClient>> clients(PER_THREAD);
            auto address = [&](int i) { return testClientAddress(t * PER_THREAD + i); };
            for (int i = 0; i < PER_THREAD; ++i) {
                clients[i] = std::make_unique<ScriptedClient>(live.clientOptions(address(i)));
                clients[i]->open(500);
            }
            while (std::chrono::steady_clock::now() < until) {
                int i = static_cast<int>(gen() % PER_THREAD);
                ScriptedClient& c = *clients[i];
                if (!c.connectedBack()) c.acceptConnectBack(1);
                c.pump();
                pongs += c.countInInbox(MsgType::PONG);
                c.inbox().clear();
                switch (gen() % 10) {
                    case 0: {  // gone, and back as a new session
                        ScriptedClient::Options o = live.clientOptions(address(i));
                        o.answerHeartbeats = true;
                        clients[i].reset();
                        clients[i] = std::make_unique<ScriptedClient>(o);
                        if (clients[i]->open(500)) ++reopened;
                        break;
                    }
                    case 1:
                        c.sendType(ClientMsgType::LOGOUT);
                        break;
                    case 2: {
                        std::vector<unsigned char> junk(1 + gen() % 60);
                        for (auto& b : junk) b = static_cast<unsigned char>(gen());
                        c.sendFrame(junk);
                        break;
                    }
                    default:
                        c.sendType(ClientMsgType::PING);
                        break;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    for (auto& d : drivers) d.join();
    EXPECT_GT(pongs.load(), 0);
    EXPECT_GT(reopened.load(), 0);
    auto fresh = live.session(testClientAddress(THREADS * PER_THREAD + 1));
    ASSERT_TRUE(fresh);
    EXPECT_GE(pingRoundTripMs(*fresh, 5000), 0);
}

int openDescriptors() {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++n;
    }
    return n;
}

// 200 sessions from distinct addresses, one every 100 ms, each connected, version-checked and
// ended within a second (half by LOGOUT, half by closing both lines), beside a server of 16
// players: a fresh client is let in throughout, and the descriptors come back afterwards.
TEST(NetChurn, ShortSessionsAtTenASecondLeaveTheServerOpen) {
    DiagCapture diag;
    LiveServer live([](WorldFixture& w) { w.settings.playerLimit = 16; });
    ASSERT_TRUE(live.started());
    const int before = openDescriptors();
    constexpr int SESSIONS = 200;
    std::atomic<int> ended{0}, broken{0}, freshIn{0}, freshOut{0}, mostClients{0};
    std::atomic<bool> churning{true};
    std::vector<unsigned char> version = {ClientMsgType::CLIENT_VERSION};
    pushTestInt(version, 124);

    std::thread fresh([&] {
        for (int k = 0; churning; ++k) {
            auto c = live.session(testClientAddress(SESSIONS + 50 + k % 200));
            (c ? freshIn : freshOut)++;
            c.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    std::vector<std::thread> roads;
    for (int i = 0; i < SESSIONS; ++i) {
        roads.emplace_back([&, i] {
            const auto t0 = std::chrono::steady_clock::now();
            auto c = live.session(testClientAddress(i));
            ScriptedMsg m;
            if (!c || !c->sendFrame(version) || !c->waitFor(MsgType::VERSION_CHECK, m, 3000)) {
                ++broken;
                return;
            }
            if (i % 2 == 0) c->sendType(ClientMsgType::LOGOUT);
            c.reset();
            if (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(1)) ++ended;
        });
        int clients = live.server().clientCount();
        mostClients = std::max(mostClients.load(), clients);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (auto& r : roads) r.join();
    churning = false;
    fresh.join();
    EXPECT_EQ(broken.load(), 0);
    EXPECT_EQ(freshOut.load(), 0);
    EXPECT_GT(freshIn.load(), 10);
    EXPECT_EQ(diag.count("Hit Max Players\n"), 0);
    EXPECT_TRUE(LiveServer::waitUntil([&] { return live.server().clientCount() == 0; }, 5000));
    EXPECT_TRUE(LiveServer::waitUntil([&] { return openDescriptors() <= before; }, 5000))
        << openDescriptors() << " descriptors open, " << before << " before";
    std::printf(
        "short sessions: %d of %d ended within a second; most clients held at once %d; "
        "fresh clients let in %d\n",
        ended.load(), SESSIONS, mostClients.load(), freshIn.load());
}

}  // namespace
