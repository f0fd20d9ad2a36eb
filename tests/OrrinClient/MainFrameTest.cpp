// The main frame's menu commands, full screen and windowed mode, the game-information flag kept
// across a restart, and the screens the global state shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "client/dialogs/DialogFrame.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "tests/OrrinClient/ClientFixture.h"

namespace {

// Kept at namespace scope because the starter is installed as a plain function, which has no
// fixture object to write to. SetUp empties it, so one test's starts don't show up in the next.
std::vector<std::vector<std::string>> started;
// Stands in for launching a program. The arguments are stored before the result is chosen, so a
// refused start is recorded too. Only "Plotwerk" is refused, which drives the error box path.
bool recordStart(const std::vector<std::string>& argv) {
    started.push_back(argv);
    return argv[0] != "Plotwerk";
}

// Gives each test a started frame on a 1280 by 1024 desktop, with start-up messages and log
// entries already discarded. The desktop size and program starter outlive a test, so TearDown puts
// them back.
class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        setHeadlessDesktopSize(1280, 1024);
        f.initialUpdate();
        // Drains what start-up sent; otherwise the exact message counts checked later would
        // include it.
        f.takeSent();
        hubLog().clear();
        started.clear();
        previous = setProgramStarter(recordStart);
    }
    void TearDown() override {
        setProgramStarter(previous);
        setHeadlessDesktopSize(1024, 768);
    }
    void outer(int& x, int& y, int& w, int& h) {
        f.window.position(x, y);
        f.window.outerSize(w, h);
    }
    ClientFixture f;
    ProgramStarter previous = nullptr;
};

// The first paint sets both size and place: (1280 - 650) / 2 = 315 and (1024 - 528) / 2 = 248,
// whatever the frame measured before.
TEST_F(MainFrameTest, TheFirstPaintCentresTheFrame) {
    f.window.moveOuter(0, 0, 1330, 1174);  // as the main view's drawing surface left it
    f.frame->paint();
    int x, y, w, h;
    outer(x, y, w, h);
    EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({315, 248, 650, 528}));
    // Off centre on purpose, so a second centring would show as x = 315 instead of 5.
    f.window.moveOuter(5, 5, 650, 528);
    f.frame->paint();
    outer(x, y, w, h);
    EXPECT_EQ(x, 5) << "only the first paint";
}

TEST_F(MainFrameTest, ResolutionCommandsResizeAndCentre) {
    struct Case {
        int command, width, height;
    };
    // For 800 by 600, the expected corner is (1280 - 800) / 2 = 240 and (1024 - 600) / 2 = 212.
    for (Case c : {Case{CMD_640, 640, 480}, Case{CMD_800, 800, 600}, Case{CMD_1024, 1024, 768},
                   Case{CMD_1280, 1280, 1024}}) {
        f.frame->command(c.command);
        int x, y, w, h;
        outer(x, y, w, h);
        EXPECT_EQ(std::vector<int>({x, y, w, h}),
                  std::vector<int>({(1280 - c.width) / 2, (1024 - c.height) / 2, c.width, c.height}))
            << c.command;
    }
}

TEST_F(MainFrameTest, FullScreenOnceThenWindowedWithAFreshMenu) {
    f.frame->command(CMD_FULL_SCREEN_KEY);
    EXPECT_TRUE(f.window.isFullScreen());
    EXPECT_FALSE(f.window.hasMenuBar());
    int x, y, w, h;
    outer(x, y, w, h);
    // Full screen overhangs the desktop: it starts at -2 and is 12 larger each way, so the right
    // edge is at 1290 and the bottom at 1034.
    EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({-2, -2, 1292, 1036}));
    int menus = f.window.menuBarsSet();
    f.frame->command(CMD_FULL_SCREEN);
    EXPECT_EQ(f.window.menuBarsSet(), menus) << "the second time changes nothing";
    // Round 0 leaves full screen; round 1 starts windowed and must end with the same menu, size
    // and position.
    for (int round = 0; round < 2; ++round) {  // also when already windowed
        f.frame->command(CMD_WINDOWED_KEY);
        EXPECT_FALSE(f.window.isFullScreen());
        ASSERT_TRUE(f.window.hasMenuBar());
        for (int p = 0; p < 5; ++p) EXPECT_TRUE(f.window.isMenuEnabled(p));
        outer(x, y, w, h);
        EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({240, 212, 800, 600}));
    }
}

// Records the modal dialogs run and ends each as Escape would.
struct RecordingRunner : DialogRunner {
    // Installs itself for its own lifetime. The default nullptr is applied before this body runs,
    // so it doesn't overwrite the saved runner.
    RecordingRunner() { previous = setDialogRunner(this); }
    ~RecordingRunner() override { setDialogRunner(previous); }
    int runModal(DialogFrame& d) override {
        ran.push_back(d.templateId());
        d.initDialog();
        d.onCancel();
        return d.result();
    }
    void showModeless(DialogFrame&) override {}
    std::vector<int> ran;
    DialogRunner* previous = nullptr;
};

TEST_F(MainFrameTest, ServerInfoIsForMultiplayerOnly) {
    RecordingRunner runner;
    f.g().singlePlayer = 1;
    f.frame->command(CMD_SERVER_INFO);
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_EQ(f.ui.boxes[0].text, "This is a MultiPlayer Option Only");
    EXPECT_EQ(f.ui.boxes[0].caption, "MultiPlayer Option");
    EXPECT_TRUE(runner.ran.empty());
    f.g().singlePlayer = 0;
    f.frame->command(CMD_SERVER_INFO);
    // The box list isn't cleared between the two commands, so a count still at 1 means no second
    // box appeared.
    EXPECT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_EQ(runner.ran, std::vector<int>{203}) << "the world information";
}

// Each command is sent twice. CMD_GAME_INFO and CMD_GAME_INFO_KEY share one dialog, so four
// commands must still log a single create.
TEST_F(MainFrameTest, ModelessDialogsOpenOnce) {
    for (int command : {CMD_OPTIONS, CMD_SPELL_SELECTION, CMD_FAMILY_INFO, CMD_CHANGE_CLASS, CMD_GAME_INFO,
                        CMD_GAME_INFO_KEY}) {
        f.frame->command(command);
        f.frame->command(command);
    }
    for (const char* name :
         {"CDlgOptions", "CDlgSpellSelection", "CDlgFamily", "CDlgChangeCharClass", "CDlgGameInfo"})
        EXPECT_EQ(std::count(hubLog().begin(), hubLog().end(), std::string(name) + ".create"), 1) << name;
}

TEST_F(MainFrameTest, SavingQuestsProgramsAndPages) {
    f.g().characterSlot = 3;
    // Keys 10 to 15 should arrive in order as the last six integers of the save message, after the
    // slot number 3 and a 1.
    for (int i = 0; i < 6; ++i) f.g().spellKeys[i] = 10 + i;
    f.g().heroInTransit = 1;
    // While heroInTransit is set, saving sends nothing; the same command goes through once it is
    // cleared.
    f.frame->command(CMD_SAVE_CHARACTER);
    EXPECT_TRUE(f.takeSent().empty());
    f.g().heroInTransit = 0;
    f.frame->command(CMD_SAVE_CHARACTER);
    f.frame->command(CMD_QUEST_INFO);
    std::vector<SentMessage> sent = f.takeSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].type, ClientMsgType::SAVE_CHARACTER);
    EXPECT_EQ(sent[0].ints, (std::vector<int>{3, 1, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(sent[1].type, ClientMsgType::REQUEST_QUEST_STATUS);
    EXPECT_TRUE(sent[1].ints.empty());

    f.frame->command(CMD_WORLD_SERVER);
    EXPECT_TRUE(f.ui.boxes.empty());
    f.frame->command(CMD_MAP_MAKER);
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_EQ(f.ui.boxes[0].text, "Unable to run application!");
    EXPECT_EQ(f.ui.boxes[0].caption, "Error");
    f.g().homePage = "https://example.test/a b;rm -rf x";
    f.frame->command(CMD_HOME_PAGE);
    // Three starts, because the refused map maker is counted as well; the home page is therefore
    // at index 2.
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[0], (std::vector<std::string>{"OrrinServer"}));
    EXPECT_EQ(started[2], (std::vector<std::string>{"xdg-open", "https://example.test/a b;rm -rf x"}))
        << "the address is one argument, never a command line";
}

// Three clients run in turn on one settings directory. The inner scopes destroy each of the first
// two before the next reads what it left behind.
TEST(MainFrameRestartTest, AnOpenGameInformationDialogReopensAtTheNextStart) {
    // A writable array, since mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/orrin-settings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string settings = pattern;
    {
        ClientFixture f(false, settings);
        f.initialUpdate();
        f.frame->command(CMD_GAME_INFO);
        f.frame->command(CMD_EXIT);
        f.advance(10, 10);
        EXPECT_TRUE(f.frame->isDestroyed());
        EXPECT_EQ(f.comm->shutdowns, 1);
    }
    {
        ClientFixture next(false, settings);
        next.initialUpdate();
        EXPECT_TRUE(next.g().dlgGameInfo->isOpen());
        // Closed before the exit this time, so the third start must find the dialog shut.
        next.g().dlgGameInfo->close();
        next.frame->command(CMD_EXIT);
        next.advance(10, 10);
    }
    ClientFixture last(false, settings);
    last.initialUpdate();
    EXPECT_FALSE(last.g().dlgGameInfo->isOpen());
    std::filesystem::remove_all(settings);
}

TEST(ClientScreensTest, ShowingScreensAndTheControlWindow) {
    ClientFixture f;
    f.initialUpdate();
    hubLog().clear();
    f.g().setCurrentScreen(nullptr);
    EXPECT_TRUE(hubLog().empty());
    EXPECT_EQ(f.g().currentScreenName, "StartScr");
    f.g().showScreen(f.g().scrMain.get(), 1);
    // Remembers the control window's address; a window rebuilt by the second showScreen would fail
    // the comparison below.
    HostWindow* made = f.g().dlgControl->window();
    f.g().showScreen(f.g().scrMain.get(), 1);
    EXPECT_TRUE(f.g().dlgControl->isOpen());
    EXPECT_EQ(f.g().dlgControl->window(), made);  // the open window is not made twice
    EXPECT_EQ(f.g().currentScreenName, "ScrMain");
    EXPECT_EQ(currentWindowType(), 1);
}

}  // namespace
