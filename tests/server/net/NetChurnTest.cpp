// Churn under the race detector: 64 clients on four driving threads send PINGs and random
// frames, log out, drop their lines and come back at random, while the world thread replies and
// the sweep removes the dead. The test looks for races and crashes (ThreadSanitizer runs it) and
// that the server still serves a fresh client afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "qel/foundation/MsgTypes.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/NetSettings.h"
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

}  // namespace
