// The console on a virtual display: the program itself in an empty folder (its title, its two
// diagnostics files, its exit on SIGTERM), and the console window in this process on a test
// world (its tabs, Start Server on the real core, a scripted client listed).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "OrrinServer/ConsoleGuiBridge.h"
#include "OrrinServer/wx/ConsoleKits.h"
#include "OrrinServer/wx/ConsoleView.h"
#include "platform/ui/wx/WxControls.h"
#include "platform/ui/wx/WxGuiPoster.h"
#include "server/net/NetSettings.h"
#include "server/world/GameServer.h"
#include "server/world/ShapeMap.h"
#include "tests/support/MapFiles.h"
#include "tests/support/RecordingOperatorUi.h"
#include "tests/support/ScriptedClient.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/wx/GuiTestKit.h"
#include "tools/worldgen/WorldGen.h"

namespace {

// Works the console as an operator would: controls are found by number, text is pushed in, and
// clicks and selections are posted as events. Their effects arrive later, so each test waits with
// waitFor until a condition holds or time runs out. The fixture builds a sample world on disk,
// then the server, then the window, with the bridge and poster between the world and the display.
// Network settings are global and are reset before and after each test. This initializer registers
// the display session before the tests run, and googletest owns the object.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new WxSessionEnvironment);

// Finds the server beside the test's own folder, whatever the working folder is: a test at
// /b/tests/T gives /b/tests/../OrrinServer/OrrinServer.
std::string programPath() {
    char self[PATH_MAX] = {};
    // Since readlink adds no ending zero, the buffer starts zeroed and its last byte is kept free.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir(self, n > 0 ? static_cast<size_t>(n) : 0);
    return dir.substr(0, dir.rfind('/')) + "/../OrrinServer/OrrinServer";
}

// Polls every 20 ms and returns the exit code, or -1 if the child died from a signal or outlived
// the timeout. A late child is killed and then waited for, so no process is left behind.
int waitExit(pid_t pid, int timeoutMs) {
    int status = 0;
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

TEST(ConsoleProgram, StartsInAnEmptyFolderAndEndsOnSigterm) {
    // This must be a writable array, as mkdtemp replaces the X letters in place.
    char tmpl[] = "/tmp/orrin-console-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string folder = tmpl;
    const std::string title = folder + "/title.txt";
    pid_t pid = fork();
    if (pid == 0) {
        // The child leaves by _exit, which skips the exit handlers and output buffers copied from
        // the test process. The codes 126 and 127 tell a failed folder change from a failed start.
        if (chdir(folder.c_str()) != 0) _exit(126);
        execl(programPath().c_str(), "OrrinServer", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    bool shown = false;
    for (int i = 0; i < 150 && !shown; ++i) {
        // The shell writes the window's title into the file, and the command fails until the
        // window exists. With 150 tries 100 ms apart, the program has at least 15 seconds to
        // appear.
        shown = xdotool("search --name \"Orrindel Internet Server\" getwindowname > " + title) == 0;
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(shown);
    FILE* f = std::fopen(title.c_str(), "r");
    char line[128] = {};
    if (f) {
        if (!std::fgets(line, sizeof line, f)) line[0] = 0;
        std::fclose(f);
    }
    // The title is compared with the line end that xdotool prints after it.
    EXPECT_STREQ(line, "Orrindel Internet Server Ver 1.24\n");
    EXPECT_TRUE(std::filesystem::exists(folder + "/srv.out"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/srv.err"));
    kill(pid, SIGTERM);
    // Code 0 proves a regular exit: a death by the signal itself would give -1.
    EXPECT_EQ(waitExit(pid, 5000), 0);
    std::filesystem::remove_all(folder);
}

struct ConsoleWindow : ::testing::Test {
    WorldFixture world;
    RecordingOperatorUi ui;
    // The bridge holds a reference to the poster, so the poster is declared, and therefore built,
    // first. Both are pointers so that TearDown can choose when each goes.
    std::unique_ptr<WxGuiPoster> poster = std::make_unique<WxGuiPoster>();
    std::unique_ptr<ConsoleGuiBridge> bridge = std::make_unique<ConsoleGuiBridge>(*poster);
    wxFrame* frame = nullptr;
    ConsoleView* view = nullptr;

    void SetUp() override {
        resetNetSettings();
        netSettings().listenAddress = "127.0.0.1";
        // The port after the one the server listens on, so that the two cannot clash.
        netSettings().connectBackPort = testPortBase() + 1;
        // The sample world's tables, so that the world starts without a notice to the operator.
        ASSERT_TRUE(writeSampleWorld(world.baseDir()));
        ASSERT_TRUE(world.writeFile("maps/StartMap", ""));
        ASSERT_TRUE(storeMap(*patternedMap(64, 64), world.path("maps/StartMap")));
        // The tables and the start map must be on disk before this point, as the world is built
        // from that folder.
        world.buildServer();
        frame = new wxFrame(nullptr, wxID_ANY, "console", wxDefaultPosition, wxSize(640, 590));
        view = new ConsoleView(frame, world.server(), *bridge, {});
        frame->Show();
        ASSERT_TRUE(waitFor([&] { return frame->IsShownOnScreen(); }));
    }
    // Start Server on the test world; true once it runs.
    bool start() {
        // The world folder and the port have to be in their fields before the click, because
        // starting reads them from there.
        pushControlText(findControl(frame, 1013), world.baseDir());
        pushControlText(findControl(frame, 1106), std::to_string(testPortBase()));
        return postButtonClick(frame, 1007) && waitFor([&] { return view->serverPage().running(); });
    }
    wxWindow* showTab(size_t index) {
        // An earlier test's window that is still being taken down would cover a screenshot.
        for (wxWindow* w : wxTopLevelWindows)
            if (w != frame && w->IsShown()) w->Hide();
        // SetSelection sends the page change events, unlike ChangeSelection; through them the page
        // being left takes its fields back.
        view->sheet()->SetSelection(index);
        return view->sheet()->GetPage(index);
    }
    // What the window shows once it has painted the change.
    void shot(const std::string& name) {
        frame->Refresh();
        frame->Update();
        // A condition that is never true turns waitFor into a pause during which events are still
        // handled.
        waitFor([] { return false; }, 800);
        saveWindowPng(frame, name);
    }

    void TearDown() override {
        view->close();
        frame->Destroy();
        // Destroy only marks a frame for deletion, and the event loop deletes it later, so the
        // loop runs on before the parts behind the window are dropped.
        waitFor([] { return false; }, 200);
        // Left to the destructor, the bridge would go first, as members are destroyed in reverse
        // order; here the poster goes before it.
        poster.reset();
        bridge.reset();
        resetNetSettings();
    }
};

TEST_F(ConsoleWindow, TabsThenStartListsAClient) {
    ConsoleSheet* sheet = view->sheet();
    const char* tabs[] = {"Server", "Options", "World Info", "Skills",  "Tables",
                          "Items",  "Quests",  "NPC Text",   "Riddles", "Map Info"};
    ASSERT_EQ(sheet->GetPageCount(), 10u);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(fromWx(sheet->GetPageText(i)), tabs[i]);
    // The first activation gave the defaults.
    EXPECT_EQ(controlText(frame, 1008), "OD Server");
    EXPECT_EQ(controlText(frame, 1017), "Number of Players Allowed - 4");

    pushControlText(findControl(frame, 1013), world.baseDir());
    pushControlText(findControl(frame, 1106), std::to_string(testPortBase()));
    ASSERT_TRUE(postButtonClick(frame, 1007));
    ASSERT_TRUE(waitFor([&] { return view->serverPage().running(); }));
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().caption << ": " << ui.boxes.front().text;
    // Once the server runs, the start button is locked against a second start and the other button
    // becomes usable.
    EXPECT_FALSE(findControl(frame, 1007)->IsEnabled());
    EXPECT_TRUE(findControl(frame, 1016)->IsEnabled());

    ScriptedClient::Options o;
    o.address = testClientAddress(0);
    o.serverPort = testPortBase();
    o.connectBackPort = netSettings().connectBackPort;
    ScriptedClient client(o);
    ASSERT_TRUE(client.open());
    auto* list = static_cast<wxListCtrl*>(findControl(frame, 1006));
    EXPECT_TRUE(waitFor([&] {
        // The client has no loop of its own here, so it is pumped inside the condition while the
        // window's events are handled between tries.
        client.pump();
        return list->GetItemCount() == 1;
    }));
    // Each row carries the client's id as item data, which ties the row to its client
    // independently of the text shown.
    EXPECT_EQ(static_cast<unsigned>(list->GetItemData(0)), client.clientId());
    EXPECT_EQ(fromWx(list->GetItemText(0, 0)), "N/A");
    waitFor([] { return false; }, 300);  // the new row painted
    saveWindowPng(frame, "listed");
    // The clock runs once a second.
    EXPECT_TRUE(waitFor([&] { return controlText(frame, 1018).find("Seconds") != std::string::npos; }));
}

TEST_F(ConsoleWindow, TheOptionsPageShowsAndTakesBackItsFields) {
    ConsoleSheet* sheet = view->sheet();
    sheet->SetSelection(1);
    ASSERT_TRUE(waitFor([&] { return controlText(frame, 1064) == "0"; }));
    EXPECT_EQ(controlText(frame, 1048), "1/2 Sec");
    EXPECT_EQ(controlText(frame, 1092), "Startmap");
    EXPECT_EQ(controlText(frame, 1009), "Maps Directory [" + world.baseDir() + "]");
    // Row 3 replaces the "1/2 Sec" choice and must come back as 2000 once the page is left.
    ASSERT_TRUE(postSelection(frame, 1048, 3));
    pushControlText(findControl(frame, 1092), "StartMap");
    sheet->SetSelection(0);
    // Leaving the page took the choice back and tested the start map of the page's values: the
    // test's folder (".") has none.
    ASSERT_TRUE(waitFor([&] { return !ui.boxes.empty(); }));
    EXPECT_EQ(view->state().options.heroAttackTime, 2000);
    EXPECT_EQ(view->state().options.startMap, "StartMap");
    EXPECT_EQ(view->state().options.buyBackMinPercent, 0);
    // Exactly one box: leaving the page tests the start map once.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, ".\\maps\\StartMap StartMap Name or Directory could Not Be Found");
}

TEST_F(ConsoleWindow, TheWorldInfoPageShowsAndTakesBackItsTexts) {
    ConsoleSheet* sheet = view->sheet();
    sheet->SetSelection(2);
    wxWindow* page = sheet->GetPage(2);  // its ids are used on the Server page too
    ASSERT_TRUE(waitFor([&] { return controlText(page, 1010) == "Default Game Master"; }));
    EXPECT_EQ(controlText(page, 1008), "This world is under construction.");
    EXPECT_EQ(controlText(page, 1012), "No Message for Today");
    pushControlText(findControl(page, 1012), "Double gold\ntoday");
    sheet->SetSelection(0);
    ASSERT_TRUE(waitFor([&] { return view->state().worldInfo.messageOfTheDay == "Double gold\ntoday"; }));
    // The text goes from the field to the console's state and from there to the server settings,
    // with its line break kept.
    EXPECT_EQ(view->state().toServerSettings(nullptr).messageOfTheDay, "Double gold\ntoday");
}

TEST_F(ConsoleWindow, KitsOnTheDisplay) {
    // The History page is no tab; activating it twice inserts its columns once.
    HistoryPage* history = view->history();
    history->onSetActive();
    history->onSetActive();
    EXPECT_EQ(history->list()->GetColumnCount(), 6);

    // A run-time set on a page: typed text survives hiding, placed at the placeholder.
    wxWindow* page = view->sheet()->GetPage(2);
    // Each item gives a control's id, position, size and text; 3001 shows a label and 3002 takes
    // typing. Ids are looked up below the page, so they only need to be unique there.
    auto set = makeDynamicSetAt(
        page, {{0x82, 3001, 0, 0, 80, 20, "Label", {}}, {0x81, 3002, 0, 24, 80, 24, "", {}}}, 0);
    ASSERT_TRUE(set->showDialog(true));
    pushControlText(findControl(page, 3002), "typed");
    set->showDialog(false);
    // Hiding empties the control itself; the set keeps the typed text and puts it back when shown
    // again.
    EXPECT_EQ(controlText(page, 3002), "");
    EXPECT_FALSE(findControl(page, 3002)->IsShown());
    set->showDialog(true);
    EXPECT_EQ(controlText(page, 3002), "typed");
    EXPECT_EQ(controlText(page, 3001), "Label");

    // A modeless dialog clears its owner's pointer as it goes.
    DialogExtension* open = nullptr;
    // The dialog gets the address of the owner's pointer, sets it when it opens and clears it when
    // it ends. The pointer named dialog must not be used after the cancel below.
    auto* dialog = new DialogExtension(frame, "Modeless", &open);
    ASSERT_TRUE(dialog->createModeless());
    EXPECT_EQ(open, dialog);
    // Handed straight to the dialog's handler, this stands for a press of its Cancel button.
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    dialog->GetEventHandler()->ProcessEvent(cancel);
    EXPECT_TRUE(waitFor([&] { return open == nullptr; }));
}

TEST_F(ConsoleWindow, SkillsAndTablesShowTheSampleWorldsNames) {
    wxWindow* skills = showTab(3);
    auto* weapons = static_cast<wxListBox*>(findControl(skills, 1021));
    // The lists are filled some time after the tab is shown, so the row count is awaited before
    // any name is read.
    ASSERT_TRUE(waitFor([&] { return weapons->GetCount() == 34; }));
    EXPECT_EQ(fromWx(weapons->GetString(0)), "Dagger");
    EXPECT_EQ(fromWx(static_cast<wxListBox*>(findControl(skills, 1020))->GetString(0)), "Small_Rat");
    EXPECT_EQ(controlText(skills, 1008), "Sword Mastery");
    // The Attack box of the first skill is ticked; the magical types are off for a physical skill.
    EXPECT_TRUE(static_cast<wxCheckBox*>(findControl(skills, 1045))->GetValue());
    shot("skills");

    wxWindow* tables = showTab(4);
    auto* grid = static_cast<wxGrid*>(findControl(tables, 1051));
    ASSERT_TRUE(waitFor([&] { return grid->GetNumberRows() == 110; }));
    EXPECT_EQ(fromWx(grid->GetCellValue(0, 0)), "Small_Rat");
    EXPECT_EQ(fromWx(grid->GetCellValue(2, 4)), "Earth");
    EXPECT_EQ(fromWx(grid->GetColLabelValue(0)), "Monster Name");
    shot("tables");
    // This button switches the same grid to the spells; the row count going from 110 to 324 shows
    // that the change is done.
    ASSERT_TRUE(postButtonClick(tables, 1053));
    ASSERT_TRUE(waitFor([&] { return grid->GetNumberRows() == 324; }));
    EXPECT_EQ(fromWx(grid->GetCellValue(1, 0)), "Air Spell 1");
    // Searching backwards from position 0 can only match at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(fromWx(grid->GetCellValue(1, 13)).rfind("A spell of air, level 1.", 0), 0u);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ConsoleWindow, MapInfoListsTheRunningWorldsRegions) {
    ASSERT_TRUE(start());
    wxWindow* page = showTab(9);
    auto* regions = static_cast<wxListBox*>(findControl(page, 1019));
    ASSERT_TRUE(waitFor([&] { return regions->GetCount() == 1; }));
    // A second region, as when a hero first takes the link into the wood.
    ASSERT_TRUE(
        world.runOnWorld([] { ASSERT_NE(ShapeMaps::get().loadShapeMap(nullptr, "DarkWood"), nullptr); }));
    // A failed ASSERT inside the lambda only leaves the lambda, so this wait is also what stops
    // the test if the region was not loaded.
    ASSERT_TRUE(waitFor([&] { return regions->GetCount() == 2; }));
    // The region loaded later stands in row 0, so its name is checked before that row is selected.
    EXPECT_EQ(fromWx(regions->GetString(0)), "DarkWood");
    EXPECT_EQ(fromWx(regions->GetString(1)), "Startmap");  // as the start map was asked for
    ASSERT_TRUE(postSelection(page, 1019, 0));
    auto* links = static_cast<wxListCtrl*>(findControl(page, 1101));
    ASSERT_TRUE(waitFor([&] { return links->GetItemCount() > 0; }));
    EXPECT_EQ(fromWx(links->GetItemText(0, 1)), "ToTown");
    EXPECT_EQ(controlText(page, 1014), "Links in Region DarkWood");
    shot("mapinfo");  // after a tick with the region shown
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ConsoleWindow, WorldInfoUnopenedGivesTheDefaultsAndTypingStopsAt512) {
    // The World Info tab has not been opened yet, so the settings must be right without its fields
    // having been filled.
    const ServerSettings unopened = view->state().toServerSettings(nullptr);
    EXPECT_EQ(unopened.gmName, "Default Game Master");
    EXPECT_EQ(unopened.worldInfo, "This world is under construction.");
    EXPECT_EQ(unopened.messageOfTheDay, "No Message for Today");

    wxWindow* page = showTab(2);
    auto* info = static_cast<wxTextCtrl*>(findControl(page, 1008));
    ASSERT_TRUE(waitFor([&] { return fromWx(info->GetValue()) == "This world is under construction."; }));
    // ChangeValue empties the field without sending a text event, so the page sees only the typing
    // that follows.
    info->ChangeValue("");
    // The click gives the field the keyboard focus; without it the typed keys would go elsewhere.
    ASSERT_TRUE(clickWindow(info));
    // The Backspace comes after the 600 letters: 511 left means 512 were kept.
    ASSERT_EQ(xdotool("type --delay 1 " + std::string(600, 'a')), 0);
    ASSERT_EQ(xdotool("key BackSpace"), 0);
    // The 600 letters travel one by one through the display, hence the timeout of a full minute.
    ASSERT_TRUE(waitFor([&] { return info->GetValue().length() == 511; }, 60000))
        << info->GetValue().length();
    showTab(0);
    EXPECT_EQ(view->state().worldInfo.worldInfo, std::string(511, 'a'));
}

TEST_F(ConsoleWindow, ChatOpensOneWindowThatKeepsItsTargetButtons) {
    auto chatWindow = [] {
        for (wxWindow* w : wxTopLevelWindows)
            if (fromWx(w->GetLabel()) == "Chat" && w->IsShown()) return w;
        // The cast gives both returns the same type, which the lambda needs to deduce its result.
        return static_cast<wxWindow*>(nullptr);
    };
    ASSERT_TRUE(postButtonClick(frame, 1020));
    ASSERT_TRUE(waitFor([&] { return chatWindow() != nullptr; }));
    wxWindow* chat = chatWindow();
    EXPECT_TRUE(static_cast<wxCheckBox*>(findControl(chat, 1037))->GetValue());
    EXPECT_FALSE(findControl(chat, 1019)->IsEnabled());
    EXPECT_FALSE(findControl(chat, 1039)->IsShown());
    ASSERT_TRUE(postButtonClick(frame, 1020));  // a second "Chat" raises the same window
    // Nothing is expected to change, so there is no condition to wait for; the pause gives a
    // wrongly opened second window time to appear.
    waitFor([] { return false; }, 200);
    int windows = 0;
    // Hidden windows are counted too, unlike in chatWindow, so a second one that was made but not
    // shown would be found.
    for (wxWindow* w : wxTopLevelWindows) windows += fromWx(w->GetLabel()) == "Chat" ? 1 : 0;
    EXPECT_EQ(windows, 1);
    saveWindowPng(chat, "chat");
    chat->Close();
    EXPECT_TRUE(waitFor([&] { return chatWindow() == nullptr; }));
}

}  // namespace
