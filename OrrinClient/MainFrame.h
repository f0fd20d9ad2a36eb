// The client's top-level window: a fixed-size frame titled "Orrindel v1.24" around the main
// view, with the menu bar through which the player opens the game's windows and dialogs, saves
// the character, changes the window size or goes full screen, starts the server and map-editor
// programs and opens the maker's web pages. The title is what players see; a second client
// finds a running one by the lock in the settings folder (InstanceLock).
#pragma once

#include <string>
#include <vector>

#include "platform/ui/MenuModel.h"

class HostWindow;
class ClientView;

constexpr const char* CLIENT_TITLE = "Orrindel v1.24";
constexpr int FRAME_WIDTH = 650, FRAME_HEIGHT = 528;

// Menu commands.
enum MenuCommand : int {
    CMD_SAVE_CHARACTER = 32772,
    CMD_OPTIONS = 32778,
    CMD_EXIT = 57665,
    CMD_CONTROL_WINDOW = 32779,
    CMD_BACKPACK = 32780,
    CMD_HERO_INFO = 32781,
    CMD_STATS = 32782,
    CMD_SPELL_SELECTION = 32797,
    CMD_QUEST_INFO = 32799,
    CMD_FAMILY_INFO = 32800,
    CMD_CHANGE_CLASS = 32801,
    CMD_SERVER_INFO = 32813,
    CMD_640 = 32783,
    CMD_800 = 32784,
    CMD_1024 = 32785,
    CMD_1280 = 32786,
    CMD_FULL_SCREEN = 32804,
    CMD_WORLD_SERVER = 32787,
    CMD_MAP_MAKER = 32796,
    CMD_GAME_KEYS = 32809,
    CMD_GAME_ICONS = 32812,
    CMD_UPDATE_PAGE = 32789,
    CMD_HOME_PAGE = 32788,
    CMD_GAME_INFO = 32777,
    CMD_GAME_INFO_KEY = 32811,
    CMD_FULL_SCREEN_KEY = 32807,
    CMD_CLOSE_KEY = 32805,
    CMD_WINDOWED_KEY = 32806,
};

// Starts a program with its arguments, found along the search path; false when it cannot be
// started. Tests replace it.
using ProgramStarter = bool (*)(const std::vector<std::string>& argv);
ProgramStarter setProgramStarter(ProgramStarter starter);
bool startProgram(const std::vector<std::string>& argv);
// Opens a web page with the desktop's opener ("xdg-open", address: nothing reaches a shell);
// "Unable to run application!" when it cannot be started. False then.
bool openWebPage(const std::string& address);

class MainFrame {
public:
    explicit MainFrame(HostWindow* window);

    // The menu bar and accelerators of the client (menu 128).
    static MenuBar clientMenuBar();

    // Window creation: title, size and menu.
    void create();
    void setView(ClientView* view) { view_ = view; }
    void command(int id);
    // The first paint centres the frame on the desktop.
    void paint();
    // Focus back: every drawing surface is redrawn.
    void focusGained();
    // Stores whether the game-information dialog is open, then lets the view go.
    void destroy();
    bool isDestroyed() const { return destroyed_; }
    int isFullScreen() const { return fullScreen_; }

    // Programs the "World Builder" menu starts.
    std::string serverProgram = "OrrinServer";
    std::string mapEditorProgram = "Plotwerk";

private:
    void resizeTo(int width, int height);
    void fullScreen();
    void windowed();
    void openPage(const std::string& address);
    void run(const std::string& program);

    HostWindow* window_;
    ClientView* view_ = nullptr;
    int fullScreen_ = 0;
    bool painted_ = false;
    bool destroyed_ = false;
};
