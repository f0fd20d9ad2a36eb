// Drives a running client from a script, for tests and demonstrations: commands come one a line
// from a file or from a local control socket, and every command gets one line of JSON back (on
// the socket, or for a file as a "driver: " diagnostic). While a script drives the client it is
// also the client's operator: message boxes wait for the script's "answer".
//
// Commands:
//   wait message TEXT   until a message box whose text contains TEXT has been shown
//   wait screen NAME    until the screen NAME is the one shown last
//   wait state N        until the connection state is N
//   click X Y [right]   a button press and release at (X, Y) of the main view
//   key VK              a key (virtual-key code) going down and up on the main view
//   menu ID             the main window's menu command ID
//   answer yes|no|ok|cancel|retry   answers the open message box
//   png WINDOW FILE     the render surface of window 0, 1 or 2 as a PNG file (client area)
//   dump                screen, connection state, in-game flag, hero (class, level, stats,
//                       skills, whether placed, its cell, map), scroll, the main view's
//                       screen origin, the last pointer position on it, the backpack, equipment,
//                       gold, spellbook and merchant rows, the control and game-screens windows
//                       (open and attached flags of each, then the screen shown), the quest
//                       window (open, caption), the information window (open, caption, text), the walk
//                       marker, a free cell five off with its pixel, the map's links, and what
//                       the host adds
//   create SLOT NAME CLASS SEX   creates a character in the slot
//   list                asks for the account's characters; answers with the slots known now
//   play SLOT           plays the character of the slot
//   wait placed         until the own hero's figure stands on the shown map
//   merchant NPC X Y    talks to the merchant NPC on cell (X, Y): its stock comes to the screen
//   where NAME [N]      the middle of a game-screens widget on surface 2 (row N, yes, no, points,
//                       plus N, minus N, done), and that point on the desktop ("screen")
//   rows                the merchant's row prices and pending marks
//   front               the front screens: the start screen's enter button place, the slot
//                       screen's labels, whether the main view shows the world screen, and the
//                       creation screen's create button, sex, class and name
//   match [WINDOW]      how many pixels of window 0 (the main view, the default), 1 or 2 on screen
//                       differ from its render surface (the host's capture; -1 without one)
//   pixel C R           the main view's pixel of fine cell (C, R) and whether a click walks there
//   figures             the shown map's NPCs (name, role, cell, middle on the main view) and
//                       other figures (sprite id, cell, middle, dead flag, name, level, body
//                       points), the own hero left out
//   still               stops the figures and every animation on frame 0 (a repeatable picture)
//   send TYPE INT...    sends a message of ints to the server, as a screen would
//   menu ID             carries out a command of the main frame's menu (32772 Save Character)
//   quit                ends the game as the menu's Exit does
//   objects             the objects lying on the shown map (fine cell, middle on the main view)
//   items               the backpack's filled slots (slot, kind, name), the hero's quest number,
//                       kills and body points
// Waits hold the commands behind them until they are met; the script's reader decides how long
// it waits for an answer. On the control socket a wait not met when the reader's next command
// comes is given up: it is answered {"cmd":"wait","ok":false,"error":"given up"} and the next
// command runs.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/OperatorUi.h"

class ClientView;

class ScriptDriver : public OperatorUi {
public:
    ScriptDriver() = default;
    ~ScriptDriver() override;
    ScriptDriver(const ScriptDriver&) = delete;
    ScriptDriver& operator=(const ScriptDriver&) = delete;

    bool openFile(const std::string& path);
    // Listens on a Unix socket at path (replacing a stale socket file) for one reader at a time.
    bool openControl(const std::string& path);
    void attach(ClientView* view) { view_ = view; }

    // Takes what arrived and carries out what it can; with block set, waits up to ms for a line.
    void poll(int ms = 0);

    BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxButtons buttons,
                         BoxIcon icon = BoxIcon::None) override;
    std::optional<std::string> chooseFile(const FileChoice& choice) override;

    // More "key":value pairs for dump (without braces), from the host.
    std::function<std::string()> describeHost;
    // Pixels of a window's capture (0 the main view, 1 the control window, 2 the game-screens
    // window) that differ from its render surface; -1 when the host cannot capture it.
    std::function<int(int window)> screenMismatches;

    static std::string jsonString(const std::string& text);

private:
    // True when the command is done (answered); false to try again later.
    bool execute(const std::string& line);
    void reply(const std::string& json);
    void readLines();

    ClientView* view_ = nullptr;
    std::deque<std::string> lines_;
    std::string partial_;
    int fileFd_ = -1, listenFd_ = -1, connFd_ = -1;
    std::string socketPath_;
    bool fileEnded_ = false;

    struct Box {
        std::string text, caption;
    };
    std::vector<Box> boxes_;
    bool boxOpen_ = false;
    std::optional<BoxAnswer> answer_;
};

// An uncompressed PNG of 5:6:5 pixels (stride in pixels). False when the file cannot be written.
bool writePng565(const std::string& path, const uint16_t* pixels, int width, int height, int stride);
