/*
 * Checks operator notices and the console bridge behind them by comparing captured diagnostic text
 * with exact strings. notifyOperator writes its message as a diagnostic line and, once a server is
 * built with a bridge in its settings, also hands text and caption to that bridge. The logging
 * bridge turns its calls into console lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/world/GameServer.h"
#include "server/world/ServerGuiBridge.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/WorldFixture.h"

namespace {

class RecordingBridge : public LoggingGuiBridge {
public:
    // The base version is not called, so no "Console notice" line joins the captured output.
    void showNotice(const char* text, const char* caption) override {
        notices.push_back(std::string(caption) + "|" + text);
    }
    std::vector<std::string> notices;
};

TEST(ServerGuiBridge, NoticeIsADiagnosticAndReachesTheConsoleWithoutWaiting) {
    {
        DiagCapture diag;
        notifyOperator("Failed to open table\\Riddles.txt\n", "Error");  // no server: the line alone
        EXPECT_EQ(diag.out(), "Failed to open table\\Riddles.txt\n");
    }
    WorldFixture world;
    RecordingBridge bridge;
    world.settings.gui = &bridge;
    world.buildServer();
    // Capture starts after buildServer, which keeps start-up output out of the exact comparison.
    // The message gains a newline here, while the earlier one that already ended in a newline got
    // no second.
    DiagCapture diag;
    notifyOperator("Run Server Thread Error", "RunServer Thread Error");
    EXPECT_EQ(diag.out(), "Run Server Thread Error\n");
    ASSERT_EQ(bridge.notices.size(), 1u);
    EXPECT_EQ(bridge.notices[0], "RunServer Thread Error|Run Server Thread Error");
}

TEST(ServerGuiBridge, LoggingBridgeWritesEveryCall) {
    LoggingGuiBridge gui;
    DiagCapture diag;
    gui.addClientRows(5, "N/A", "0.0.0.0");
    gui.setPing(5, 31);
    gui.removeClient(5);
    gui.sendPlayerCount();
    gui.showNotice("DID NOT FIND REGION - CANNOT CREATE HERO...", "Error");
    EXPECT_EQ(diag.out(),
              "Console: add rows of client 5 (N/A, 0.0.0.0)\n"
              "Console: ping of client 5 is 31\n"
              "Console: remove rows of client 5\n"
              "Console: send player count\n"
              "Console notice [Error]: DID NOT FIND REGION - CANNOT CREATE HERO...\n");
}

}  // namespace
