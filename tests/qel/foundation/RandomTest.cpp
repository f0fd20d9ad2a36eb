/*
 * Pins down the numbers QEL_Random hands out: the generator's exact sequence, the way range()
 * turns a draw into a value between two bounds, and how a ScriptedRandom answers in the
 * generator's place while it exists. The seed setting and the active script are reached through
 * static calls, so tests share them. Tests that expect particular generator numbers therefore seed
 * first, and the fixture goes back to the clock seed afterwards.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <thread>
#include <vector>

#include "platform/clock/FakeClock.h"
#include "qel/foundation/Random.h"
#include "tests/support/ScriptedRandom.h"

namespace {

class RandomTest : public ::testing::Test {
protected:
    void TearDown() override { QEL_Random::useClockSeed(); }
};

TEST_F(RandomTest, GeneratorFollowsTheRuntimeFormula) {
    QEL_Random::seed(1);
    // The classic runtime sequence for seed 1.
    std::vector<int> expected = {41, 18467, 6334, 26500, 19169};
    for (int e : expected) EXPECT_EQ(QEL_Random::draw(), e);

    // Recomputes the sequence beside the generator. The unsigned state wraps modulo 2^32 and bits
    // 16 to 30 form the draw, so a draw lies in 0..32767. From seed 1 the first state is 2745024,
    // and shifted by 16 that gives 41.
    uint32_t state = 12345;
    QEL_Random::seed(state);
    for (int i = 0; i < 100; ++i) {
        state = state * 214013u + 2531011u;
        ASSERT_EQ(QEL_Random::draw(), static_cast<int>((state >> 16) & 0x7FFF));
    }
}

TEST_F(RandomTest, RangeBoundsInEitherOrder) {
    QEL_Random::setFixedSeed(7);
    struct Case {
        int a, b, lo, hi;
    };
    // One draw cannot exceed 32767, so a wider span is reached in its lower part alone: 0..99999
    // yields at most 32767.
    const Case cases[] = {{5, 5, 5, 5},         {1, 6, 1, 6},
                          {6, 1, 1, 6},         {-3, 2, -3, 2},
                          {0, 99999, 0, 32767}, {INT_MIN, INT_MAX, INT_MIN, INT_MIN + 32767},
                          {-10, -20, -20, -10}};
    for (const Case& c : cases) {
        bool sawLo = false, sawHi = false;
        for (int i = 0; i < 20000; ++i) {
            int v = QEL_Random::range(c.a, c.b);
            ASSERT_GE(v, c.lo) << c.a << ".." << c.b;
            ASSERT_LE(v, c.hi) << c.a << ".." << c.b;
            sawLo |= v == c.lo;
            sawHi |= v == c.hi;
        }
        if (c.hi - c.lo < 100) {
            EXPECT_TRUE(sawLo && sawHi) << c.a << ".." << c.b;
        }
    }
}

TEST_F(RandomTest, RangeUsesTheDrawModuloTheSpan) {
    QEL_Random::seed(1);                       // first draw 41, second 18467
    // If equal bounds used up a draw, the last line here would see 6334 and return 5. Both 41 % 6
    // and 18467 % 6 are 5, so the next two calls return 6.
    EXPECT_EQ(QEL_Random::range(10, 10), 10);  // draws nothing
    EXPECT_EQ(QEL_Random::range(1, 6), 1 + 41 % 6);
    EXPECT_EQ(QEL_Random::range(6, 1), 1 + 18467 % 6);
}

TEST_F(RandomTest, FixedSeedRepeatsAndNeighbouringDrawsDiffer) {
    FakeClock frozen;  // one millisecond for every draw below
    QEL_Random::setFixedSeed(99);
    std::vector<int> first, second;
    for (int i = 0; i < 50; ++i) first.push_back(QEL_Random::range(1, 1000));
    QEL_Random::setFixedSeed(99);
    for (int i = 0; i < 50; ++i) second.push_back(QEL_Random::range(1, 1000));
    EXPECT_EQ(first, second);
    int changes = 0;
    // Compares 49 neighbouring pairs; the limit of 40 leaves room for a few chance repeats.
    for (size_t i = 1; i < first.size(); ++i) changes += first[i] != first[i - 1];
    EXPECT_GT(changes, 40) << "draws in the same millisecond must not repeat";

    // A thread started after the setting sees the same fixed sequence.
    std::vector<int> other;
    std::thread t([&] {
        for (int i = 0; i < 50; ++i) other.push_back(QEL_Random::range(1, 1000));
    });
    t.join();
    // The new thread starts the sequence from its beginning instead of carrying on after this
    // thread's draws.
    EXPECT_EQ(other, first);
}

// With a fixed seed the arrivals' sequence repeats however many rule draws come between, and it
// is not the rules' sequence; a script answers it too.
TEST_F(RandomTest, ArrivalDrawsKeepTheirOwnSequence) {
    // Seeds anew on each call, so two runs differ just in how many rule draws precede each arrival
    // draw.
    auto arrivals = [](int ruleDrawsBetween) {
        QEL_Random::setFixedSeed(7);
        std::vector<int> v;
        for (int i = 0; i < 20; ++i) {
            for (int k = 0; k < ruleDrawsBetween; ++k) QEL_Random::range(-3, 2);
            v.push_back(QEL_Random::arrivalRange(1, 1000));
        }
        return v;
    };
    const std::vector<int> quiet = arrivals(0);
    EXPECT_EQ(arrivals(5), quiet);
    EXPECT_EQ(arrivals(31), quiet);
    QEL_Random::setFixedSeed(7);
    std::vector<int> rules;
    for (int i = 0; i < 20; ++i) rules.push_back(QEL_Random::range(1, 1000));
    EXPECT_NE(rules, quiet);

    ScriptedRandom script;
    script.push(4);
    EXPECT_EQ(QEL_Random::arrivalRange(1, 7), 4);
}

TEST_F(RandomTest, TenThousandCallsAreFast) {
    auto t0 = std::chrono::steady_clock::now();
    int sum = 0;
    for (int i = 0; i < 10000; ++i) sum += QEL_Random::range(1, 100);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    EXPECT_LT(ms.count(), 100) << "generous bound; no sleeping, no reseeding";
    // A sum of 10000 would mean that each call returned the lower bound 1.
    EXPECT_GT(sum, 10000);
}

TEST_F(RandomTest, ScriptedValuesAreClampedAndBoundsRecorded) {
    ScriptedRandom script(ScriptedRandom::WhenEmpty::High);
    script.push({3, 100, -100, ScriptedRandom::LOW});
    EXPECT_EQ(QEL_Random::range(1, 6), 3);
    EXPECT_EQ(QEL_Random::range(6, 1), 6);  // clamped to the top
    EXPECT_EQ(QEL_Random::range(4, 4), 4);  // fixed result, takes nothing
    EXPECT_EQ(QEL_Random::range(1, 20), 1);
    EXPECT_EQ(QEL_Random::range(-5, 5), -5);
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(QEL_Random::range(1, 20), 20);  // queue dry: the upper bound
    EXPECT_EQ(script.unscriptedCalls(), 1);

    auto calls = script.calls();
    // The call with equal bounds is recorded too, though it took nothing from the queue. Bounds
    // are kept as passed, 6 before 1.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[1].a, 6);
    EXPECT_EQ(calls[1].b, 1);
    EXPECT_FALSE(calls[2].scripted);
    EXPECT_TRUE(calls[4].scripted);
    EXPECT_EQ(calls[5].result, 20);
}

TEST_F(RandomTest, ScriptsNestAndFallBackToTheGenerator) {
    QEL_Random::seed(1);
    {
        ScriptedRandom outer;
        outer.push(2);
        {
            ScriptedRandom inner;
            inner.push(5);
            EXPECT_EQ(QEL_Random::range(1, 6), 5);
        }
        EXPECT_EQ(QEL_Random::range(1, 6), 2);
        // Scripted answers use up no generator draws, so the first draw, 41, is still waiting
        // here.
        EXPECT_EQ(QEL_Random::range(1, 6), 1 + 41 % 6);  // dry: the generator's own draw
        EXPECT_EQ(outer.calls().back().result, 1 + 41 % 6);
    }
    EXPECT_EQ(QEL_Random::range(1, 6), 1 + 18467 % 6);
}

TEST(RandomThreaded, ScriptAnswersEveryThread) {
    // With Low, a call that found the queue empty would return 1 and be missing from the count of
    // sevens.
    ScriptedRandom script(ScriptedRandom::WhenEmpty::Low);
    for (int i = 0; i < 400; ++i) script.push(7);
    std::atomic<int> sevens{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) sevens += QEL_Random::range(1, 10) == 7;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(sevens, 400);
    EXPECT_EQ(script.calls().size(), 400u);
    EXPECT_EQ(script.unscriptedCalls(), 0);
}

TEST(RandomThreaded, ThreadsDrawIndependently) {
    // Set here because this test runs outside the fixture; under a fixed seed both threads would
    // draw the same list.
    QEL_Random::useClockSeed();
    std::vector<int> a, b;
    std::thread ta([&] {
        for (int i = 0; i < 1000; ++i) a.push_back(QEL_Random::range(0, 32767));
    });
    std::thread tb([&] {
        for (int i = 0; i < 1000; ++i) b.push_back(QEL_Random::range(0, 32767));
    });
    ta.join();
    tb.join();
    EXPECT_NE(a, b) << "threads seeded in the same millisecond still differ";
}

}  // namespace
