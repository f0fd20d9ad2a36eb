// The game loop on a fake clock: start-up, the connection watch and the dead-connection count,
// the walk step, the hot keys and quick use, the game-screens pages, and the end of a game.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "client/screens/ScreenKit.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/graphics/QEL_Widget.h"
#include "tests/OrrinClient/ClientFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

namespace M = ClientMsgType;

// Compares whole entries. The log keeps growing, so a test that cares about order or repeats
// clears it first, as KeyTest does in SetUp.
bool logged(const std::string& what) {
    for (const std::string& s : hubLog())
        if (s == what) return true;
    return false;
}

// A world view whose hero figure the walk and key tests set up directly (the map's own answers
// are tested with the world view).
struct StubWorld : ClientWorld {
    // A cell counts as near when it lies in the three by three block around a closed cell, the
    // cell itself included. With (10, 10) closed, (9, 11) is near and (5, 5) is not.
    bool isNearClosedLink(int x, int y) const override {
        for (auto [cx, cy] : closedCells)
            if (std::abs(cx - x) <= 1 && std::abs(cy - y) <= 1) return true;
        return false;
    }
    // Moves are recorded and nothing else changes, so tests can tell a step sent to the server
    // from a step the figure took.
    void moveHeroTo(int x, int y) override { moves.emplace_back(x, y); }
    bool hasHero() const override { return hero; }
    bool isHeroDead() const override { return dead; }
    int heroId() const override { return 1; }
    bool hero = true, dead = false;
    std::vector<std::pair<int, int>> closedCells, moves;
};

// The globals take ownership, so the returned reference is good until g().world is replaced or the
// globals go. It is taken before the move, which leaves the local pointer empty.
StubWorld& stubWorld(ClientFixture& f) {
    auto world = std::make_unique<StubWorld>();
    StubWorld& stub = *world;
    f.g().world = std::move(world);
    return stub;
}

TEST(ClientViewTest, StartUpSendsOneConnectFrameShowsTheStartScreenAndGreysFourMenus) {
    ClientFixture f;
    f.initialUpdate();
    // The second call must do nothing: the checks below expect a single connect frame.
    f.initialUpdate();
    std::vector<SentMessage> sent = f.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, -1);
    // takeSent reads the type as a signed byte, so the connect frame shows up as type -1 with the
    // one int 1.
    EXPECT_EQ(sent[0].ints, std::vector<int>{1});
    EXPECT_EQ(f.comm->sent[0].frame.size(), 20u);
    EXPECT_FALSE(f.comm->sent[0].direct);
    EXPECT_EQ(f.g().currentScreenName, "StartScr");
    EXPECT_EQ(f.window.title(), "Orrindel v1.24");
    for (int p = 0; p < 4; ++p) EXPECT_FALSE(f.window.isMenuEnabled(p)) << p;
    EXPECT_TRUE(f.window.isMenuEnabled(4));
    EXPECT_EQ(f.window.menuBar().popups[4].title, "&Help");
    EXPECT_EQ(f.g().mainFrame, &f.window);
    EXPECT_TRUE(f.view->isTimerArmed(TIMER_WALK));
    EXPECT_TRUE(f.view->isTimerArmed(TIMER_CONNECTION_WATCH));
    EXPECT_TRUE(f.view->isTimerArmed(TIMER_DEAD_COUNT));
}

// Without the watch and the dead count nothing can ask about the connection or end the game,
// however long the server is silent.
TEST(ClientViewTest, SinglePlayerSendsDirectlyAndArmsNoConnectionTimers) {
    ClientFixture f(true);
    f.initialUpdate();
    ASSERT_EQ(f.comm->sent.size(), 1u);
    EXPECT_TRUE(f.comm->sent[0].direct);
    EXPECT_FALSE(f.view->isTimerArmed(TIMER_CONNECTION_WATCH));
    EXPECT_FALSE(f.view->isTimerArmed(TIMER_DEAD_COUNT));
    f.advance(200000, 1000);  // a silent server for over three minutes
    EXPECT_TRUE(f.ui.boxes.empty());
    EXPECT_FALSE(f.g().isEnding());
}

TEST(ClientViewTest, SilentServerIsAskedAboutEveryThreeSecondsAndNoEndsTheGame) {
    ClientFixture f;
    f.g().serverAddress = "127.0.0.1";
    f.initialUpdate();
    // The answers are used up in order, one for each retry question: two retries, then the refusal
    // that ends the game. They have to be queued before the clock moves.
    f.ui.answer(BoxAnswer::Yes);
    f.ui.answer(BoxAnswer::Yes);
    f.ui.answer(BoxAnswer::No);
    // The watch period is 3000 ms: nothing at 2900, the first box by 3100, then one more for each
    // further 3000.
    f.advance(2900);
    EXPECT_TRUE(f.ui.boxes.empty());
    f.advance(200);
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_EQ(f.ui.boxes[0].text,
              "The Inital Connect to the Server has Time'ed out.\nWould you like to retry?");
    EXPECT_EQ(f.ui.boxes[0].caption, "Connection Error");
    EXPECT_EQ(f.ui.boxes[0].buttons, BoxButtons::YesNo);
    f.advance(3000);
    EXPECT_EQ(f.ui.boxes.size(), 2u);
    f.advance(3000);
    // The last advance brings two boxes, the third question, answered No, and then the shutdown
    // notice.
    ASSERT_EQ(f.ui.boxes.size(), 4u);
    EXPECT_EQ(f.ui.boxes[3].text, "Connection Error with Server 127.0.0.1.\nThe Client has beenShutdown.");
    EXPECT_EQ(f.ui.boxes[3].caption, "Server Connection Error");
    EXPECT_TRUE(f.frame->isDestroyed());
    EXPECT_EQ(f.g().mainFrame, nullptr);
    EXPECT_EQ(f.g().shuttingDown, 1);
    EXPECT_EQ(f.comm->shutdowns, 1);
    // The logout is the last message to leave, so the server hears of the end before the transport
    // is shut down.
    EXPECT_EQ(f.takeSentTypes().back(), M::LOGOUT);
    // False tells the caller's loop to stop; once the game has ended, a further step must not
    // revive it.
    EXPECT_FALSE(f.view->frameStep(0));
}

TEST(ClientViewTest, ThirtySeventhSilentTickLosesTheConnection) {
    ClientFixture f;
    f.initialUpdate();
    // The state is set by hand because no server answers here. The start-up state would bring the
    // retry question instead of the dead count's verdict.
    f.g().connectionState = CONN_ESTABLISHED;
    DiagCapture diag;
    // The count ticks every 5000 ms and logs its value before raising it, so 36 ticks log 0 to 35
    // and the connection still stands. The next tick logs 36 and gives up.
    f.advance(36 * 5000, 500);
    EXPECT_EQ(diag.count("DeathCount = "), 36);
    EXPECT_TRUE(diag.contains("DeathCount = 35\n"));
    EXPECT_EQ(f.g().connectionState, CONN_ESTABLISHED);
    EXPECT_TRUE(f.ui.boxes.empty());
    f.advance(5000, 500);
    EXPECT_TRUE(diag.contains("DeathCount = 36\n"));
    EXPECT_EQ(f.g().connectionState, CONN_LOST);
    // The dead count only sets the state. The box and the end of the game come from the connection
    // watch, at its next tick within 3000 ms.
    f.advance(3000, 500);
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_EQ(f.ui.boxes[0].text, "Lost Connection with Server 127.0.0.1.\nThe Client has beenShutdown.");
    EXPECT_EQ(f.ui.boxes[0].caption, "Lost Server Connection");
    EXPECT_TRUE(f.frame->isDestroyed());
}

TEST(ClientViewTest, EveryReceivedPacketResetsTheDeadCount) {
    ClientFixture f;
    f.initialUpdate();
    f.g().connectionState = CONN_ESTABLISHED;
    f.advance(30 * 5000, 1000);
    EXPECT_EQ(f.g().deadCount, 30);
    // Three arbitrary bytes will do, since it is the arrival that resets the count. The following
    // 100 ms give the loop time to take the packet without reaching another dead-count tick.
    f.comm->inbound.push_back({1, 2, 3});
    f.advance(100);
    EXPECT_EQ(f.g().deadCount, 0);
}

// Each case needs its own fixture, because handling a fatal state destroys the frame. The state is
// noticed at the next watch tick, hence the 3000 ms.
TEST(ClientViewTest, FatalStatesShowTheirMessageAndEndTheGame) {
    struct Case {
        int state;
        const char* text;
        const char* caption;
    };
    const Case cases[] = {
        {CONN_SERVER_FULL, "The Server has reached its limit of players.", "Server Disconnection"},
        {CONN_LEVEL_TOO_HIGH, "Your Character is to high of a Level to play on this Server",
         "Server Disconnection"},
        {CONN_LEVEL_TOO_LOW, "Your Character is to low of a Level to play on this Server",
         "Server Disconnection"},
    };
    for (const Case& c : cases) {
        ClientFixture f;
        f.initialUpdate();
        f.g().connectionState = c.state;
        f.advance(3000);
        ASSERT_EQ(f.ui.boxes.size(), 1u) << c.state;
        EXPECT_EQ(f.ui.boxes[0].text, c.text);
        EXPECT_EQ(f.ui.boxes[0].caption, c.caption);
        EXPECT_TRUE(f.frame->isDestroyed());
    }
    // Handled apart from the table because this text contains the required version, here the 125
    // set below.
    ClientFixture f;
    f.initialUpdate();
    f.g().connectionState = CONN_BAD_VERSION;
    f.g().requiredVersion = 125;
    f.advance(3000);
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_EQ(f.ui.boxes[0].caption, "Version Error");
    // rfind with position 0 tests only the start of the text, so whatever follows the version
    // paragraph is left open.
    EXPECT_EQ(f.ui.boxes[0].text.rfind("        You have the wrong Client version for this server.\n\n"
                                       "                         You need version 125.\n\n",
                                       0),
              0u);
}

// A box that waits for the player runs turns of the loop: the walk and the dead-connection count
// go on underneath, and the connection watch does not ask again while its box is open.
class NestingUi : public OperatorUi {
public:
    // Installs itself over the fixture's recording operator and puts that one back when destroyed.
    // It must therefore be declared after the ClientFixture, so that it goes first.
    NestingUi(ClientFixture& f) : f_(f) { previous_ = setOperatorUi(this); }
    ~NestingUi() override { setOperatorUi(previous_); }
    // Forty turns of 100 ms keep the box open for 4000 ms, longer than the 3000 ms watch period. A
    // watch tick is therefore due while the box is still open, which is what the
    // no-second-question check relies on.
    BoxAnswer messageBox(const std::string& text, const std::string&, BoxButtons, BoxIcon) override {
        texts.push_back(text);
        for (int i = 0; i < 40; ++i) {  // the player thinks for four seconds
            f_.clock.advance(100);
            f_.view->nestedStep(0);
        }
        return BoxAnswer::Yes;
    }
    // An empty result stands for a player who picks no file.
    std::optional<std::string> chooseFile(const FileChoice&) override { return std::nullopt; }
    std::vector<std::string> texts;

private:
    ClientFixture& f_;
    OperatorUi* previous_;
};

TEST(ClientViewTest, TheGameGoesOnUnderAnOpenBox) {
    ClientFixture f;
    NestingUi ui(f);
    f.initialUpdate();
    stubWorld(f);
    f.g().heroPath = std::make_unique<QEL_Path>();
    // Thirty points at 200 ms a step need 6000 ms. The 3000 ms before the box cover about 15 of
    // them, so the rest can only be sent from the nested turns.
    for (int i = 0; i < 30; ++i) f.g().heroPath->addTail(i, i);
    f.takeSent();
    f.advance(3000);
    ASSERT_EQ(ui.texts.size(), 1u);
    int steps = 0;
    for (const SentMessage& m : f.takeSent()) steps += m.type == ClientMsgType::PATH_STEP;
    EXPECT_GE(steps, 30 - 2) << "the walk went on while the box was open";
    EXPECT_EQ(ui.texts.size(), 1u) << "no second question while the first is open";
    // The first dead-count tick is due at 5000 ms, two seconds into the open box, so a count above
    // zero shows that this timer also ran underneath.
    EXPECT_GE(f.g().deadCount, 1);
    // Once the box is closed the watch works again, and the still silent server brings the second
    // question.
    f.advance(3000);
    EXPECT_EQ(ui.texts.size(), 2u);
}

// The handler that ends the game finishes; the rest of its packet and the packets behind it are
// not handled, and the frame goes afterwards.
TEST(ClientViewTest, GameEndedByAHandlerStopsTheDispatchAfterIt) {
    ClientFixture f;
    f.initialUpdate();
    // Static so that the handler can reach it without a capture. It survives the test, hence the
    // clear below.
    static std::vector<int> handled;
    handled.clear();
    f.g().packetHandler = [](ClientGlobals& g, const unsigned char* packet, int) {
        handled.push_back(packet[0]);
        if (packet[0] == 2) {
            g.endGame();
            // endGame only marks the end at this point: the view is still there when it returns,
            // so a handler can finish using it. The loop destroys the frame after the dispatch.
            EXPECT_FALSE(g.view == nullptr);  // nothing is destroyed under the handler
        }
    };
    f.comm->inbound = {{1}, {2}, {3}};
    // A single turn of the loop. Packet 3 is already waiting behind packet 2 and must be dropped.
    f.advance(10, 10);
    EXPECT_EQ(handled, (std::vector<int>{1, 2}));
    EXPECT_TRUE(f.frame->isDestroyed());
}

TEST(ClientViewTest, AutomaticSavesFollowTheOptions) {
    // Single player, since a network game would meet the connection watch's questions long before
    // the two minutes are over.
    ClientFixture f(true);
    f.initialUpdate();
    f.takeSent();
    f.g().autoSaveTime = 0;
    // A time of 0 disarms the timer even though automatic saving is switched on.
    f.view->armAutoSave();
    EXPECT_FALSE(f.view->isTimerArmed(TIMER_AUTOSAVE));
    f.g().autoSaveTime = 2;
    f.g().characterSlot = 1;
    f.view->armAutoSave();
    // The option is in minutes. At 119 seconds nothing may have been saved; the last second
    // completes 2 * 60000 ms.
    f.advance(2 * 60000 - 1000, 1000);
    std::vector<int> types = f.takeSentTypes();
    EXPECT_EQ(std::count(types.begin(), types.end(), ClientMsgType::SAVE_CHARACTER), 0);
    f.advance(1000, 1000);
    std::vector<SentMessage> sent = f.takeSent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().type, ClientMsgType::SAVE_CHARACTER);
    // The first int is the character slot set above.
    EXPECT_EQ(sent.back().ints, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0}));
    // The switch wins over the time, which is still 2. Options take effect when armAutoSave is
    // called again.
    f.g().autoSaveOn = 0;
    f.view->armAutoSave();
    EXPECT_FALSE(f.view->isTimerArmed(TIMER_AUTOSAVE));
}

// Another thread queues a request while the loop sleeps with nothing due: the loop wakes for it.
TEST(ClientLoopThreadedTest, ARequestQueuedByAnotherThreadEndsTheWait) {
    GraphicsFixture gfx;
    // The request queue is shared by the whole process, so it is emptied before and after. The
    // inner block makes the view and the request go before the second reset.
    QEL_TimeReq::resetForTests();
    {
        HeadlessWindow window(640, 480);
        ClientView view(&window, nullptr, nullptr);
        struct Flag : QEL_Callback {
            std::atomic<bool> fired{false};
            void callback(int) override { fired = true; }
        } flag;
        QEL_TimeReq request;
        std::thread other([&] {
            // Gives the main thread time to enter its wait, so that the request really has to wake
            // it. This test runs on the real clock, not the fake one.
            sleepMs(20);
            request.schedule(QEL_Time::delay(0), &flag, 0);
        });
        // One frameStep may sleep for up to 5000 ms. Ending in under 4000 therefore proves that
        // the request cut the wait short, and the limit of 10000 keeps a lost request from hanging
        // the test.
        uint32_t start = tickCount();
        while (!flag.fired && tickDiff(tickCount(), start) < 10000) view.frameStep(5000);
        // The thread uses request and flag by reference, so it must end before either leaves
        // scope.
        other.join();
        EXPECT_TRUE(flag.fired);
        EXPECT_LT(tickDiff(tickCount(), start), 4000) << "the wait was not cut short";
    }
    QEL_TimeReq::resetForTests();
}

// --- Walking ---

class WalkTest : public ::testing::Test {
protected:
    // The start-up comes first because it sends the connect frame, which takeSent then discards so
    // that each test sees only its own messages.
    void SetUp() override {
        f.initialUpdate();
        world = &stubWorld(f);
        f.takeSent();
    }
    void walk(std::initializer_list<std::pair<int, int>> points) {
        f.g().heroPath = std::make_unique<QEL_Path>();
        for (auto [x, y] : points) f.g().heroPath->addTail(x, y);
    }
    // Reading drains the record: each call returns the path steps since the last one, and messages
    // of other types read along the way are dropped.
    std::vector<std::vector<int>> steps() {
        std::vector<std::vector<int>> out;
        for (const SentMessage& m : f.takeSent())
            if (m.type == ClientMsgType::PATH_STEP) out.push_back(m.ints);
        return out;
    }
    bool moved(int x, int y) const {
        return std::count(world->moves.begin(), world->moves.end(), std::pair{x, y}) > 0;
    }
    ClientFixture f;
    StubWorld* world = nullptr;
};

TEST_F(WalkTest, ThreePointWalkSendsZeroZeroTwoAndTheNextWalkStartsWithOne) {
    walk({{1, 1}, {2, 2}, {3, 3}});
    // One more step than there are points. The fourth finds the path used up and sends nothing.
    for (int i = 0; i < 4; ++i) f.view->walkStep();
    // The third int marks the place in the walk: 0 for a step with more to come, 2 for the last.
    // The opening step of the second walk below carries 1 instead of 0.
    EXPECT_EQ(steps(), (std::vector<std::vector<int>>{{1, 1, 0}, {2, 2, 0}, {3, 3, 2}}));
    EXPECT_TRUE(moved(3, 3));
    walk({{4, 4}, {5, 5}});
    f.view->walkStep();
    f.view->walkStep();
    EXPECT_EQ(steps(), (std::vector<std::vector<int>>{{4, 4, 1}, {5, 5, 2}}));
}

TEST_F(WalkTest, StepBesideAClosedLinkStopsTheWalk) {
    world->closedCells = {{10, 10}};
    walk({{5, 5}, {9, 11}, {8, 12}});
    // (5, 5) is far from the closed cell and goes out normally. (9, 11) touches it, so it is sent
    // with the closing mark 2, the figure stays where it is, and (8, 12) is dropped with the path.
    f.view->walkStep();
    f.view->walkStep();
    EXPECT_EQ(steps(), (std::vector<std::vector<int>>{{5, 5, 0}, {9, 11, 2}}));
    EXPECT_EQ(f.g().heroPath, nullptr);
    EXPECT_FALSE(moved(9, 11));
}

TEST_F(WalkTest, StopRequestDropsThePathUnlessTheHeroIsInTransit) {
    walk({{1, 1}});
    f.g().stopRequested = 1;
    // In transit the request is used up but the path survives, and no step is sent either, as the
    // empty list at the end shows.
    f.g().heroInTransit = 1;
    f.view->walkStep();
    EXPECT_NE(f.g().heroPath, nullptr);
    EXPECT_EQ(f.g().stopRequested, 0);
    f.g().heroInTransit = 0;
    // Being held in melee also drops the path, but unlike the stop request the flag stays set,
    // since walkStep does not clear it.
    f.g().heldInMelee = 1;
    f.view->walkStep();
    EXPECT_EQ(f.g().heroPath, nullptr);
    EXPECT_EQ(f.g().heldInMelee, 1);
    EXPECT_TRUE(steps().empty());
}

TEST_F(WalkTest, TheWalkTimerStepsEveryTwoHundredMilliseconds) {
    walk({{1, 1}, {2, 2}, {3, 3}});
    f.advance(200, 100);
    EXPECT_EQ(steps().size(), 1u);
    f.advance(400, 100);
    // steps() has already taken the first one, so this counts two new steps in 400 ms, three in
    // all after 600 ms.
    EXPECT_EQ(steps().size(), 2u);
}

// --- Keys ---

class KeyTest : public ::testing::Test {
protected:
    // Keys need inGame and a hero figure, which the stub has by default. The log and the sent
    // messages of the start-up are cleared so that tests see the effect of their keys alone.
    void SetUp() override {
        f.initialUpdate();
        f.g().inGame = 1;
        world = &stubWorld(f);
        f.takeSent();
        hubLog().clear();
    }
    void key(int vk) { f.view->keyDown(vk, 1); }
    ScrBackpack::Slot& slot(int s) { return f.g().scrBackpack->slots[s]; }
    // Fills a slot directly, with no message to the server. The number becomes the subtype sent by
    // USE_ITEM, and the value becomes the wear slot that closes EQUIP_ITEM.
    void put(int s, int kind, int number, int value) {
        slot(s).kind = kind;
        slot(s).subtype = number;
        slot(s).picture = 1;
        slot(s).wearSlot = value;
    }
    ClientFixture f;
    StubWorld* world = nullptr;
};

// Kinds 12 and 18 can be used. An assigned slot wins over the search only while it still holds
// such an item; otherwise the lowest usable slot is taken, so slot 5 comes before slot 20 although
// it is listed later.
TEST_F(KeyTest, QuickUseTakesTheFirstPotionOrHerbOrAnAssignedSlotThatStillHoldsOne) {
    struct Case {
        const char* what;
        std::vector<std::array<int, 4>> items;  // slot, kind, number, value
        int assigned;
        bool dead;
        int used;  // -1: nothing sent
    };
    const Case cases[] = {
        {"first usable in row order", {{20, 18, 7, 3}, {5, 12, 8, 4}, {2, 3, 9, 1}}, -1, false, 5},
        {"nothing usable", {{2, 3, 9, 1}}, -1, false, -1},
        {"assigned potion", {{5, 12, 8, 4}, {30, 12, 6, 2}}, 30, false, 30},
        {"assigned slot now holds a sword", {{5, 12, 8, 4}, {30, 0, 6, 2}}, 30, false, 5},
        {"assigned slot emptied", {{9, 18, 1, 1}}, 30, false, 9},
        {"dead hero", {{5, 12, 8, 4}}, 5, true, -1},
    };
    for (const Case& c : cases) {
        ClientFixture& g = f;
        // One fixture serves all the cases, so the slots left from the previous case are emptied
        // first.
        for (int s = 0; s < ScrBackpack::SLOTS; ++s) slot(s) = ScrBackpack::Slot();
        for (auto [s, kind, number, value] : c.items) put(s, kind, number, value);
        g.g().key1Slot = c.assigned;
        world->dead = c.dead;
        // Key code 49 is the digit 1.
        key(49);
        std::vector<SentMessage> sent = g.takeSent();
        if (c.used < 0) {
            EXPECT_TRUE(sent.empty()) << c.what;
            // When nothing is used, the assignment must survive, so a dead hero does not lose it.
            EXPECT_EQ(g.g().key1Slot, c.assigned) << c.what;
            continue;
        }
        ASSERT_EQ(sent.size(), 2u) << c.what;
        // The backpack has nine columns. Slot 30 is row 3, column 3, so the assigned potion sends
        // {6, 1, 30} and then {1, 30, 3, 3, 2}.
        const int row = c.used / 9, column = c.used % 9;
        int number = 0, value = 0;
        for (auto [s, kind, n, v] : c.items)
            if (s == c.used) number = n, value = v;
        EXPECT_EQ(sent[0].type, M::USE_ITEM) << c.what;
        EXPECT_EQ(sent[0].ints, (std::vector<int>{number, 1, c.used})) << c.what;
        EXPECT_EQ(sent[1].type, M::EQUIP_ITEM) << c.what;
        EXPECT_EQ(sent[1].ints, (std::vector<int>{1, c.used, row, column, value})) << c.what;
        // The client empties the slot at once, without waiting for the server, so a second press
        // cannot use the same item again.
        EXPECT_EQ(slot(c.used).kind, -1) << c.what;
        EXPECT_EQ(slot(c.used).subtype, -1) << c.what;
        // The assignment is cleared after any use, also when the search picked another slot than
        // the assigned one.
        EXPECT_EQ(g.g().key1Slot, -1) << c.what;
    }
}

TEST_F(KeyTest, SpellKeysSelectTheirSlotsSpell) {
    ClientGem fire(0, 17, 2, 0, 13, 0, 0);
    // The array holds plain pointers and does not own the spell. Index 2 belongs to key 52, the
    // digit 4; the digits 2 and 3 find their entries empty and send nothing.
    f.g().hotKeySpells[2] = &fire;
    key(50);
    key(51);
    EXPECT_TRUE(f.takeSent().empty());
    key(52);
    std::vector<SentMessage> sent = f.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, M::SELECT_SPELL);
    EXPECT_EQ(sent[0].ints, std::vector<int>{17});
    EXPECT_EQ(f.g().selectedSpell, &fire);
    // No string table: the spell's name is the table's fallback.
    EXPECT_STREQ(screen_kit::textOf(f.g().scrMain->spellLine(0)), "nothing ");
}

TEST_F(KeyTest, WithChatKeyTheLettersGoToTheShownChatAndArrowsAndDigitsStillAct) {
    f.g().dlgChat->create();
    f.g().scrBackpack->addSpell(1, 7, 0, 5, 13, 0, 0);
    f.g().scrBackpack->addSpell(2, 8, 0, 5, 13, 0, 0);
    // The letters arrive in lower case and in order, and none of them opens its window while the
    // chat is shown.
    for (int vk : {'B', 'C', 'H', 'I', 'K', 'M', 'S', 'X'}) key(vk);
    f.takeSent();
    // Codes 37 and 39 are the left and right arrows. With no spell selected, left wraps to the
    // last of the two spells and right then wraps to the first, with one SELECT_SPELL each.
    key(37);
    key(39);
    EXPECT_EQ(f.g().dlgChat->outgoingText, "bchikmsx");
    // Back to the last spell, then on to the first again.
    EXPECT_EQ(f.g().selectedSpell, f.g().scrBackpack->spellbook.front().get());
    EXPECT_EQ(f.takeSentTypes(), (std::vector<int>{M::SELECT_SPELL, M::SELECT_SPELL}));
    EXPECT_FALSE(f.g().dlgScreens->isOpen());
    EXPECT_FALSE(f.g().dlgControl->isOpen());
    // With the option off, H is a hot key again even though the chat is still open.
    f.g().chatKey = 0;
    key('H');
    EXPECT_TRUE(f.g().dlgScreens->isOpen());
}

TEST_F(KeyTest, HTwiceOpensAndClosesTheHeroPageAndBFromTheStatsPageAppliesThePointsFirst) {
    key('H');
    EXPECT_TRUE(f.g().dlgScreens->isOpen());
    EXPECT_EQ(f.g().dlgScreens->page, 0);
    EXPECT_EQ(f.g().currentScreenName, "ScrHero");
    key('H');
    EXPECT_FALSE(f.g().dlgScreens->isOpen());
    key('S');
    EXPECT_EQ(f.g().dlgScreens->page, 2);
    hubLog().clear();
    // Drops what the earlier keys sent, so the two APPLY_POINTS below can only come from leaving
    // the stats page.
    f.takeSent();
    key('B');
    EXPECT_EQ(f.g().dlgScreens->page, 1);
    EXPECT_EQ(f.g().currentScreenName, "ScrBackpack");
    // Both point screens apply (the skill screen first) before the backpack comes.
    EXPECT_EQ(f.takeSentTypes(), (std::vector<int>{ClientMsgType::APPLY_POINTS, ClientMsgType::APPLY_POINTS}));
}

TEST_F(KeyTest, KeysActOnlyInTheWorldOutsideATransitWithAHeroFigure) {
    // The conditions are broken one at a time and each is restored before the next, so every
    // refused C has a single cause. The final C shows that the key works once all three hold.
    f.g().heroInTransit = 1;
    key('C');
    f.g().heroInTransit = 0;
    world->hero = false;
    key('C');
    world->hero = true;
    f.g().inGame = 0;
    key('C');
    EXPECT_FALSE(f.g().dlgControl->isOpen());
    f.g().inGame = 1;
    key('C');
    EXPECT_TRUE(f.g().dlgControl->isOpen());
    EXPECT_EQ(f.g().currentScreenName, "ScrMain");
    // Read only now, because opening the control panel has raised the window already; M must add
    // exactly one.
    const int raised = f.window.raiseCount();  // the panel hands the keyboard back too
    key('M');
    EXPECT_EQ(f.window.raiseCount(), raised + 1);
    key('K');
    EXPECT_TRUE(logged("CDLGKeys.page 0"));
    key('I');
    EXPECT_TRUE(logged("CDLGKeys.page 1"));
    key('X');
    EXPECT_TRUE(f.g().dlgSpellSelection->isOpen());
    key('X');  // open already: no second window
    EXPECT_TRUE(f.g().dlgSpellSelection->isOpen());
}

TEST(ClientViewTest, CursorSizeAndFocus) {
    ClientFixture f;
    // The main screen does not exist before the start-up, so a size message that comes this early
    // must be ignored.
    f.view->resized(700, 500);
    EXPECT_FALSE(f.g().scrMain1) << "nothing before the start-up";
    f.initialUpdate();
    f.view->resized(700, 500);
    EXPECT_EQ(f.g().scrMain1->getWidget()->getWidth(), 700);
    EXPECT_EQ(f.g().scrMain1->getWidget()->getHeight(), 500);
    // Kinds 0, 1, 3 and 4 reach the window unchanged, while 7 falls back to cursor 0.
    for (auto [kind, shown] : {std::pair{3, 3}, {4, 4}, {0, 0}, {7, 0}, {1, 1}}) {
        f.g().cursorKind = kind;
        f.view->mouseMove(10, 10);
        EXPECT_EQ(f.window.cursorKind(), shown) << kind;
    }
    // Regaining the focus marks the three graphics windows for a full redraw.
    f.view->focusGained();
    QEL_Rect dirty;
    for (int w = 0; w < 3; ++w) EXPECT_TRUE(graphicsSystemFor(w)->getDirtyRect(dirty)) << w;
    int width, height;
    graphicsSystemFor(0)->getSize(width, height);
    graphicsSystemFor(0)->getDirtyRect(dirty);
    // The dirty rectangle includes its right and bottom edges, so a full window ends at width - 1
    // and height - 1.
    EXPECT_EQ(std::vector<int>({dirty.left, dirty.top, dirty.right, dirty.bottom}),
              std::vector<int>({0, 0, width - 1, height - 1}));
}

TEST(ClientDisplayTest, ResolutionBelowEightHundredBySixHundredIsRefused) {
    RecordingOperatorUi ui;
    EXPECT_TRUE(checkDisplayMode(1024, 768));
    EXPECT_TRUE(checkDisplayMode(800, 600));
    EXPECT_TRUE(ui.boxes.empty());
    // The width is ample, so the height of 480 alone causes the refusal. The limit itself, 800 by
    // 600, is accepted above without a box.
    EXPECT_FALSE(checkDisplayMode(1280, 480));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "Graphics Error");
    EXPECT_EQ(ui.boxes[0].text.rfind("Please set your graphics resolution to 800 by 600 or greater.", 0), 0u);
}

}  // namespace
