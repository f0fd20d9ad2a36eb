// The socket server's session rules on a fake clock, with the time-request queue turned by the
// test: connect-back steps, the player limit, the idle rule, the dead sweep, replacing a session
// and the checks on what arrives. Frames are handed to onMessage as the read thread would; the
// connect-back goes to scripted clients over loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/clock/FakeClock.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/PacketCompressor.h"
#include "qel/foundation/TimeReq.h"
#include "server/net/ClientMsg.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/InboundQueue.h"
#include "server/net/NetSettings.h"
#include "server/net/QEL_SOCK_ServerComm.h"
#include "server/net/ServedClient.h"
#include "server/net/SocketServer.h"
#include "server/world/GameServer.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ScriptedClient.h"
#include "tests/support/WorldFixture.h"

namespace {

class SessionRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        QEL_TimeReq::resetForTests();
        ClientMsg::resetQueuedCountsForTests();
        resetNetSettings();
        netSettings().connectBackPort = testPortBase() + 1;
        world_.settings.playerLimit = 10;
    }
    void TearDown() override {
        sockets_.reset();
        world_.destroyServer();
        QEL_TimeReq::resetForTests();
        resetNetSettings();
    }

    SocketServer& sockets() {
        if (!sockets_) {
            sockets_ = std::make_unique<SocketServer>(world_.server());
            sockets_->init();
            sockets_->startPeriodicWork();
            // The writer, for replies that do not fit the connect-back's small send buffer.
            sockets_->pump().start();
        }
        return *sockets_;
    }
    GameServer& server() { return world_.server(); }

    static unsigned idOf(const std::string& address) {
        net::Ipv4 a;
        net::Ipv4::parse(address, a);
        return a.asClientId();
    }
    void connectFrame(int line, const std::string& address) {
        unsigned char header[20] = {0xFC, 0xFD, 0xFE, 0xFF};
        header[17] = 1;
        sockets().onMessage(line, idOf(address), address.c_str(), header, 20);
    }
    void frame(int line, const std::string& address, std::vector<unsigned char> payload) {
        std::vector<unsigned char> f(20, 0);
        uint32_t n = static_cast<uint32_t>(payload.size());
        for (int i = 0; i < 4; ++i) f[9 + i] = static_cast<unsigned char>(n >> (8 * i));
        f.insert(f.end(), payload.begin(), payload.end());
        sockets().onMessage(line, idOf(address), address.c_str(), f.data(), static_cast<int>(f.size()));
    }
    // Moves the fake clock in small steps, running the queue at each, with a little real time
    // between steps so that loopback connects can complete.
    void advance(int ms) {
        for (int t = 0; t < ms; t += 50) {
            clock_.advance(50);
            QEL_TimeReq::runDue();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
    ServedClient* client(const std::string& address) {
        return server().lookupClient(static_cast<int>(idOf(address)));
    }

    // A scripted client that listens, is opened by a connect frame and accepts the connect-back.
    std::unique_ptr<ScriptedClient> session(int line, const std::string& address) {
        ScriptedClient::Options o;
        o.address = address;
        o.connectBackPort = netSettings().connectBackPort;
        auto c = std::make_unique<ScriptedClient>(o);
        EXPECT_TRUE(c->listen()) << c->lastError();
        connectFrame(line, address);
        for (int i = 0; i < 20 && !c->connectedBack(); ++i) {
            advance(250);
            c->acceptConnectBack(5);
        }
        EXPECT_TRUE(c->connectedBack());
        advance(250);
        return c;
    }

    FakeClock clock_;
    DiagCapture diag_;
    WorldFixture world_;
    std::unique_ptr<SocketServer> sockets_;
};

TEST_F(SessionRulesTest, ConnectBackNeverAcceptedGetsFiftyOneSteps) {
    connectFrame(1, "127.0.0.2");  // nobody listens there
    advance(60 * 250);
    const int id = static_cast<int>(idOf("127.0.0.2"));
    // The first step only starts the connect; each of the other 50 reports its failure.
    EXPECT_EQ(diag_.count("Connect to Client " + std::to_string(id) + "[127.0.0.2] Error["), 50);
    EXPECT_EQ(diag_.count("Removing " + std::to_string(id) + " from Connect Queue\n"), 1);
    EXPECT_EQ(server().clientCount(), 0);  // swept
    EXPECT_EQ(ServedClient::liveCount(), 0);
    EXPECT_EQ(server().playerCount.load(), 0);
    EXPECT_TRUE(server().connectQueue.empty());
}

TEST_F(SessionRulesTest, SessionStartsWithServerTextsAndInfoAndKeepsThePasswordOutOfTheLog) {
    server().messageOfTheDay = "Welcome";
    server().worldInfo = "Flat world";
    server().serverName = "Test Server";
    server().serverPassword = "pw-7d1f";
    server().gmName = "GM";
    server().gmEmail = "gm@example.invalid";
    server().webPage = "http://example.invalid";
    auto c = session(1, "127.0.0.2");
    ScriptedMsg m;
    ASSERT_TRUE(c->next(m, 500)) << c->lastError();
    std::vector<unsigned char> t0 = {181};
    pushTestInt(t0, 0);
    pushTestString(t0, "Welcome");
    EXPECT_EQ(m.bytes, t0);
    ASSERT_TRUE(c->next(m, 500));
    std::vector<unsigned char> t1 = {181};
    pushTestInt(t1, 1);
    pushTestString(t1, "Flat world");
    EXPECT_EQ(m.bytes, t1);
    ASSERT_TRUE(c->next(m, 500));
    std::vector<unsigned char> info = {38};
    for (const char* s : {"Test Server", "pw-7d1f", "GM", "gm@example.invalid", "http://example.invalid"})
        pushTestString(info, s);
    EXPECT_EQ(m.bytes, info);
    EXPECT_TRUE(diag_.contains("Got Connection to Client[127.0.0.2]\n"));
    EXPECT_TRUE(diag_.contains("Finishing Connect to  = 127.0.0.2\n"));
    advance(1000);
    EXPECT_TRUE(c->waitFor(MsgType::HEARTBEAT, m, 500));
    EXPECT_FALSE(diag_.contains("pw-7d1f"));
}

std::vector<unsigned char> versionMessage() {
    std::vector<unsigned char> m = {ClientMsgType::CLIENT_VERSION};
    pushTestInt(m, 124);
    return m;
}

TEST_F(SessionRulesTest, OverThePlayerLimitGetsDisconnectServerFullAndNothingElse) {
    server().playerLimit = 1;
    auto first = session(1, "127.0.0.2");
    auto second = session(2, "127.0.0.3");
    ScriptedMsg m;
    ASSERT_TRUE(second->next(m, 500));
    std::vector<unsigned char> expected = {179};
    pushTestInt(expected, 1);
    EXPECT_EQ(m.bytes, expected);
    EXPECT_EQ(diag_.count("Hit Max Players\n"), 1);
    // A refused client that ignores the refusal and goes on is not served, and is ended
    // without its LOGOUT.
    frame(2, "127.0.0.3", versionMessage());
    QEL_TimeReq::runDue();
    EXPECT_FALSE(second->next(m, 100));  // no server texts, no version answer
    advance(500);
    EXPECT_EQ(client("127.0.0.3"), nullptr);
    EXPECT_TRUE(second->connectBackClosed(500));
    EXPECT_TRUE(first->waitFor(MsgType::SERVER_INFO, m, 500));
}

TEST_F(SessionRulesTest, NothingIsHandledBeforeTheSessionIsLetIn) {
    const std::string a = "127.0.0.2";
    connectFrame(1, a);  // nobody listens there: it waits for its connect-back
    QEL_TimeReq::runDue();
    frame(1, a, versionMessage());
    QEL_TimeReq::runDue();
    ASSERT_NE(client(a), nullptr);
    EXPECT_FALSE(client(a)->handler.versionPassed);
}

TEST_F(SessionRulesTest, ThePlayerLimitCountsOnlySessionsThatHaveNotEnded) {
    netSettings().sweepMs = 600000;  // the ended session stays in the table throughout
    server().playerLimit = 1;
    auto first = session(1, "127.0.0.2");
    frame(1, "127.0.0.2", {ClientMsgType::LOGOUT});
    QEL_TimeReq::runDue();
    ASSERT_EQ(client("127.0.0.2")->dead.load(), 1);
    auto second = session(2, "127.0.0.3");
    ScriptedMsg m;
    EXPECT_TRUE(second->waitFor(MsgType::SERVER_INFO, m, 500));
    EXPECT_EQ(diag_.count("Hit Max Players\n"), 0);
    // Now the limit is reached by a session that plays.
    auto third = session(3, "127.0.0.4");
    ASSERT_TRUE(third->next(m, 500));
    EXPECT_EQ(m.type, MsgType::DISCONNECT);
}

TEST_F(SessionRulesTest, IdleRule) {
    struct Case {
        const char* name;
        int frameAtMs;  // a frame from the client at this time; -1 for none
        int checkAtMs;
        bool dead;
    };
    const Case cases[] = {
        {"15 silent seconds are allowed", -1, 15200, false},
        {"the 16th silent second kills", -1, 16200, true},
        {"a frame starts the count again", 10000, 16200, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string address = testClientAddress(n++);
        diag_.clear();
        auto sc = session(n, address);
        const int id = static_cast<int>(idOf(address));
        ServedClient* cl = client(address);
        ASSERT_NE(cl, nullptr);
        cl->idleCount = 0;
        uint32_t start = clock_.now();
        while (tickDiff(clock_.now(), start) < c.checkAtMs) {
            advance(100);
            if (c.frameAtMs >= 0 && tickDiff(clock_.now(), start) == c.frameAtMs) frame(n, address, {1});
        }
        EXPECT_EQ(diag_.count("Client " + std::to_string(id) + " is Dead And Being Removed\n"),
                  c.dead ? 1 : 0);
        if (c.dead) {
            advance(500);  // the sweep has deleted it by now
            EXPECT_EQ(client(address), nullptr);
        } else {
            ASSERT_EQ(client(address), cl);
            EXPECT_EQ(cl->dead.load(), 0);
        }
    }
}

TEST_F(SessionRulesTest, ClientsConnectingTogetherAreAllConnectedBackTogether) {
    std::vector<std::unique_ptr<ScriptedClient>> clients;
    for (int i = 0; i < 5; ++i) {
        ScriptedClient::Options o;
        o.address = testClientAddress(i);
        o.connectBackPort = netSettings().connectBackPort;
        clients.push_back(std::make_unique<ScriptedClient>(o));
        ASSERT_TRUE(clients.back()->listen());
        connectFrame(i + 1, o.address);
    }
    // Two steps each: one starts the connect, the next finds it done.
    for (int t = 0; t < 2; ++t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        advance(250);
    }
    EXPECT_EQ(diag_.count("Got Connection to Client["), 5);
    for (auto& c : clients) EXPECT_TRUE(c->acceptConnectBack(500));
}

TEST_F(SessionRulesTest, EveryDeadClientGoesInTheNextSweep) {
    for (int i = 0; i < 4; ++i) connectFrame(i + 1, testClientAddress(i));
    QEL_TimeReq::runDue();
    ASSERT_EQ(server().clientCount(), 4);
    for (int i = 0; i < 3; ++i) client(testClientAddress(i))->dead = 1;
    // Sweeps fall every 500 ms from the start of the periodic work.
    advance(500);
    EXPECT_EQ(server().clientCount(), 1);
    EXPECT_EQ(ServedClient::liveCount(), 1);
    EXPECT_NE(client(testClientAddress(3)), nullptr);
}

TEST_F(SessionRulesTest, SecondConnectFrameReplacesTheSession) {
    const std::string a = "127.0.0.2";
    connectFrame(1, a);
    QEL_TimeReq::runDue();
    ServedClient* old = client(a);
    ASSERT_NE(old, nullptr);
    old->connectAttempts = 7;
    connectFrame(2, a);
    EXPECT_EQ(old->dead.load(), 1);  // at once: its frames and beats stop before the world runs
    frame(1, a, {1});                // old session, dead: dropped
    EXPECT_EQ(ClientMsg::queuedFor(static_cast<int>(idOf(a))), 0);
    QEL_TimeReq::runDue();
    EXPECT_EQ(diag_.count("Found Dupe User and Deleting it\n"), 1);
    ServedClient* fresh = client(a);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->dead.load(), 0);
    EXPECT_EQ(fresh->connectAttempts, 0);
    EXPECT_EQ(fresh->lineNumber.load(), 2);
    EXPECT_EQ(ServedClient::liveCount(), 1);
    EXPECT_EQ(server().playerCount.load(), 1);
    EXPECT_EQ(std::count(server().connectQueue.begin(), server().connectQueue.end(), idOf(a)), 1);
    // Only the line that opened the session speaks for it.
    diag_.clear();
    frame(1, a, {1});
    EXPECT_TRUE(diag_.contains("from line 1, but its session is on line 2; dropped\n"));
    EXPECT_EQ(ClientMsg::queuedFor(static_cast<int>(idOf(a))), 0);
    frame(2, a, {1});
    EXPECT_EQ(ClientMsg::queuedFor(static_cast<int>(idOf(a))), 1);
    QEL_TimeReq::runDue();
    EXPECT_EQ(ClientMsg::queuedFor(static_cast<int>(idOf(a))), 0);
}

TEST_F(SessionRulesTest, WhatArrivesIsCheckedBeforeUse) {
    const std::string a = "127.0.0.2";
    unsigned char shortPacket[19] = {};
    shortPacket[17] = 1;  // would be a connect flag if it were read
    sockets().onMessage(1, idOf(a), a.c_str(), shortPacket, 19);
    EXPECT_TRUE(
        diag_.contains("Packet of 19 bytes from 127.0.0.2 is shorter than a frame header; dropped\n"));
    frame(1, a, {1});  // no session for this address: dropped, creates nothing
    QEL_TimeReq::runDue();
    EXPECT_EQ(server().clientCount(), 0);
    EXPECT_EQ(sockets().pendingOpens(), 0);

    // Connect frames of one address wait a few at a time (the rate rule let through).
    netSettings().connectFrameBurst = 100;
    for (int i = 0; i < SocketServer::MAX_OPENS_PER_CLIENT + 2; ++i) connectFrame(1, a);
    EXPECT_EQ(sockets().pendingOpens(), SocketServer::MAX_OPENS_PER_CLIENT);
    EXPECT_EQ(diag_.count("connect frames waiting; connect frame dropped\n"), 2);
    QEL_TimeReq::runDue();
    EXPECT_EQ(sockets().pendingOpens(), 0);
    EXPECT_EQ(ServedClient::liveCount(), 1);

    netSettings().maxQueuedMessages = 3;
    diag_.clear();
    for (int i = 0; i < 5; ++i) frame(1, a, {1});
    EXPECT_EQ(ClientMsg::queuedFor(static_cast<int>(idOf(a))), 3);
    EXPECT_EQ(diag_.count("has 3 messages waiting; frame dropped\n"), 2);
    QEL_TimeReq::runDue();
    EXPECT_EQ(ClientMsg::queuedFor(static_cast<int>(idOf(a))), 0);
}

TEST_F(SessionRulesTest, MessagesForAGoneClientAreDroppedInOrder) {
    for (int id : {11, 12, 13}) {
        unsigned char b = 1;
        (new ClientMsg(id, &b, 1))->post();
    }
    QEL_TimeReq::runDue();
    EXPECT_EQ(diag_.out(),
              "could not find client (clientId = 11)\ncould not find client (clientId = 12)\n"
              "could not find client (clientId = 13)\n");
    EXPECT_EQ(ClientMsg::queuedFor(11), 0);
}

}  // namespace

namespace {

TEST_F(SessionRulesTest, ReconnectOnTheSameLineKeepsTheLineWhenTheSweepComesFirst) {
    const std::string a = "127.0.0.2";
    connectFrame(3, a);
    QEL_TimeReq::runDue();
    ServedClient* old = client(a);
    ASSERT_NE(old, nullptr);
    old->openedLine = 3;
    connectFrame(3, a);  // the old session is dead at once, the new one not yet open
    ASSERT_EQ(old->dead.load(), 1);
    // The sweep ends the old session before the opening runs: the line is claimed by it.
    EXPECT_TRUE(sockets().lineClaimed(3, old));
    sockets().sweepDeadSessions();
    EXPECT_EQ(server().clientCount(), 0);
    QEL_TimeReq::runDue();
    ServedClient* fresh = client(a);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->lineNumber.load(), 3);
    EXPECT_TRUE(sockets().lineClaimed(3, nullptr));
    // Once the newer session is gone too, nothing claims the line.
    fresh->dead = 1;
    EXPECT_FALSE(sockets().lineClaimed(3, nullptr));
}

TEST_F(SessionRulesTest, ConnectFramesOfOneAddressAreRateLimited) {
    const std::string a = "127.0.0.2", b = "127.0.0.3";
    netSettings().connectFramesPerSecond = 2;
    netSettings().connectFrameBurst = 3;
    for (int i = 0; i < 10; ++i) {
        connectFrame(1, a);
        QEL_TimeReq::runDue();
    }
    EXPECT_EQ(diag_.count("Found Dupe User and Deleting it\n"), 2);  // three openings, two replacements
    EXPECT_EQ(diag_.count("Connect frames from 127.0.0.2 come too fast; connect frame dropped\n"), 1);
    // Another address has its own allowance.
    connectFrame(2, b);
    QEL_TimeReq::runDue();
    EXPECT_NE(client(b), nullptr);
    // Half a second later one more goes through. It runs after the requests that fell due
    // meanwhile (in the pass after them), which may have ended the session it would replace:
    // either way it opens a session of its own.
    clock_.advance(500);
    connectFrame(1, a);
    for (int pass = 0; pass < 5 && (pass == 0 || InboundQueue::get().pending()); ++pass) QEL_TimeReq::runDue();
    EXPECT_EQ(diag_.count("Connect frames from 127.0.0.2 come too fast; connect frame dropped\n"), 1);
    EXPECT_NE(client(a), nullptr) << diag_.out();
}

TEST_F(SessionRulesTest, OneClientsWorkIsBoundedPerPassAndWaitsInOrder) {
    auto a = session(1, "127.0.0.2");
    auto b = session(2, "127.0.0.3");
    ASSERT_TRUE(a && b);
    a->inbox().clear();
    b->inbox().clear();
    netSettings().passMessagesPerClient = 10;
    std::vector<unsigned char> asks;
    for (int k = 0; k < 25; ++k) {
        asks.push_back(ClientMsgType::REQUEST_CLASS_DEFAULTS);
        pushTestInt(asks, 1);
    }
    frame(1, "127.0.0.2", asks);
    frame(1, "127.0.0.2", {ClientMsgType::CLIENT_VERSION, 0, 0, 0, 0});
    frame(2, "127.0.0.3", {ClientMsgType::PING});
    // What has arrived once `want` messages of the type are in (or a generous time passed).
    auto countOf = [](ScriptedClient& c, int type, int want) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (c.countInInbox(type) < want && std::chrono::steady_clock::now() < until) {
            c.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        c.pump();
        return c.countInInbox(type);
    };
    const int expected[] = {10, 20, 25};
    for (int pass = 0; pass < 3; ++pass) {
        QEL_TimeReq::runDue();
        EXPECT_EQ(countOf(*a, MsgType::CLASS_DEFAULTS, expected[pass]), expected[pass]) << "pass " << pass;
        // The other client is answered in the first pass; the second frame of the busy one
        // waits behind its first.
        EXPECT_EQ(countOf(*b, MsgType::PONG, 1), 1) << "pass " << pass;
        EXPECT_EQ(countOf(*a, MsgType::VERSION_CHECK, pass == 2 ? 1 : 0), pass == 2 ? 1 : 0)
            << "pass " << pass;
    }
}

TEST_F(SessionRulesTest, BytesQueuedForOneClientAreBoundedPerPass) {
    auto a = session(1, "127.0.0.2");
    ASSERT_TRUE(a);
    a->inbox().clear();
    netSettings().passBytesPerClient = 200;  // a few class-defaults replies
    std::vector<unsigned char> asks;
    for (int k = 0; k < 10; ++k) {
        asks.push_back(ClientMsgType::REQUEST_CLASS_DEFAULTS);
        pushTestInt(asks, 1);
    }
    frame(1, "127.0.0.2", asks);
    auto arrived = [&](int want) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (a->countInInbox(MsgType::CLASS_DEFAULTS) < want && std::chrono::steady_clock::now() < until)
            a->pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        a->pump();
        return a->countInInbox(MsgType::CLASS_DEFAULTS);
    };
    QEL_TimeReq::runDue();
    const int first = arrived(1);
    EXPECT_GE(first, 1);
    EXPECT_LT(first, 10);
    int passes = 1;
    for (; passes < 20 && InboundQueue::get().pending(); ++passes) QEL_TimeReq::runDue();
    EXPECT_GT(passes, 2);
    EXPECT_EQ(arrived(10), 10);
}

TEST_F(SessionRulesTest, ImplodedPingBombGetsOnePong) {
    auto a = session(1, "127.0.0.2");
    ASSERT_TRUE(a);
    a->inbox().clear();
    // 2,047 PINGs imploded into a few bytes.
    std::vector<unsigned char> pings(2047, ClientMsgType::PING);
    PacketCompressor packer;
    uint32_t crc = 0;
    int packed = 0, length = static_cast<int>(pings.size());
    const unsigned char* body = packer.compress(pings.data(), crc, packed, length);
    ASSERT_LT(packed, 100);
    std::vector<unsigned char> f(20, 0);
    f[FrameHeader::COMPRESSED] = 1;
    for (int i = 0; i < 4; ++i) {
        f[FrameHeader::PACKED_SIZE + i] =
            static_cast<unsigned char>(static_cast<uint32_t>(packed) >> (8 * i));
        f[FrameHeader::RAW_SIZE + i] = static_cast<unsigned char>(static_cast<uint32_t>(length) >> (8 * i));
    }
    f.insert(f.end(), body, body + packed);
    for (int k = 0; k < 20; ++k)
        sockets().onMessage(1, idOf("127.0.0.2"), "127.0.0.2", f.data(), static_cast<int>(f.size()));
    // 256 messages a pass: the bomb takes many passes, and still gives one PONG a frame.
    int passes = 0;
    for (; passes < 1000 && InboundQueue::get().pending(); ++passes) QEL_TimeReq::runDue();
    EXPECT_GT(passes, 100);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (a->countInInbox(MsgType::PONG) < 20 && std::chrono::steady_clock::now() < until) a->pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    a->pump();
    EXPECT_EQ(a->countInInbox(MsgType::PONG), 20);
}

TEST_F(SessionRulesTest, ReceivedFramesDoNotWaitForALongPass) {
    auto a = session(1, "127.0.0.2");
    ASSERT_TRUE(a);
    std::atomic<bool> holding{false};
    // A pass that runs long holds the time-request queue lock all the while.
    std::thread pass([&] {
        std::lock_guard<CriticalSection> lock(QEL_TimeReq::queueLock());
        holding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    });
    while (!holding) std::this_thread::yield();
    auto t0 = std::chrono::steady_clock::now();
    frame(1, "127.0.0.2", {ClientMsgType::PING});
    connectFrame(2, "127.0.0.3");
    auto took = std::chrono::steady_clock::now() - t0;
    pass.join();
    EXPECT_LT(took, std::chrono::milliseconds(1000));
    QEL_TimeReq::runDue();
    EXPECT_NE(client("127.0.0.3"), nullptr);
}

TEST_F(SessionRulesTest, ThreadedNewSessionIsVisibleOnlyWithItsLine) {
    const std::string a = "127.0.0.2";
    netSettings().connectFrameBurst = 1000;
    GameServer& live = server();
    sockets();
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    // Looks as the read thread does: under the table's mutex.
    std::thread reader([&] {
        while (!stop) {
            std::lock_guard<CriticalSection> guard(live.clientTableMutex);
            if (ServedClient* c = live.lookupClient(static_cast<int>(idOf(a))))
                if (c->lineNumber.load() == 0) ++wrong;
        }
    });
    for (int i = 1; i <= 200; ++i) {
        connectFrame(i, a);
        QEL_TimeReq::runDue();
    }
    stop = true;
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
