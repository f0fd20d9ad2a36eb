// The console's bridge on the test poster: the calls of the world and read threads reach the
// Server page only when the user-interface thread runs them, with their own copies of the texts.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "OrrinServer/ConsoleGuiBridge.h"
#include "tests/support/QueuedGuiPoster.h"
#include "tests/support/RecordingOperatorUi.h"

namespace {

// Checks that calls made on the bridge wait in the poster's queue and touch the page or raise a
// box only when the poster is drained. PageLog stands in for the page: it turns calls into text
// lines, but keeps the pings of clients 0 to 3 as numbers, one list per client. The first test
// drains by hand on a single thread, so it can look at the log before and after. The second lets
// four threads post while another drains, and reads the unlocked lists only once all of them have
// been joined.
struct PageLog : ServerPageCalls {
    void addClientRows(int clientId, const std::string& name, const std::string& address) override {
        log.push_back("add " + std::to_string(clientId) + " " + name + " " + address);
    }
    void removeClientRows(int clientId) override { log.push_back("remove " + std::to_string(clientId)); }
    void setPing(int clientId, int ms) override {
        // Keeps the index inside the four lists. Ids must not be negative, since only the upper
        // end is compared.
        if (clientId < 4) {
            pings[clientId].push_back(ms);
            return;
        }
        log.push_back("ping " + std::to_string(clientId) + " " + std::to_string(ms));
    }
    void sendPlayerCount() override { log.push_back("count"); }
    std::vector<std::string> log;
    std::vector<int> pings[4];
};

TEST(ConsoleGuiBridgeThreadedTest, CallsWaitForTheUserInterfaceThreadAndCarryTheirTexts) {
    QueuedGuiPoster poster;
    PageLog page;
    // Handed to nothing, yet the notices land in it, so it has to exist while the poster drains.
    RecordingOperatorUi ui;
    ConsoleGuiBridge bridge(poster, &page);
    char name[16] = "Aldo";
    bridge.addClientRows(7, name, "0.0.0.0");
    // Overwriting the buffer before the drain would show "gone" in the log if the bridge had kept
    // only the pointer.
    std::strcpy(name, "gone");
    bridge.setPing(7, 42);
    bridge.removeClient(7);
    bridge.sendPlayerCount();
    // Null texts come out as empty ones, so the expected line is "add 8" followed by the two
    // separating spaces.
    bridge.addClientRows(8, nullptr, nullptr);
    char notice[32] = "Start map missing";
    bridge.showNotice(notice, "Error");
    std::strcpy(notice, "overwritten");
    EXPECT_TRUE(page.log.empty());
    EXPECT_TRUE(ui.boxes.empty());

    // Five page calls and one notice.
    EXPECT_EQ(poster.drain(), 6);
    EXPECT_EQ(page.log,
              (std::vector<std::string>{"add 7 Aldo 0.0.0.0", "ping 7 42", "remove 7", "count", "add 8  "}));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Start map missing");
    EXPECT_EQ(ui.boxes[0].caption, "Error");
    EXPECT_EQ(ui.boxes[0].buttons, BoxButtons::Ok);

    // Without a page the list calls do nothing; notices still show.
    bridge.setPage(nullptr);
    bridge.setPing(7, 1);
    bridge.showNotice("again", "Note");
    EXPECT_EQ(poster.drain(), 2);
    EXPECT_EQ(page.log.size(), 5u);
    EXPECT_EQ(ui.boxes.size(), 2u);
}

TEST(ConsoleGuiBridgeThreadedTest, FourThreadsPostWhileTheUserInterfaceThreadDrains) {
    constexpr int kThreads = 4, kCalls = 10000;
    QueuedGuiPoster poster;
    PageLog page;
    ConsoleGuiBridge bridge(poster, &page);
    std::atomic<int> posting{kThreads};
    std::thread gui([&] {
        while (posting.load() > 0) {
            poster.drain();
            std::this_thread::yield();
        }
        // Picks up pings posted after the loop's last drain but before the last sender counted
        // itself out.
        poster.drain();
    });
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < kCalls; ++i) bridge.setPing(t, i);
            posting.fetch_sub(1);
        });
    for (auto& s : senders) s.join();
    gui.join();
    EXPECT_EQ(poster.waiting(), 0u);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(page.pings[t].size(), size_t(kCalls)) << t;
        // Checks the order within each sender; how the four mix is left open.
        for (int i = 0; i < kCalls; ++i) ASSERT_EQ(page.pings[t][i], i) << t;
    }
}

}  // namespace
