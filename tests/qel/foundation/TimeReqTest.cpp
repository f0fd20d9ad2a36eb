/*
 * Checks the queue that QEL_TimeReq objects share: schedule() places a request by its due time,
 * and runDue() makes one pass that calls back those already due, the earliest first and ties in
 * scheduling order. Queue and wake event are static, so each test starts and ends with a reset.
 * The fixture tests move a FakeClock by hand, while the threaded ones use real time and mostly run
 * the passes on a thread of their own.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock/FakeClock.h"
#include "qel/foundation/TimeReq.h"

namespace {

// Records which requests fired, by value; an optional action runs inside the callback.
struct Recorder : QEL_Callback {
    std::vector<int> fired;
    std::function<void(int)> action;
    void callback(int code) override {
        // Recorded before the action, so whatever the action sets off appears later in the list.
        fired.push_back(code);
        if (action) action(code);
    }
};

class TimeReqTest : public ::testing::Test {
protected:
    void SetUp() override { QEL_TimeReq::resetForTests(); }
    void TearDown() override { QEL_TimeReq::resetForTests(); }
    // Time starts at 1000, so a delay of 50 means the same moment as at(1050).
    FakeClock clock{1000};
    Recorder rec;
};

TEST_F(TimeReqTest, TiesFireInSchedulingOrderAndEarlierFirst) {
    QEL_TimeReq a, b, c, d;
    a.schedule(QEL_Time::delay(50), &rec, 1);
    b.schedule(QEL_Time::delay(50), &rec, 2);
    c.schedule(QEL_Time::delay(20), &rec, 3);  // later scheduled, due earlier
    d.schedule(QEL_Time::at(1050), &rec, 4);   // absolute, ties with a and b
    QEL_Time next;
    ASSERT_TRUE(QEL_TimeReq::nextDue(next));
    // The answer is an absolute time even for a request given as a delay: 1000 + 20.
    EXPECT_EQ(next.millis, 1020u);
    EXPECT_EQ(next.absolute, 1);

    // At 1049 just the third request is due; at 1050 the other three come due together.
    clock.advance(49);
    EXPECT_EQ(QEL_TimeReq::runDue(), 1);
    clock.advance(1);
    EXPECT_EQ(QEL_TimeReq::runDue(), 3);
    EXPECT_EQ(rec.fired, (std::vector<int>{3, 1, 2, 4}));
    EXPECT_FALSE(a.isQueued());
}

TEST_F(TimeReqTest, RescheduleMovesAndCancelRemoves) {
    QEL_TimeReq a, b;
    a.schedule(QEL_Time::delay(10), &rec, 1);
    b.schedule(QEL_Time::delay(20), &rec, 2);
    // Scheduling a queued request again moves it instead of adding a second entry, so the count
    // stays at 2.
    a.schedule(QEL_Time::delay(30), &rec, 11);  // moves behind b with its new value
    EXPECT_EQ(QEL_TimeReq::pendingCount(), 2);
    {
        QEL_TimeReq gone;
        gone.schedule(QEL_Time::delay(0), &rec, 99);
    }  // destroying a queued request takes it out
    b.cancel();
    b.cancel();  // harmless when idle
    // At 1025 the cancelled b would have been due since 1020, and a now waits until 1030.
    clock.advance(25);
    EXPECT_EQ(QEL_TimeReq::runDue(), 0);
    clock.advance(5);
    EXPECT_EQ(QEL_TimeReq::runDue(), 1);
    EXPECT_EQ(rec.fired, (std::vector<int>{11}));
}

TEST_F(TimeReqTest, EmptyQueueAndNullCallback) {
    // An empty queue must leave the caller's value alone, so it starts with a number that can be
    // recognised.
    QEL_Time out = QEL_Time::at(77);
    EXPECT_FALSE(QEL_TimeReq::nextDue(out));
    EXPECT_EQ(out.millis, 77u);
    AutoResetEvent wake;
    QEL_TimeReq::setWakeEvent(&wake);
    // Set by hand, so that the reset done by runDue() shows even though the queue is empty.
    wake.set();
    EXPECT_EQ(QEL_TimeReq::runDue(), 0);
    EXPECT_FALSE(wake.wait(0)) << "a pass resets the wake event";
    // With nothing queued, the answer is the cap that was passed in.
    EXPECT_EQ(QEL_TimeReq::msUntilNextDue(10), 10u);

    QEL_TimeReq silent;
    silent.schedule(QEL_Time::delay(-5), nullptr, 0);  // negative delay: due at once
    EXPECT_TRUE(wake.wait(0)) << "scheduling signals the wake event";
    // The request is five milliseconds overdue, but the wait is 0 and does not wrap to a huge
    // unsigned number.
    EXPECT_EQ(QEL_TimeReq::msUntilNextDue(10), 0u);
    EXPECT_EQ(QEL_TimeReq::runDue(), 1);
    EXPECT_FALSE(silent.isQueued());
}

// An owner that deletes itself (its request with it) from its own callback.
struct SelfDeleting : QEL_Callback {
    QEL_TimeReq req;
    std::vector<int>* log;
    explicit SelfDeleting(std::vector<int>* l) : log(l) {}
    void callback(int code) override {
        log->push_back(code);
        // This destroys the request that is just firing, so the pass may not touch it after the
        // call. The log is written first because its pointer is a member.
        delete this;
    }
};

TEST_F(TimeReqTest, CallbackMayDeleteItsOwnerOrCancelTheNextRequest) {
    std::vector<int> log;
    auto* owner = new SelfDeleting(&log);
    owner->req.schedule(QEL_Time::delay(0), owner, 1);
    QEL_TimeReq next, after, later;
    struct Canceller : QEL_Callback {
        QEL_TimeReq* victim;
        std::vector<int>* log;
        void callback(int code) override {
            log->push_back(code);
            victim->cancel();
        }
    } canceller;
    canceller.victim = &next;
    canceller.log = &log;
    QEL_TimeReq first;
    first.schedule(QEL_Time::delay(0), &canceller, 2);
    next.schedule(QEL_Time::delay(0), &rec, 3);  // the cursor when 'first' fires
    after.schedule(QEL_Time::delay(0), &rec, 4);
    later.schedule(QEL_Time::delay(1), &rec, 5);
    // The owner, first and after run. The cancelled next is skipped without ending the pass, and
    // later is due one millisecond ahead of a clock that stands still.
    EXPECT_EQ(QEL_TimeReq::runDue(), 3);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    EXPECT_EQ(rec.fired, (std::vector<int>{4}));
    EXPECT_TRUE(later.isQueued());
}

TEST_F(TimeReqTest, RequestQueuedBehindTheCursorRunsInTheSamePass) {
    QEL_TimeReq a, b, behind, ahead, repeat;
    int repeats = 0;
    // The pass fixes its next request before each callback. When a fires, b is next, so ahead,
    // queued in front of b, is missed, while behind lands after repeat and is still reached. The
    // first rerun of repeat is queued after behind and runs too.
    rec.action = [&](int code) {
        if (code == 1) {
            behind.schedule(QEL_Time::delay(0), &rec, 10);  // after b (ties keep order)
            ahead.schedule(QEL_Time::delay(-1), &rec, 20);  // in front of b: next pass
        }
        if (code == 30 && ++repeats < 3) repeat.schedule(QEL_Time::delay(0), &rec, 30);
    };
    a.schedule(QEL_Time::delay(0), &rec, 1);
    b.schedule(QEL_Time::delay(0), &rec, 2);
    repeat.schedule(QEL_Time::delay(0), &rec, 30);
    // The second repeat was the tail: nothing is behind it, so its third run waits.
    EXPECT_EQ(QEL_TimeReq::runDue(), 5);
    EXPECT_EQ(rec.fired, (std::vector<int>{1, 2, 30, 10, 30}));
    EXPECT_TRUE(ahead.isQueued());
    // The second pass runs ahead and then the third run of repeat, after which the count stops it
    // from being queued again.
    EXPECT_EQ(QEL_TimeReq::runDue(), 2);
    EXPECT_EQ(rec.fired.back(), 30);
}

TEST_F(TimeReqTest, OrderHoldsAcrossTheTickWrap) {
    clock.set(0xFFFFFFFFu - 255);  // 256 ms before the wrap
    QEL_TimeReq a, b, c;
    a.schedule(QEL_Time::delay(512), &rec, 1);  // due at 256 after the wrap
    clock.advance(100);
    b.schedule(QEL_Time::delay(512), &rec, 2);
    // Due at 0xFFFFFFC8, while a is due at 256. Compared as plain numbers a would come first, so
    // the order has to rest on the wrapped difference.
    c.schedule(QEL_Time::delay(100), &rec, 3);  // before the wrap
    QEL_Time next;
    ASSERT_TRUE(QEL_TimeReq::nextDue(next));
    EXPECT_EQ(next.millis, 0xFFFFFFFFu - 55);
    // Now 300 ms after the start and 44 past the wrap, so c fires and a still needs 512 - 300 =
    // 212.
    clock.advance(200);  // past the wrap
    EXPECT_EQ(QEL_TimeReq::runDue(), 1);
    EXPECT_EQ(QEL_TimeReq::msUntilNextDue(1000), 512u - 300u);
    clock.advance(212);
    EXPECT_EQ(QEL_TimeReq::runDue(), 1);
    clock.advance(100);
    EXPECT_EQ(QEL_TimeReq::runDue(), 1);
    EXPECT_EQ(rec.fired, (std::vector<int>{3, 1, 2}));
}

TEST_F(TimeReqTest, NestedPassInsideACallbackDoesNothing) {
    QEL_TimeReq a, b;
    // Starts at -1 to tell a nested pass that returned 0 from one that did not happen.
    int nested = -1;
    rec.action = [&](int code) {
        if (code == 1) nested = QEL_TimeReq::runDue();
    };
    a.schedule(QEL_Time::delay(0), &rec, 1);
    b.schedule(QEL_Time::delay(0), &rec, 2);
    EXPECT_EQ(QEL_TimeReq::runDue(), 2);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(rec.fired, (std::vector<int>{1, 2}));
}

// Real clock: a waiter with a 10 ms cap is woken by a schedule from another thread.
TEST(TimeReqThreaded, ScheduleFromAnotherThreadWakesTheWaiter) {
    QEL_TimeReq::resetForTests();
    AutoResetEvent wake;
    QEL_TimeReq::setWakeEvent(&wake);
    struct Count : QEL_Callback {
        // Atomic because the callback runs on the world thread while the test reads the number.
        std::atomic<int> n{0};
        void callback(int) override { n++; }
    } counter;
    QEL_TimeReq req;
    std::atomic<bool> stop{false};
    std::atomic<int> wakes{0};
    std::thread world([&] {
        while (!stop) {
            // wait() returns true when the event was signalled and false when the time ran out, so
            // wakes counts real signals.
            if (wake.wait(QEL_TimeReq::msUntilNextDue(10))) wakes++;
            QEL_TimeReq::runDue();
        }
    });
    for (int i = 0; i < 20; ++i) {
        uint32_t before = tickCount();
        // Taken before scheduling, since the callback may already have run by the time schedule()
        // returns.
        int target = counter.n + 1;
        req.schedule(QEL_Time::delay(0), &counter, i);
        while (counter.n < target && tickDiff(tickCount(), before) < 2000) sleepMs(0);
        ASSERT_EQ(counter.n, target);
    }
    stop = true;
    world.join();
    EXPECT_GT(wakes, 0);
    QEL_TimeReq::resetForTests();
}

TEST(TimeReqThreaded, WakeArrivesWellBeforeTheCap) {
    QEL_TimeReq::resetForTests();
    AutoResetEvent wake;
    QEL_TimeReq::setWakeEvent(&wake);
    std::atomic<uint32_t> wokeAfter{0};
    std::atomic<bool> waiting{false};
    std::thread waiter([&] {
        waiting = true;
        uint32_t t0 = tickCount();
        // A long cap shows the wake is the event, not the timeout.
        bool signalled = wake.wait(5000);
        // The added 1 keeps a wake after 0 ms apart from 0, which stands for a timeout.
        wokeAfter = signalled ? static_cast<uint32_t>(tickDiff(tickCount(), t0)) + 1 : 0;
    });
    while (!waiting) sleepMs(0);
    // Gives the thread time to get from setting its flag into the wait.
    sleepMs(5);
    QEL_TimeReq req;
    req.schedule(QEL_Time::delay(0), nullptr, 0);
    waiter.join();
    EXPECT_GT(wokeAfter.load(), 0u);
    EXPECT_LT(wokeAfter.load(), 1000u);
    QEL_TimeReq::resetForTests();
}

// Once unregistered, an event may be destroyed at once, while other threads keep scheduling.
TEST(TimeReqThreaded, UnregisteredWakeEventMayBeDestroyedAtOnce) {
    QEL_TimeReq::resetForTests();
    std::atomic<bool> stop{false};
    std::thread net([&] {
        QEL_TimeReq req;
        while (!stop) req.schedule(QEL_Time::delay(1000), nullptr, 0);
    });
    for (int i = 0; i < 300; ++i) {
        auto event = std::make_unique<AutoResetEvent>();
        QEL_TimeReq::setWakeEvent(event.get());
        // Offers the other thread a chance to signal this event before it is withdrawn.
        std::this_thread::yield();
        // The event dies at the end of this round, so the call may not return while another thread
        // could still signal it.
        QEL_TimeReq::setWakeEvent(nullptr);
    }
    stop = true;
    net.join();
    QEL_TimeReq::resetForTests();
}

TEST(TimeReqThreaded, ManyThreadsScheduleAndCancelDuringPasses) {
    QEL_TimeReq::resetForTests();
    struct Count : QEL_Callback {
        std::atomic<int> n{0};
        void callback(int) override { n++; }
    } counter;
    constexpr int THREADS = 4, EACH = 200;
    // Sized once and not grown, so the requests keep their addresses while they are queued.
    std::vector<QEL_TimeReq> reqs(THREADS * EACH);
    std::atomic<bool> stop{false};
    std::thread world([&] {
        while (!stop) QEL_TimeReq::runDue();
    });
    std::vector<std::thread> net;
    for (int t = 0; t < THREADS; ++t) {
        net.emplace_back([&, t] {
            for (int i = 0; i < EACH; ++i) {
                // Each thread works on its own 200 requests: thread 2 with i = 5 uses number 405.
                QEL_TimeReq& r = reqs[t * EACH + i];
                // The delays run through -1, 0 and 1 ms, so some requests are due at once and
                // others wait for a later pass.
                r.schedule(QEL_Time::delay(i % 3 - 1), &counter, i);
                if (i % 5 == 0) r.cancel();
            }
        });
    }
    for (auto& th : net) th.join();
    // Stopped after the scheduling threads have finished, so passes run alongside all their work.
    stop = true;
    world.join();
    sleepMs(3);  // the 1 ms delays are due now
    QEL_TimeReq::runDue();
    int stillQueued = 0;
    for (auto& r : reqs) stillQueued += r.isQueued();
    EXPECT_EQ(stillQueued, 0);
    // A cancelled request may have fired before its cancel, so the count is a range: 40 of each
    // 200 are cancelled, which leaves 640 to 800.
    EXPECT_LE(counter.n.load(), THREADS * EACH);
    EXPECT_GE(counter.n.load(), THREADS * EACH * 4 / 5);  // every one not cancelled
    QEL_TimeReq::resetForTests();
}

}  // namespace
