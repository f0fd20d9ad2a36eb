// The "Chat" window of a multiplayer game: the lines the server relayed, the players on line,
// and the line the player types for all players (target -1), one player (0 or more: the id of
// the selected row) or the game master (-2).
//
// The received lines collect whether the window is open or not (at most 51: the 52nd starts a
// fresh store holding it alone). Two timers of the window bring the store and the player list
// into it: timer 1 (1000 ms) rebuilds the list, timer 2 (500 ms) the incoming box when lines
// came. Everything here outlives the window; the view mirrors the state and calls the actions.
// User-interface thread only.
#pragma once

#include <string>
#include <vector>

#include "client/dialogs/ChoiceList.h"
#include "client/dialogs/DialogFrame.h"

class CDlgChat : public DialogFrame {
public:
    static constexpr int TARGET_ALL = -1, TARGET_GAME_MASTER = -2, TARGET_PLAYER = 0;
    static constexpr int MAX_LINES = 51;
    static constexpr int TIMER_PLAYERS = 1, TIMER_LINES = 2;
    static constexpr int TIMER_PLAYERS_MS = 1000, TIMER_LINES_MS = 500;
    // The target boxes: "Send to All Players", "Private Message", "Send to Game Master".
    static constexpr int BOX_ALL = 1044, BOX_PRIVATE = 1045, BOX_MASTER = 1046;

    static constexpr int INCOMING = 1004, OUTGOING = 1005, PLAYERS = 1038, SEND = 1054, CLEAR = 1053;

    CDlgChat();
    static const DialogTemplate& dialogTemplateOf();

    bool isShown() const { return isOpen() != 0; }
    int lineCount() const { return static_cast<int>(lines.size()); }
    // A received line ("sender->text").
    void addLine(const std::string& line);

    // A key of the main view while the window is open (a virtual-key code).
    void typeChar(int key);
    // Send button, the hidden default button, Enter.
    void send();
    void clear();
    void playerSelected(int row);
    // A target box clicked, now checked or not.
    void targetClicked(int box, bool checked);
    void timerTick(int id);

    // The window's handlers.
    void onOk() override { send(); }
    void onCommand(int id) override;
    void onSelChange(int id) override;
    void onTextChange(int id) override;
    std::vector<std::pair<int, int>> windowTimers() const override {
        return {{TIMER_PLAYERS, TIMER_PLAYERS_MS}, {TIMER_LINES, TIMER_LINES_MS}};
    }
    void onTimer(int id) override { timerTick(id); }

    int target = TARGET_ALL;
    int shownLineCount = 0;
    std::vector<std::string> lines;
    std::string incomingText = "This is where the incoming chat messages go.";
    std::string outgoingText = "This is where you type your message";
    // Whether the outgoing box's whole text is selected (as focus leaves it), so that a typed
    // character replaces it; otherwise characters go at its end.
    bool outgoingSelected = false;
    ChoiceList players;
    // The row selected last, restored after every refresh of the list (kept for the process).
    int selectedPlayerIndex = 0;

    // The window's controls as the logic sets them.
    bool checked[3] = {true, false, false};  // all, private, game master
    bool boxEnabled[3] = {true, true, true};
    bool listEnabled = true;
    bool defaultButtonEnabled = true;
    // Bumped when the incoming box should scroll to its end.
    int scrollRequests = 0;
    int revision = 0;

protected:
    void onInitDialog() override;
    void exchange(bool save) override;
    std::optional<ControlColours> namedColours(int id, ControlKind kind) const override;

private:
    bool firstOpening_ = true;
    bool linesChanged_ = false;
};
