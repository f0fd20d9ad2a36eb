// The heartbeat on a fake clock: beats, missed-beat counting, the dead limit and the reply time.
#include <gtest/gtest.h>

#include "platform/clock/FakeClock.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/TimeReq.h"
#include "server/net/ServedClient.h"
#include "server/net/hbServer.h"
#include "tests/support/CapturingSender.h"
#include "tests/support/DiagCapture.h"

namespace {

class HeartbeatTest : public ::testing::Test {
protected:
    HeartbeatTest() : client_(42) {
        QEL_TimeReq::resetForTests();
        buffer_.setSender(&sender_);
        beat_.start(&buffer_, 42, &client_);
    }
    ~HeartbeatTest() override { QEL_TimeReq::resetForTests(); }

    // One beat period; answers the beat just sent when asked to. Returns beats sent so far.
    int tick(bool answer) {
        clock_.advance(1000);
        QEL_TimeReq::runDue();
        if (answer) {
            clock_.advance(30);
            beat_.setAnswered(1);
            beat_.recordReply();
        }
        return sender_.frameCount();
    }

    FakeClock clock_;
    DiagCapture diag_;
    CapturingSender sender_;
    MsgBuffer buffer_;
    ServedClient client_;
    hbServer beat_;
};

TEST_F(HeartbeatTest, UnansweredBeatsKillAfterSixty) {
    EXPECT_EQ(sender_.frameCount(), 0);  // the first beat comes one period after the start
    tick(false);
    EXPECT_EQ(beat_.getMissedBeats(), 0);  // no reply was owed before the first beat
    ASSERT_EQ(sender_.frameCount(), 1);
    EXPECT_EQ(sender_.decoded(0).payload, (std::vector<unsigned char>{MsgType::HEARTBEAT}));
    for (int i = 0; i < 60; ++i) tick(false);
    EXPECT_EQ(beat_.getMissedBeats(), 60);
    EXPECT_EQ(client_.dead.load(), 0);
    EXPECT_EQ(sender_.frameCount(), 61);
    tick(false);
    EXPECT_EQ(client_.dead.load(), 1);
    EXPECT_EQ(diag_.count("Client[42] is reachable but Dead\n"), 1);
    EXPECT_EQ(sender_.frameCount(), 61);  // no beat once dead, and no further schedule
    EXPECT_FALSE(beat_.isScheduled());
}

TEST_F(HeartbeatTest, AnsweringEverySecondBeatNeverReachesTheLimit) {
    for (int i = 0; i < 200; ++i) tick(i % 2 == 0);
    EXPECT_EQ(client_.dead.load(), 0);
    EXPECT_LE(beat_.getMissedBeats(), 1);
}

TEST_F(HeartbeatTest, AnsweredBeatsGiveAPingTime) {
    for (int i = 0; i < 5; ++i) {
        tick(true);
        EXPECT_EQ(beat_.pingTime(), 30);
        EXPECT_EQ(beat_.getEverAnswered(), 1);
    }
    tick(false);  // the beat after an answer finds the reply: nothing missed
    EXPECT_EQ(beat_.getMissedBeats(), 0);
}

TEST_F(HeartbeatTest, DeadClientGetsNoFurtherBeat) {
    tick(true);
    client_.dead = 1;  // LOGOUT
    tick(false);
    tick(false);
    EXPECT_EQ(sender_.frameCount(), 1);
    EXPECT_FALSE(beat_.isScheduled());
}

}  // namespace
