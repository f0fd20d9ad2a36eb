// The whole network side running: read thread, world thread and pump, with scripted clients
// over loopback. The sessions' opening, the liveness messages and the rules that keep one
// client from holding up the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/Skill.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/NetSettings.h"
#include "server/net/ServedClient.h"
#include "server/net/SocketServer.h"
#include "server/world/GameServer.h"
#include "tests/server/net/LiveServerFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GameDataFiles.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

TEST(LiveServerThreaded, SessionOpensBeatsAnswersAndLogsOut) {
    DiagCapture diag;
    LiveServer live;
    ASSERT_TRUE(live.started());
    auto t0 = Clock::now();
    auto c = live.connect("127.0.0.2");
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->acceptConnectBack(3000)) << c->lastError();
    EXPECT_LT(msSince(t0), 1000);  // the second connect step, 250-500 ms after the frame
    ScriptedMsg m;
    ASSERT_TRUE(c->next(m, 2000));
    EXPECT_EQ(m.type, MsgType::SERVER_TEXT);
    EXPECT_EQ(readTestInt(m.bytes, 1), 0);
    ASSERT_TRUE(c->next(m, 2000));
    EXPECT_EQ(m.type, MsgType::SERVER_TEXT);
    EXPECT_EQ(readTestInt(m.bytes, 1), 1);
    ASSERT_TRUE(c->next(m, 2000));
    EXPECT_EQ(m.type, MsgType::SERVER_INFO);
    t0 = Clock::now();
    ASSERT_TRUE(c->waitFor(MsgType::HEARTBEAT, m, 2000));
    ASSERT_TRUE(c->waitFor(MsgType::HEARTBEAT, m, 2000));
    EXPECT_GT(msSince(t0), 500);  // about a second apart

    EXPECT_GE(pingRoundTripMs(*c), 0);

    std::vector<unsigned char> version = {ClientMsgType::CLIENT_VERSION};
    pushTestInt(version, 124);
    ASSERT_TRUE(c->sendFrame(version));
    ASSERT_TRUE(c->waitFor(MsgType::VERSION_CHECK, m, 2000));
    EXPECT_EQ(readTestInt(m.bytes, 1), 0);

    ASSERT_TRUE(c->sendType(ClientMsgType::LOGOUT));
    t0 = Clock::now();
    EXPECT_TRUE(LiveServer::waitUntil([&] { return !live.hasClient("127.0.0.2"); }, 2000));
    EXPECT_LT(msSince(t0), 1000);  // swept within one sweep period, with room for a busy machine
    EXPECT_TRUE(c->lineClosedByServer(2000));
    EXPECT_TRUE(c->connectBackClosed(2000));
    EXPECT_EQ(live.server().playerCount.load(), 0);
}

std::string skillRecord(int number) {
    return skillRecordText(number, "Skill number " + std::to_string(number), 1);
}

std::vector<unsigned char> characterTable(int rows) {
    return characterTableFile(rows);
}

// The game data of the base folder over the wire: batches of records leave imploded, and the
// client gets every record whole.
TEST(LiveServerThreaded, GameDataAndClassDefaultsFromTheBaseFolder) {
    CSkill::clearLists();
    LiveServer live([](WorldFixture& w) {
        std::string text;
        for (int i = 1; i <= 60; ++i) text += skillRecord(i);
        w.writeFile("table/skills.txt", text);
        std::vector<unsigned char> table = characterTable(10);
        w.writeFile("table/table_1.dat", table.data(), table.size());
    });
    ASSERT_TRUE(live.started());
    auto c = live.session("127.0.0.2");
    ASSERT_TRUE(c);
    std::vector<unsigned char> request = {ClientMsgType::REQUEST_GAME_DATA};
    pushTestInt(request, 0);
    ASSERT_TRUE(c->sendFrame(request));
    ScriptedMsg m;
    ASSERT_TRUE(c->waitFor(MsgType::LOADING_GAME_DATA, m, 3000));
    const int n = readTestInt(m.bytes, 1);
    EXPECT_EQ(n, 60);
    for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(c->waitFor(MsgType::SKILL_RECORD, m, 3000)) << i << c->lastError();
        EXPECT_EQ(readTestInt(m.bytes, 1 + 4 + static_cast<size_t>(readTestInt(m.bytes, 1))),
                  i + 1);  // number
    }
    EXPECT_FALSE(c->waitFor(MsgType::SKILL_RECORD, m, 100));
    EXPECT_GT(c->implodedFramesReceived(), 0);

    request = {ClientMsgType::REQUEST_CLASS_DEFAULTS};
    pushTestInt(request, 2);
    ASSERT_TRUE(c->sendFrame(request));
    ASSERT_TRUE(c->waitFor(MsgType::CLASS_DEFAULTS, m, 3000));
    std::vector<int> values;
    for (int i = 0; i < readTestInt(m.bytes, 1); ++i) values.push_back(readTestInt(m.bytes, 5 + 4 * i));
    EXPECT_EQ(values, (std::vector<int>{2000, 2001, 2002, 2004, 2003, 2005, 2006, 2007, 2008}));
    CSkill::clearLists();
}

TEST(LiveServerThreaded, StalledSenderDelaysNobody) {
    LiveServer live;
    ASSERT_TRUE(live.started());
    auto staller = live.session("127.0.0.2");
    auto other = live.session("127.0.0.3");
    ASSERT_TRUE(staller && other);
    unsigned char partial[6] = {0, 0, 1, 0, 0xFC, 0xFD};  // a length of 256, then two bytes of it
    ASSERT_TRUE(staller->sendRaw(partial, sizeof partial));
    std::vector<double> rtt;
    for (int i = 0; i < 10; ++i) rtt.push_back(pingRoundTripMs(*other));
    std::sort(rtt.begin(), rtt.end());
    EXPECT_GE(rtt.front(), 0);
    // A stalled line that blocked the read thread would cost seconds; the median leaves room for
    // a sanitizer build on a busy machine.
    EXPECT_LT(rtt[5], 250);
    EXPECT_LT(rtt.back(), 1000);
}

TEST(LiveServerThreaded, ClientThatStopsReadingDoesNotStallTheWorld) {
    DiagCapture diag;
    LiveServer live([](WorldFixture&) { netSettings().outgoingQueueBytes = 16 * 1024; });
    ASSERT_TRUE(live.started());
    ScriptedClient::Options o = live.clientOptions("127.0.0.2");
    o.receiveBuffer = 2048;
    ScriptedClient deaf(o);
    ASSERT_TRUE(deaf.open());
    ASSERT_TRUE(deaf.acceptConnectBack(3000));
    auto other = live.session("127.0.0.3");
    ASSERT_TRUE(other);
    // Each frame asks for 100 replies (class defaults, 40 bytes each); the deaf client reads
    // none of the 1,000.
    std::vector<unsigned char> asks;
    for (int k = 0; k < 100; ++k) {
        asks.push_back(ClientMsgType::REQUEST_CLASS_DEFAULTS);
        pushTestInt(asks, 1);
    }
    std::vector<double> rtt;
    for (int i = 0; i < 10 && live.hasClient("127.0.0.2"); ++i) {
        deaf.sendFrame(asks);
        rtt.push_back(pingRoundTripMs(*other));
    }
    EXPECT_TRUE(LiveServer::waitUntil([&] { return !live.hasClient("127.0.0.2"); }, 3000));
    EXPECT_TRUE(diag.contains("dropped: the client does not read its packets\n"));
    ASSERT_FALSE(rtt.empty());
    std::sort(rtt.begin(), rtt.end());
    EXPECT_GE(rtt.front(), 0);
    EXPECT_LT(rtt[rtt.size() / 2], 250);  // a world thread waiting on the deaf socket costs seconds
    EXPECT_TRUE(live.hasClient("127.0.0.3"));
    EXPECT_GE(pingRoundTripMs(*other), 0);
}

TEST(LiveServerThreaded, SecondConnectFrameFromTheSameAddressReplacesTheSession) {
    DiagCapture diag;
    LiveServer live;
    ASSERT_TRUE(live.started());
    auto first = live.session("127.0.0.2");
    ASSERT_TRUE(first);
    auto second = live.session("127.0.0.2");  // the first closed its listener after the connect-back
    ASSERT_TRUE(second);
    EXPECT_EQ(diag.count("Found Dupe User and Deleting it\n"), 1);
    EXPECT_TRUE(first->connectBackClosed(2000));
    EXPECT_TRUE(first->lineClosedByServer(2000));
    EXPECT_EQ(live.server().playerCount.load(), 1);
    EXPECT_EQ(ServedClient::liveCount(), 1);
    EXPECT_GE(pingRoundTripMs(*second), 0);
    // The old line speaks for nobody now.
    first->sendType(ClientMsgType::PING);
}

// No frame can reach a session whose line is closed: it ends then, not when it has been silent
// long enough for the idle rule.
TEST(LiveServerThreaded, ASessionWhoseLineClosesEndsAtOnce) {
    LiveServer live;
    ASSERT_TRUE(live.started());
    auto c = live.session("127.0.0.2");
    ASSERT_TRUE(c);
    c->closeLine();  // the connect-back stays open and is read
    EXPECT_TRUE(LiveServer::waitUntil([&] { return !live.hasClient("127.0.0.2"); }, 3000));
    EXPECT_TRUE(c->connectBackClosed(2000));
}

TEST(LiveServerThreaded, ARefusedClientThatKeepsTalkingGetsNothingAndIsClosed) {
    DiagCapture diag;
    LiveServer live([](WorldFixture& world) { world.settings.playerLimit = 1; });
    ASSERT_TRUE(live.started());
    auto first = live.session("127.0.0.2");
    ASSERT_TRUE(first);
    auto refused = live.connect("127.0.0.3");
    ASSERT_TRUE(refused && refused->acceptConnectBack(3000));
    ScriptedMsg m;
    ASSERT_TRUE(refused->next(m, 3000));
    EXPECT_EQ(m.type, MsgType::DISCONNECT);
    std::vector<unsigned char> talk = {ClientMsgType::CLIENT_VERSION};
    pushTestInt(talk, 124);
    talk.push_back(ClientMsgType::PING);
    ASSERT_TRUE(refused->sendFrame(talk));
    EXPECT_TRUE(refused->lineClosedByServer(3000));
    EXPECT_TRUE(refused->connectBackClosed(3000));
    EXPECT_EQ(refused->countInInbox(MsgType::VERSION_CHECK), 0);
    EXPECT_EQ(refused->countInInbox(MsgType::PONG), 0);
    EXPECT_FALSE(live.hasClient("127.0.0.3"));
    EXPECT_GE(pingRoundTripMs(*first), 0);
}

}  // namespace
