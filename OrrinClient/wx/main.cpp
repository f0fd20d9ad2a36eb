// OrrinClient: the game client on the desktop. Parses its flags, sends its diagnostics to
// client.out and client.err, refuses a second running client, starts the desktop windows, opens
// the connection and runs the game loop until the game ends.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/display.h>
#include <wx/timer.h>
#include <wx/wx.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "OrrinClient/ClientGlobals.h"
#include "OrrinClient/ClientView.h"
#include "OrrinClient/MainFrame.h"
#include "OrrinClient/ScriptDriver.h"
#include "OrrinClient/TcpComm.h"
#include "OrrinClient/wx/WxDialogView.h"
#include "client/dialogs/LoginDialog.h"
#include "client/view/ClientMap.h"
#include "platform/config/ConfigStore.h"
#include "platform/config/InstanceLock.h"
#include "platform/log/Diag.h"
#include "platform/sound/sdl/SdlSoundDevice.h"
#include "platform/ui/HeadlessWindow.h"
#include "platform/ui/wx/WxHostWindow.h"
#include "platform/ui/wx/WxOperatorUi.h"
#include "qel/foundation/FileIO.h"
#include "qel/foundation/Random.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_GraphicsSystem.h"
#include "qel/graphics/Surface.h"

namespace {

// An empty string means the flag was not given, and main branches on that: no user brings up the
// log-on dialog, and no script or control socket means no ScriptDriver.
struct Flags {
    std::string server = "127.0.0.1";
    int port = 3010;
    int listenPort = 3011;
    bool single = false;
    std::string user;
    std::string passwordFile;
    std::string base;
    std::string configDir;
    bool seeded = false;
    uint32_t seed = 0;
    std::string script;
    std::string control;
    bool allowSecond = false;
    bool allowOtherPeers = false;
    bool dialogWindows = false;
    std::string serverProgram;
    std::string world;
};

// The text is fixed, so a new flag needs an entry here as well as a branch in parse. Help goes to
// stdout, complaints to stderr.
void usage(FILE* to) {
    std::fprintf(
        to,
        "usage: OrrinClient [--server A.B.C.D] [--port N] [--listen-port N] [--mode tcp|single]\n"
        "                   [--user NAME] [--password-file FILE] [--base DIR] [--config-dir DIR]\n"
        "                   [--seed N] [--script FILE] [--control SOCKET] [--allow-second-instance]\n"
        "                   [--allow-other-peers] [--dialog-windows] [--server-program FILE]\n"
        "                   [--world DIR]\n");
}

// Accepts a whole decimal number from 1 to 65535 and leaves out untouched otherwise. "3010"
// passes; "3010x" fails because end stops at the x, an empty text because end never moves, and
// "65536" by range.
bool parsePort(const char* text, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!end || *end || end == text || v < 1 || v > 65535) return false;
    out = static_cast<int>(v);
    return true;
}

// 0 to go on, otherwise the exit code.
int parse(int argc, char** argv, Flags& f) {
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            usage(stdout);
            // Help must stop the program without counting as an error: main turns this negative
            // result into exit code 0.
            return -1;
        }
        // The flags without a value are matched first and skip the rest of the loop body, so one
        // of them can stand last on the command line and never swallows the argument after it.
        if (flag == "--allow-second-instance") {
            f.allowSecond = true;
            continue;
        }
        // Packets are read from other addresses than the server's too.
        if (flag == "--allow-other-peers") {
            f.allowOtherPeers = true;
            continue;
        }
        // The dialogs are desktop windows under a script too (the script's player answers them
        // with the desktop's pointer).
        if (flag == "--dialog-windows") {
            f.dialogWindows = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "OrrinClient: %s needs a value\n", flag.c_str());
            usage(stderr);
            return 2;
        }
        // Steps over the value as well, so the loop continues with the next flag. A flag given
        // twice keeps its last value.
        const char* value = argv[++i];
        bool ok = true;
        if (flag == "--server") {
            f.server = value;
        } else if (flag == "--port") {
            ok = parsePort(value, f.port);
        } else if (flag == "--listen-port") {
            ok = parsePort(value, f.listenPort);
        } else if (flag == "--mode") {
            // f.single is set even for a bad mode, which does no harm because parse then returns 2
            // and main leaves at once.
            ok = !std::strcmp(value, "tcp") || !std::strcmp(value, "single");
            f.single = !std::strcmp(value, "single");
        } else if (flag == "--user") {
            f.user = value;
        } else if (flag == "--password-file") {
            f.passwordFile = value;
        } else if (flag == "--base") {
            f.base = value;
        } else if (flag == "--config-dir") {
            f.configDir = value;
        } else if (flag == "--seed") {
            char* end = nullptr;
            f.seed = static_cast<uint32_t>(std::strtoul(value, &end, 10));
            ok = end && !*end && end != value;
            // Kept apart from the number because 0 is a seed like any other: "--seed 0" still
            // fixes the random numbers.
            f.seeded = true;
        } else if (flag == "--script") {
            f.script = value;
        } else if (flag == "--control") {
            f.control = value;
        } else if (flag == "--server-program") {
            f.serverProgram = value;
        } else if (flag == "--world") {
            f.world = value;
        } else {
            std::fprintf(stderr, "OrrinClient: unknown flag %s\n", flag.c_str());
            usage(stderr);
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "OrrinClient: bad value for %s: %s\n", flag.c_str(), value);
            return 2;
        }
    }
    return 0;
}

// provideBase takes no argument and hands out a pointer into this string, so the string has to
// outlive main's locals and stay unchanged once the provider is registered.
std::string baseFolder;
const char* provideBase() {
    return baseFolder.c_str();
}

// The handlers only set these flags, because little else is allowed inside a signal handler. The
// view's stepHook reads them later and does the real work on the main thread.
volatile sig_atomic_t raiseRequested = 0;
volatile sig_atomic_t stopRequested = 0;
void onRaise(int) {
    raiseRequested = 1;
}
void onStop(int) {
    stopRequested = 1;
}

class WxLoopHost : public LoopHost {
public:
    // A message that is already signalled ends the wait before it starts. One that arrives during
    // the desktop wait relies on main having tied the message event to WxSession::wake.
    void waitForEvents(AutoResetEvent& messageEvent, uint32_t ms) override {
        if (messageEvent.wait(0)) return;
        WxSession::waitForEvents(ms);
    }
    void pumpEvents() override { WxSession::pump(); }
};

// The desktop's message boxes, with the game going on underneath: a timer of the box's own loop
// runs the client's turns (without pumping, which is the box's).
class NestingOperatorUi : public OperatorUi {
public:
    // Blocks until the box is answered, while the timer steps the game every 10 ms. Without a
    // view, as before the main window exists or after the loop has ended, the box is shown with no
    // game steps.
    BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxButtons buttons,
                         BoxIcon icon) override {
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (view) view->nestedStep(0, false);
        });
        if (view) timer.Start(10);
        BoxAnswer a = inner_.messageBox(text, caption, buttons, icon);
        timer.Stop();
        return a;
    }
    std::optional<std::string> chooseFile(const FileChoice& choice) override {
        return inner_.chooseFile(choice);
    }
    ClientView* view = nullptr;

private:
    WxOperatorUi inner_;
};

// Only a running client is asked to come to the front, never whatever process the lock file
// names.
bool isClientProcess(int pid) {
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/%d/exe", pid);
    // readlink writes no terminating zero, so one byte of the buffer is held back for the one
    // added below.
    ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0) return false;
    target[n] = 0;
    const char* name = std::strrchr(target, '/');
    // Only the first 11 characters count, so a client whose file was replaced while it ran, which
    // Linux shows as "OrrinClient (deleted)", is still recognised.
    return std::strncmp(name ? name + 1 : target, "OrrinClient", 11) == 0;
}

// Makes each folder along the path in turn, since mkdir makes only the last part. For "/a/b" it
// tries "/a", then "/a/b"; starting at index 1 skips the leading slash. A folder that already
// exists is fine, and an empty path does nothing.
bool makeFolders(const std::string& path) {
    std::string part;
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/') {
            part = path.substr(0, i);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Flags flags;
    if (int rc = parse(argc, argv, flags)) return rc < 0 ? 0 : rc;

    std::string password;
    // Only the first line is the password. An unreadable or wholly empty file ends the program
    // here, before the redirection below, so the message still reaches the caller's stderr.
    if (!flags.passwordFile.empty()) {
        std::ifstream in(flags.passwordFile);
        if (!in || !std::getline(in, password)) {
            std::fprintf(stderr, "OrrinClient: cannot read the password file %s\n",
                         flags.passwordFile.c_str());
            return 2;
        }
    }
    // The names are relative, so both files land in the folder the client was started from, and
    // "w" empties them at each start.
    if (!std::freopen("client.out", "w", stdout) || !std::freopen("client.err", "w", stderr)) {
        std::perror("OrrinClient: client.out");
        return 1;
    }
    // Has to come before the first use of configFolder(), as both the folder creation and the lock
    // file below depend on it.
    if (!flags.configDir.empty()) setConfigFolder(flags.configDir);
    if (!makeFolders(configFolder())) diagErr("OrrinClient: cannot make %s\n", configFolder().c_str());
    if (!flags.base.empty()) {
        baseFolder = flags.base;
        setBasePathProvider(provideBase);
    }
    if (flags.seeded) QEL_Random::setFixedSeed(flags.seed);
    // Installed before the lock is taken: by default SIGUSR1 would end the process, and a second
    // client may send it as soon as the lock names this one.
    signal(SIGUSR1, onRaise);
    signal(SIGTERM, onStop);
    signal(SIGINT, onStop);

    if (!WxSession::start()) {
        diagErr("OrrinClient: no display\n");
        return 1;
    }
    // The control and game-screens windows are desktop windows too.
    useWxHostWindows();
    wxSize display = wxGetDisplaySize();
    setHeadlessDesktopSize(display.GetWidth(), display.GetHeight());

    std::unique_ptr<ScriptDriver> driver;
    NestingOperatorUi desktopUi;
    if (!flags.script.empty() || !flags.control.empty()) {
        driver = std::make_unique<ScriptDriver>();
        // A script file wins over a control socket; with both flags given, the socket is never
        // opened.
        bool ok = flags.script.empty() ? driver->openControl(flags.control) : driver->openFile(flags.script);
        if (!ok) return 1;
        setOperatorUi(driver.get());
    } else {
        setOperatorUi(&desktopUi);
    }

    InstanceLock lock(configFolder() + "/client.lock");
    // The operator interface is already set at this point because the refusal is shown through it.
    // With --allow-second-instance the lock is not even tried.
    if (!flags.allowSecond && !lock.acquire()) {
        operatorUi().messageBox("You already have a Orrindel Client Running!", "Client Running Error",
                                BoxButtons::Ok);
        // The pid must be positive: kill would send the signal to the whole process group for 0
        // and to every process it may reach for -1. The signal sets raiseRequested in the running
        // client.
        if (int pid = lock.holderPid(); pid > 0 && isClientProcess(pid)) ::kill(pid, SIGUSR1);
        return 0;
    }
    if (!checkDisplayMode(display.GetWidth(), display.GetHeight())) return 0;

    setSoundDeviceOpener(SdlSoundDevice::open);
    initGraphicsLibrary(CLIENT_CONFIG_FILE);
    int rc = 0;
    ClientGlobals& globals = clientGlobals();
    globals.listenPort = flags.listenPort;
    globals.acceptAnyPeer = flags.allowOtherPeers ? 1 : 0;
    globals.serverProgram = flags.serverProgram;
    globals.worldFolder = flags.world;
    // The dialogs are desktop windows, except under a script: there a modal dialog ends as
    // Escape ends it, so nothing waits for a window the script cannot answer (unless the script
    // asked for the windows).
    WxDialogRunner dialogs;
    if (!driver || flags.dialogWindows) setDialogRunner(&dialogs);
    // Without a player named on the command line, the log-on dialog asks for one and opens the
    // connection before the main window exists; closing it ends the program.
    bool connected = false;
    if (flags.user.empty()) {
        std::unique_ptr<CDLGLOGIN> login = makeDialog<CDLGLOGIN>();
        // A log-on dialog that could not be made exits with 1, one the player closed with 0. Both
        // undo the setup made so far, as the main window does not exist yet.
        if (!login || login->doModal() != DialogFrame::IDOK) {
            setDialogRunner(nullptr);
            resetClientGlobals();
            shutdownGraphicsLibrary();
            setOperatorUi(nullptr);
            WxSession::stop();
            return login ? 0 : 1;
        }
        connected = true;
    }
    {
        // This block's closing brace destroys the view, host, frame and window, in that order, so
        // the view goes before the objects it was given, and all of them before the graphics
        // library shuts down.
        WxHostWindow window(CLIENT_TITLE, FRAME_WIDTH, FRAME_HEIGHT);
        window.setFixedFrame();
        MainFrame frame(&window);
        WxLoopHost host;
        ClientView view(&window, &frame, &host);
        view.messageEvent().setAlsoWake(WxSession::wake);
        frame.setView(&view);
        window.setEvents(&view);
        frame.create();
        window.show();
        desktopUi.view = &view;
        if (driver) {
            driver->attach(&view);
            // Returns JSON members without the outer braces, for instance
            // "frame":[800,600],"menus":[1,1,0,1,1], with 1 for each enabled menu.
            driver->describeHost = [&window] {
                int w, h;
                window.outerSize(w, h);
                std::string menus;
                for (int p = 0; p < 5; ++p)
                    menus += std::string(p ? "," : "") + (window.isMenuEnabled(p) ? "1" : "0");
                return "\"title\":" + ScriptDriver::jsonString(window.title()) + ",\"frame\":[" +
                       std::to_string(w) + "," + std::to_string(h) + "],\"menus\":[" + menus + "]";
            };
            // Counts the pixels in which the window on screen differs from the render surface; 0
            // is a perfect match and -1 means there was nothing to compare.
            driver->screenMismatches = [&window](int which) {
                MGL_GraphicsSystem* gs = isGraphicsLibraryUp() ? graphicsSystemFor(which) : nullptr;
                Surface* render = gs ? gs->getRenderDC() : nullptr;
                // The main view's window, or the window the system is attached to.
                const WxHostWindow* shown =
                    which == 0 ? &window : dynamic_cast<const WxHostWindow*>(gs ? gs->getWindowHandle() : nullptr);
                if (!render || !shown) return -1;
                int w = 0, h = 0;
                shown->clientSize(w, h);
                // Only the area both have in common is compared, so a size difference alone is not
                // counted.
                w = std::min(w, render->width()), h = std::min(h, render->height());
                std::vector<uint32_t> shot(static_cast<size_t>(w) * h);
                if (w <= 0 || h <= 0 || !shown->capture(shot.data(), w, h)) return -1;
                int bad = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        bad += shot[static_cast<size_t>(y) * w + x] !=
                               WxHostWindow::rgb888(static_cast<uint16_t>(render->getPixel(x, y)));
                return bad;
            };
        }
        view.stepHook = [&] {
            if (driver) driver->poll();
            if (raiseRequested) {
                // Cleared before raising, so a signal that arrives meanwhile sets it again and is
                // handled at the next step.
                raiseRequested = 0;
                window.raise();
            }
            // This flag is never cleared, so endGame is repeated at each step until the loop
            // stops. A stop signal during the log-on dialog waits here too.
            if (stopRequested) clientGlobals().endGame();
        };

        ClientGlobals& g = clientGlobals();
        if (!flags.user.empty()) g.userName = flags.user.c_str();
        if (!password.empty()) g.password = password.c_str();
        // Does nothing when the log-on dialog has already opened the connection; otherwise a
        // failed connection ends the game.
        view.connect = [&flags, connected] {
            if (!connected && connectToServer(flags.server, flags.port, flags.single) != 0)
                clientGlobals().endGame();
        };
        // Until now the runner's parent was null, so the log-on dialog had no owner window.
        dialogs.parent = wxGetTopLevelParent(window.clientWindow());
        dialogs.tick = [&view] { view.nestedStep(0, false); };
        view.initialUpdate();
        frame.paint();
        view.run();
        // From here on boxes and dialogs must no longer step the view, which is destroyed at the
        // end of this block; the driver and the window let go of it for the same reason.
        desktopUi.view = nullptr;
        dialogs.tick = nullptr;
        if (driver) driver->attach(nullptr);
        window.setEvents(nullptr);
        window.hide();
    }
    destroyClientMap();
    resetClientGlobals();
    // The dialog runner and the operator interface are locals of main, so the global pointers to
    // them are cleared before main returns.
    setDialogRunner(nullptr);
    shutdownGraphicsLibrary();
    setOperatorUi(nullptr);
    WxSession::stop();
    return rc;
}
