// Client text in diagnostic lines, and the gate that bounds each kind of line.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/clock/FakeClock.h"
#include "platform/log/DiagGate.h"
#include "tests/support/DiagCapture.h"

namespace {

TEST(ClientText, EscapesWhatCouldForgeOrGarbleALineAndCutsLongText) {
    struct Case {
        std::string in;
        size_t limit;
        std::string out;
    };
    const Case cases[] = {
        {"StartMap", CLIENT_TEXT_LIMIT, "StartMap"},
        {"", CLIENT_TEXT_LIMIT, ""},
        {"a\nGot Connection to Client[1.2.3.4]", CLIENT_TEXT_LIMIT,
         "a\\x0aGot Connection to Client[1.2.3.4]"},
        {"cr\r\ttab", CLIENT_TEXT_LIMIT, "cr\\x0d\\x09tab"},
        {std::string("nul\0x", 5), CLIENT_TEXT_LIMIT, "nul\\x00x"},
        {"\x7f\x80\xff", CLIENT_TEXT_LIMIT, "\\x7f\\x80\\xff"},
        // The backslash too, so that an escape in the log always means a byte the client sent.
        {"a\\x0a", CLIENT_TEXT_LIMIT, "a\\x5cx0a"},
        {"abcdefgh", 5, "abcde..."},
        {"abcde", 5, "abcde"},
        // Never half an escape.
        {"abc\n", 5, "abc..."},
        {std::string(10000, '\n'), CLIENT_TEXT_LIMIT,
         [] {
             std::string s;
             for (int i = 0; i < 10; ++i) s += "\\x0a";
             return s + "...";
         }()},
    };
    for (const Case& c : cases) EXPECT_EQ(clientText(c.in, c.limit), c.out) << c.in.substr(0, 20);
    EXPECT_LE(clientText(std::string(5000, 'z')).size(), CLIENT_TEXT_LIMIT + 3);
}

TEST(DiagGate, LetsAFewLinesAWindowThroughAndCountsTheRest) {
    DiagGate gate;
    int leftOut = -1;
    for (int i = 0; i < DiagGate::LINES_PER_WINDOW; ++i) {
        ASSERT_TRUE(gate.admit(5000 + static_cast<uint32_t>(i), leftOut)) << i;
        EXPECT_EQ(leftOut, 0);
    }
    for (int i = 0; i < 500; ++i) EXPECT_FALSE(gate.admit(5100, leftOut));
    EXPECT_FALSE(gate.admit(5000 + DiagGate::WINDOW_MS - 1, leftOut));
    // The next window: the first line carries the count of the lines left out.
    ASSERT_TRUE(gate.admit(5000 + DiagGate::WINDOW_MS, leftOut));
    EXPECT_EQ(leftOut, 501);
    ASSERT_TRUE(gate.admit(5000 + DiagGate::WINDOW_MS, leftOut));
    EXPECT_EQ(leftOut, 0);
    // Across the wrap of the tick count, and when the clock goes back (a test's new fake clock).
    DiagGate wrap;
    for (int i = 0; i < DiagGate::LINES_PER_WINDOW; ++i) ASSERT_TRUE(wrap.admit(0xFFFFFF00u, leftOut));
    EXPECT_FALSE(wrap.admit(0xFFFFFFFFu, leftOut));
    EXPECT_TRUE(wrap.admit(0x00000300u, leftOut));
    EXPECT_EQ(leftOut, 1);
    EXPECT_TRUE(wrap.admit(0x00000100u, leftOut));
}

TEST(DiagGate, WritesTheCountBeforeTheFirstLineOfTheNextWindow) {
    FakeClock clock(1000);
    DiagCapture diag;
    DiagGate gate;
    for (int i = 0; i < 25; ++i) gate.out("line %d\n", i);
    std::string expected;
    for (int i = 0; i < DiagGate::LINES_PER_WINDOW; ++i) expected += "line " + std::to_string(i) + "\n";
    EXPECT_EQ(diag.out(), expected);
    clock.advance(DiagGate::WINDOW_MS);
    gate.out("later\n");
    EXPECT_EQ(diag.out(), expected + "15 lines like the next were left out\nlater\n");
    // A new capture opens every gate again.
    DiagCapture fresh;
    for (int i = 0; i < 3; ++i) gate.out("again\n");
    EXPECT_EQ(fresh.out(), "again\nagain\nagain\n");
}

TEST(DiagGateThreaded, ThreadsSharingAGateTogetherGetOneWindowsLines) {
    FakeClock clock(1000);
    DiagCapture diag;
    DiagGate gate;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&gate, t] {
            for (int i = 0; i < 200; ++i) gate.out("thread %d line %d\n", t, i);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(diag.count(" line "), DiagGate::LINES_PER_WINDOW);
    clock.advance(DiagGate::WINDOW_MS);
    gate.out("after\n");
    EXPECT_TRUE(diag.contains(std::to_string(800 - DiagGate::LINES_PER_WINDOW) +
                              " lines like the next were left out\nafter\n"));
}

}  // namespace
