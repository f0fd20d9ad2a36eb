// The socket server's session rules on a fake clock, with the time-request queue turned by the
// test: connect-back steps, the player limit, the idle rule, the dead sweep, replacing a session
// and the checks on what arrives. Frames are handed to onMessage as the read thread would; the
// connect-back goes to scripted clients over loopback.
#include <gtest/gtest.h>

#include <thread>

#include "platform/clock/FakeClock.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/TimeReq.h"
#include "server/net/ClientMsg.h"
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

TEST_F(SessionRulesTest, OverThePlayerLimitGetsDisconnectServerFull) {
    server().playerLimit = 1;
    auto first = session(1, "127.0.0.2");
    auto second = session(2, "127.0.0.3");
    ScriptedMsg m;
    ASSERT_TRUE(second->next(m, 500));
    std::vector<unsigned char> expected = {179};
    pushTestInt(expected, 1);
    EXPECT_EQ(m.bytes, expected);
    EXPECT_EQ(diag_.count("Hit Max Players\n"), 1);
    EXPECT_FALSE(second->next(m, 50));               // no server texts for the refused client
    EXPECT_EQ(client("127.0.0.3")->dead.load(), 0);  // its LOGOUT will do that
    EXPECT_TRUE(first->waitFor(MsgType::SERVER_INFO, m, 500));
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

TEST_F(SessionRulesTest, ThreeDeadClientsGoInThreeSweeps) {
    for (int i = 0; i < 3; ++i) connectFrame(i + 1, testClientAddress(i));
    QEL_TimeReq::runDue();
    ASSERT_EQ(server().clientCount(), 3);
    for (int i = 0; i < 3; ++i) client(testClientAddress(i))->dead = 1;
    // Sweeps fall every 500 ms from the start of the periodic work.
    for (int left = 2; left >= 0; --left) {
        advance(500);
        EXPECT_EQ(server().clientCount(), left);
        EXPECT_EQ(ServedClient::liveCount(), left);
    }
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

    // Connect frames of one address wait a few at a time.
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
