/*
 * Checks the tick count and its replacement by a fake clock, the event and lock wrappers, and the
 * capture of diagnostic text.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/clock/FakeClock.h"
#include "platform/sync/Sync.h"
#include "tests/support/DiagCapture.h"

TEST(Clock, FakeClockReplacesAndRestoresTheTickCount) {
    {
        // The clock starts 256 ticks before the wrap; 0x200 more lands on 0x100, a smaller number
        // that tickDiff() must still report as later.
        FakeClock clock(0xFFFFFF00u);
        EXPECT_EQ(tickCount(), 0xFFFFFF00u);
        clock.advance(0x200);
        EXPECT_EQ(tickCount(), 0x100u);
        EXPECT_GT(tickDiff(tickCount(), 0xFFFFFF00u), 0) << "later across the wrap";
    }
    uint32_t a = tickCount();
    sleepMs(5);
    // One tick less than the sleep, for the rounding of the tick count.
    EXPECT_GE(tickDiff(tickCount(), a), 4);
}

TEST(SyncThreaded, AutoResetEventReleasesOneWaitAndResets) {
    AutoResetEvent ev;
    EXPECT_FALSE(ev.wait(1));
    std::thread t([&] { ev.set(); });
    EXPECT_TRUE(ev.wait(5000));
    t.join();
    EXPECT_FALSE(ev.wait(1)) << "the event reset itself";
}

TEST(Sync, CriticalSectionIsRecursive) {
    CriticalSection cs;
    std::lock_guard<CriticalSection> a(cs);
    // The guard already holds the lock, so this second hold needs its own unlock.
    EXPECT_TRUE(cs.tryLock());
    cs.unlock();
}

TEST(Diag, CaptureSeesExactText) {
    DiagCapture cap;
    diagOut("Client %d is Dead And Being Removed\n", 7);
    diagErr("x");
    EXPECT_EQ(cap.out(), "Client 7 is Dead And Being Removed\n");
    EXPECT_EQ(cap.err(), "x");
}
