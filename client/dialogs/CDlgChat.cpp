#include "client/dialogs/CDlgChat.h"

#include <cctype>

#include "OrrinClient/ClientGlobals.h"
#include "platform/log/Diag.h"
#include "qel/foundation/ClientMsgTypes.h"

namespace {
constexpr int ALL = 0, PRIVATE = 1, MASTER = 2;
}

void CDlgChat::initDialog() {
    if (firstOpening_) {
        firstOpening_ = false;
        checked[ALL] = true;
        checked[PRIVATE] = checked[MASTER] = false;
        boxEnabled[ALL] = true;
        boxEnabled[PRIVATE] = boxEnabled[MASTER] = false;
        listEnabled = false;
    } else {
        // The template's states, with "Send to All Players" as it was last read.
        checked[PRIVATE] = checked[MASTER] = false;
        boxEnabled[ALL] = boxEnabled[PRIVATE] = boxEnabled[MASTER] = true;
        listEnabled = true;
    }
    // Focus in the outgoing box selects its text.
    outgoingSelected = true;
    ++focusRequests;
    ++scrollRequests;
    ++revision;
}

void CDlgChat::addLine(const std::string& line) {
    if (static_cast<int>(lines.size()) >= MAX_LINES) lines.clear();
    lines.push_back(line);
    linesChanged_ = true;
}

void CDlgChat::typeChar(int key) {
    if (key == 13) {
        send();
        return;
    }
    if (key == 8) {
        outgoingText.clear();
        outgoingSelected = false;
        ++revision;
        return;
    }
    if (key < 20 || key > 126) return;
    const char c = static_cast<char>(std::tolower(key));
    if (outgoingSelected) outgoingText.clear();
    outgoingSelected = false;
    outgoingText += c;
    ++focusRequests;
    ++revision;
}

void CDlgChat::send() {
    ClientGlobals& g = clientGlobals();
    if (target >= TARGET_PLAYER) {
        // A private line goes to the chosen player only; with no row chosen it is kept.
        if (!players.hasSelection()) {
            diagOut("No player chosen for the private message: not sent\n");
            return;
        }
        target = players.selectedData();
    }
    diagOut("Sending Message to %d\n", target);
    g.outBuffer.putByte(ClientMsgType::CHAT);
    g.outBuffer.pushInt(target);
    g.outBuffer.pushString(outgoingText.c_str());
    g.outBuffer.send();
    outgoingText.clear();
    outgoingSelected = false;
    ++scrollRequests;
    ++focusRequests;
    ++revision;
}

void CDlgChat::clear() {
    incomingText.clear();
    lines.clear();
    shownLineCount = 0;
    linesChanged_ = false;
    ++scrollRequests;
    ++revision;
}

void CDlgChat::playerSelected(int row) {
    players.select(row);
    selectedPlayerIndex = players.selection;
}

void CDlgChat::targetClicked(int box, bool nowChecked) {
    const int index = box == BOX_ALL ? ALL : box == BOX_PRIVATE ? PRIVATE : box == BOX_MASTER ? MASTER : -1;
    if (index < 0) return;
    checked[index] = nowChecked;
    if (nowChecked) {
        for (int other = 0; other < 3; ++other) boxEnabled[other] = other == index;
        listEnabled = index == PRIVATE;
        defaultButtonEnabled = true;
        target = index == ALL ? TARGET_ALL : index == PRIVATE ? TARGET_PLAYER : TARGET_GAME_MASTER;
    } else {
        // The choice is open again; the target stays what it was.
        for (bool& e : boxEnabled) e = true;
        listEnabled = true;
        defaultButtonEnabled = false;
    }
    ++revision;
}

void CDlgChat::timerTick(int id) {
    if (id == TIMER_PLAYERS) {
        players.clear();
        for (const auto& [name, playerId] : clientGlobals().playerList) players.addSorted(name, playerId);
        players.select(selectedPlayerIndex);
        ++revision;
    } else if (id == TIMER_LINES) {
        // A fresh store can hold as many lines as were shown: what counts is that lines came.
        if (lineCount() == shownLineCount && !linesChanged_) return;
        linesChanged_ = false;
        incomingText.clear();
        for (const std::string& line : lines) {
            incomingText += line;
            incomingText += "\r\n";
            ++scrollRequests;
        }
        shownLineCount = lineCount();
        ++revision;
    }
}
