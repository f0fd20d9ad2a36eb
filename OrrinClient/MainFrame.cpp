/*
 * Turns menu and accelerator commands into changes of the host window, calls on the shared client
 * state, or launches of other programs. The window goes through create(), paint(), command() calls
 * and finally destroy(); flags make a repeated paint or destroy harmless. Switching between full
 * screen and a window also drops or rebuilds the menu bar. Program launches, web pages included,
 * pass through one replaceable starter function, and the player sees a message box when a launch
 * fails.
 */
#include "OrrinClient/MainFrame.h"

#include <spawn.h>

#include "OrrinClient/CRegKey.h"
#include "OrrinClient/ClientGlobals.h"
#include "OrrinClient/ClientView.h"
#include "client/dialogs/WorldInfoDialog.h"
#include "platform/ui/HostWindow.h"
#include "platform/ui/OperatorUi.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_GraphicsSystem.h"

extern char** environ;

namespace {

// Launches argv[0] with the whole list as its argument vector and returns without waiting for the
// program to end. True means that the launch succeeded, not that the program did its work.
bool spawnProgram(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    // The spawn call wants mutable pointers and a null at the end; the pointers borrow from argv,
    // which outlives the call.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    return posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) == 0;
}

ProgramStarter starter = spawnProgram;

}  // namespace

// Null puts the built-in starter back, so startProgram() has a function to call after any
// replacement. The previous starter is returned so that a caller can restore it.
ProgramStarter setProgramStarter(ProgramStarter s) {
    ProgramStarter previous = starter;
    starter = s ? s : spawnProgram;
    return previous;
}

bool startProgram(const std::vector<std::string>& argv) {
    return starter(argv);
}

MainFrame::MainFrame(HostWindow* window) : window_(window) {}

MenuBar MainFrame::clientMenuBar() {
    MenuBar bar;
    bar.popups = {
        {"&Game",
         {{CMD_OPTIONS, "&Options"}, {CMD_SAVE_CHARACTER, "&Save Character"}, {0, ""}, {CMD_EXIT, "E&xit"}}},
        {"&Windows",
         {{CMD_CONTROL_WINDOW, "Control &Window"},
          {CMD_HERO_INFO, "&Hero Info"},
          {CMD_BACKPACK, "&BackPack"},
          {CMD_STATS, "&Stats && Skills"},
          {CMD_SPELL_SELECTION, "S&pell Selection"},
          {CMD_QUEST_INFO, "&Quest Info"},
          {CMD_FAMILY_INFO, "&Family Info"},
          {CMD_CHANGE_CLASS, "&Change Class"},
          {CMD_SERVER_INFO, "Ser&ver Info"}}},
        {"&Graphics",
         {{CMD_640, "&640 x 480"},
          {CMD_800, "&800 x 600"},
          {CMD_1024, "&1024 x 768"},
          {CMD_1280, "&1280 x 1024"},
          {CMD_FULL_SCREEN, "&Full Screen"}}},
        {"&World Builder", {{CMD_WORLD_SERVER, "&World Server"}, {CMD_MAP_MAKER, "&Map Maker"}}},
        {"&Help",
         {{CMD_GAME_KEYS, "&Game Keys"},
          {CMD_GAME_ICONS, "Game &Icons"},
          {0, ""},
          {CMD_UPDATE_PAGE, "Get Latest OD &Update"},
          {CMD_HOME_PAGE, "&Quorlane Web Page.."}}},
    };
    bar.accelerators = {
        {ACCEL_CTRL | ACCEL_ALT, 'A', CMD_GAME_INFO_KEY},
        {ACCEL_ALT, 'F', CMD_FULL_SCREEN_KEY},
        {ACCEL_CTRL | ACCEL_ALT, 'G', 32803},
        {ACCEL_ALT, 'Q', CMD_CLOSE_KEY},
        {ACCEL_CTRL | ACCEL_ALT, 'T', 32802},
        {ACCEL_ALT, 'W', CMD_WINDOWED_KEY},
        {ACCEL_CTRL | ACCEL_ALT, 'Z', 32810},
        {ACCEL_SHIFT, 46, 57635},
        {ACCEL_CTRL, 'X', 57635},
        {ACCEL_CTRL, 45, 57634},
        {ACCEL_SHIFT, 45, 57637},
        {ACCEL_CTRL, 'Z', 57643},
    };
    return bar;
}

void MainFrame::create() {
    window_->setTitle(CLIENT_TITLE);
    MenuBar bar = clientMenuBar();
    window_->setMenuBar(&bar);
    int x, y;
    // The current position is read first so that setting the size leaves the window where it is.
    window_->position(x, y);
    window_->moveOuter(x, y, FRAME_WIDTH, FRAME_HEIGHT);
}

void MainFrame::paint() {
    // Without this guard a later repaint would undo the player's own moving and resizing.
    if (painted_) return;
    painted_ = true;
    resizeTo(FRAME_WIDTH, FRAME_HEIGHT);
}

void MainFrame::focusGained() {
    for (int w = 0; w < 3; ++w) graphicsSystemFor(w)->invalidateAll();
}

void MainFrame::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    ClientGlobals& g = clientGlobals();
    CRegKey key;
    // The dialog's state is recorded before the view is destroyed; a dialog object that does not
    // exist counts as closed and stores 0. If the key cannot be created, the shutdown goes on
    // without the record.
    if (key.create(ConfigRoot::LocalMachine, "SOFTWARE\\Quorlane\\Orrindel\\Dialogs\\Dialog1") == REG_OK)
        key.setDword("OPEN", g.dlgGameInfo && g.dlgGameInfo->isOpen() ? 1 : 0);
    key.close();
    if (view_) view_->destroy();
}

// Sizes the window where it stands, then centres it. On a 1920 by 1080 desktop, 800 by 600 lands
// at (560, 240). A window wider than the desktop gets a negative x: 1280 on 1024 starts at -128.
void MainFrame::resizeTo(int width, int height) {
    int x, y, dw, dh;
    window_->position(x, y);
    desktopSize(dw, dh);
    window_->moveOuter(x, y, width, height);
    window_->moveOuter((dw - width) / 2, (dh - height) / 2, width, height);
}

void MainFrame::fullScreen() {
    if (fullScreen_) return;
    window_->setMenuBar(nullptr);
    fullScreen_ = 1;
    window_->setFullScreen(true);
    int dw, dh;
    desktopSize(dw, dh);
    // The frame is pushed past the desktop edges: at 1920 by 1080 it measures 1932 by 1092 from
    // (-2, -2), so it overhangs by 2 pixels at the left and top and by 10 at the right and bottom.
    window_->moveOuter(-2, -2, dw + 12, dh + 12);
}

// Has no early return, so it also resets a window that is not full screen. The size becomes 800 by
// 600 whatever it was before full screen.
void MainFrame::windowed() {
    window_->setFullScreen(false);
    MenuBar bar = clientMenuBar();
    window_->setMenuBar(&bar);
    fullScreen_ = 0;
    resizeTo(800, 600);
}

void MainFrame::run(const std::string& program) {
    if (!startProgram({program}))
        operatorUi().messageBox("Unable to run application!", "Error", BoxButtons::Ok);
}

bool openWebPage(const std::string& address) {
    // The desktop's opener takes the address as one argument: nothing in it reaches a shell.
    if (startProgram({"xdg-open", address})) return true;
    operatorUi().messageBox("Unable to run application!", "Error", BoxButtons::Ok);
    return false;
}

void MainFrame::openPage(const std::string& address) {
    openWebPage(address);
}

void MainFrame::command(int id) {
    ClientGlobals& g = clientGlobals();
    switch (id) {
        case CMD_OPTIONS:
            if (g.dlgOptions) g.dlgOptions->create();
            break;
        case CMD_SAVE_CHARACTER:
            // A save is skipped while the hero is in transit or when no view is attached.
            if (!g.heroInTransit && view_) view_->autoSave(1);
            break;
        case CMD_EXIT:
        case CMD_CLOSE_KEY:
            g.endGame();
            break;
        case CMD_CONTROL_WINDOW:
            g.showScreen(g.scrMain.get(), 1);
            break;
        case CMD_HERO_INFO:
            g.showScreensPage(0);
            break;
        case CMD_BACKPACK:
            g.showScreensPage(1);
            break;
        case CMD_STATS:
            g.showScreensPage(2);
            break;
        case CMD_SPELL_SELECTION:
            if (g.dlgSpellSelection) g.dlgSpellSelection->create();
            break;
        case CMD_QUEST_INFO:
            g.outBuffer.putByte(ClientMsgType::REQUEST_QUEST_STATUS);
            g.outBuffer.send();
            break;
        case CMD_FAMILY_INFO:
            if (g.dlgFamily) g.dlgFamily->create();
            break;
        case CMD_CHANGE_CLASS:
            if (g.dlgChangeCharClass) g.dlgChangeCharClass->create();
            break;
        case CMD_SERVER_INFO:
            if (g.singlePlayer) {
                operatorUi().messageBox("This is a MultiPlayer Option Only", "MultiPlayer Option",
                                        BoxButtons::Ok);
            } else {
                showWorldInfo();
            }
            break;
        case CMD_640:
            resizeTo(640, 480);
            break;
        case CMD_800:
            resizeTo(800, 600);
            break;
        case CMD_1024:
            resizeTo(1024, 768);
            break;
        case CMD_1280:
            resizeTo(1280, 1024);
            break;
        case CMD_FULL_SCREEN:
        case CMD_FULL_SCREEN_KEY:
            fullScreen();
            break;
        case CMD_WINDOWED_KEY:
            windowed();
            break;
        case CMD_GAME_INFO:
        case CMD_GAME_INFO_KEY:
            if (g.dlgGameInfo) g.dlgGameInfo->create();
            break;
        case CMD_WORLD_SERVER:
            run(serverProgram);
            break;
        case CMD_MAP_MAKER:
            run(mapEditorProgram);
            break;
        case CMD_GAME_KEYS:
        case CMD_GAME_ICONS: {
            // Both help entries share one dialog and differ in the page passed in, 0 for the keys
            // and 1 for the icons. The page is read for the log after doModal() returns.
            CDLGKeys keys(id == CMD_GAME_KEYS ? 0 : 1);
            keys.doModal();
            hubCall("CDLGKeys.page " + std::to_string(keys.page));
            break;
        }
        case CMD_UPDATE_PAGE:
            openPage(g.updatePage);
            break;
        case CMD_HOME_PAGE:
            openPage(g.homePage);
            break;
        default:
            break;
    }
}
