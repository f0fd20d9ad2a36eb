/*
 * Holds the chat state in members and mirrors it into the window. Received lines only pile up in a
 * store until a timer tick turns them into the incoming text, while typed text goes from the
 * outgoing box, or from keys of the main view, to send(). Actions change the members, bump
 * revision and call updateData(false); exchange() copies the members to the controls and reads
 * back only the typed text and one box. The target set by the last ticked box decides who gets the
 * next line.
 */
#include "client/dialogs/CDlgChat.h"

#include <cctype>

#include "OrrinClient/ClientGlobals.h"
#include "client/dialogs/DialogTooltips.h"
#include "platform/log/Diag.h"
#include "qel/foundation/ClientMsgTypes.h"

namespace {
constexpr int ALL = 0, PRIVATE = 1, MASTER = 2;
// Same order as the indexes above, because exchange() pairs BOXES[i] with checked[i] and
// boxEnabled[i].
constexpr int BOXES[3] = {CDlgChat::BOX_ALL, CDlgChat::BOX_PRIVATE, CDlgChat::BOX_MASTER};
}  // namespace

const DialogTemplate& CDlgChat::dialogTemplateOf() {
    using namespace ctl_style;
    // Positions in the template's font list further down, so reordering the fonts would change the
    // labels and the edits.
    constexpr int BOLD = 0, PLAIN = 1;
    static const DialogTemplate t = {
        199,
        "Chat",
        453,
        138,
        {"MS Sans Serif", 8},
        123,
        true,
        dlg_colours::PARCHMENT,
        ColourScheme::Ink,
        {{SEND, "SENDCHAT"}, {CLEAR, "CHATCLEAR"}},
        {{"Book Antiqua", 10, true}, {"Book Antiqua", 10}},
        Placement::GameWindow,
        "chat.txt",
        chatTooltipKeys(),
        {{1023, ControlType::Label, "Incoming Messages", 7, 4, 150, 10, 0, BOLD},
         {INCOMING, ControlType::Edit, "", 7, 15, 300, 50, READ_ONLY | MULTI_LINE | VSCROLL | BORDER, PLAIN},
         {1024, ControlType::Label, "OutGoing Messages", 7, 68, 150, 10, 0, BOLD},
         {OUTGOING, ControlType::Edit, "", 7, 79, 300, 32, MULTI_LINE | BORDER, PLAIN},
         {1026, ControlType::Label, "Players Online", 315, 4, 130, 10, 0, BOLD},
         {PLAYERS, ControlType::ListBox, "", 315, 15, 130, 56, BORDER},
         {BOX_ALL, ControlType::CheckBox, "Send to All Players", 315, 75, 130, 10},
         {BOX_PRIVATE, ControlType::CheckBox, "Private Message", 315, 87, 130, 10},
         {BOX_MASTER, ControlType::CheckBox, "Send to Game Master", 315, 99, 130, 10},
         {SEND, ControlType::PictureButton, "Send", 7, 114, 132, 20},
         {CLEAR, ControlType::PictureButton, "Clear", 150, 114, 132, 20}},
    };
    return t;
}

CDlgChat::CDlgChat() : DialogFrame(dialogTemplateOf()) {}

std::optional<ControlColours> CDlgChat::namedColours(int id, ControlKind) const {
    if (id == INCOMING || id == OUTGOING)
        return ControlColours{false, dlg_colours::BLACK, dlg_colours::PARCHMENT, BrushKind::Own};
    return std::nullopt;
}

void CDlgChat::exchange(bool save) {
    // Reads back only the text and the "all" box; the other two reach checked[] through
    // targetClicked().
    if (save) {
        outgoingText = control(OUTGOING).text;
        checked[ALL] = control(BOX_ALL).check != 0;
        return;
    }
    control(INCOMING).text = incomingText;
    control(OUTGOING).text = outgoingText;
    for (int i = 0; i < 3; ++i) {
        control(BOXES[i]).check = checked[i] ? 1 : 0;
        control(BOXES[i]).enabled = boxEnabled[i];
    }
    ControlState& list = control(PLAYERS);
    // The rows are rebuilt on each push, so without clearing them every refresh would append the
    // players again.
    list.items.clear();
    for (const auto& row : players.rows) list.items.push_back(row.text);
    list.selection = players.selection;
    list.enabled = listEnabled;
}

void CDlgChat::onCommand(int id) {
    if (id == SEND)
        send();
    else if (id == CLEAR)
        clear();
    else if (id == BOX_ALL || id == BOX_PRIVATE || id == BOX_MASTER)
        targetClicked(id, control(id).check != 0);
    else
        DialogFrame::onCommand(id);
}

void CDlgChat::onSelChange(int id) {
    if (id == PLAYERS) playerSelected(control(id).selection);
}

void CDlgChat::onTextChange(int id) {
    if (id == OUTGOING) {
        // Keeps the member level with the box after every edit. The timers call updateData(false)
        // while the player types, and that would otherwise write an older text over the newer one.
        outgoingText = control(id).text;
        outgoingSelected = false;
    }
}

void CDlgChat::onInitDialog() {
    // The first opening starts as if "Send to All Players" had just been ticked: the other two
    // boxes and the player list are locked.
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
    setInitialFocus(OUTGOING);
    ++scrollRequests;
    ++revision;
}

// Touches neither incomingText nor the view. Several lines arriving between two ticks therefore
// cost a single rebuild in timerTick().
void CDlgChat::addLine(const std::string& line) {
    if (static_cast<int>(lines.size()) >= MAX_LINES) lines.clear();
    lines.push_back(line);
    linesChanged_ = true;
}

void CDlgChat::typeChar(int key) {
    // Keys of the main view: the chat window comes forward, whatever the key.
    activateWindow(OUTGOING);
    if (key == 13) {
        send();
        return;
    }
    // Backspace empties the whole line, not just its last character.
    if (key == 8) {
        outgoingText.clear();
        outgoingSelected = false;
        ++revision;
        updateData(false);
        return;
    }
    if (key < 20 || key > 126) return;
    const char c = static_cast<char>(std::tolower(key));
    // A selected text is replaced by the first key only. With the opening text selected, 'H' (72)
    // gives "h", and a following 'I' gives "hi".
    if (outgoingSelected) outgoingText.clear();
    outgoingSelected = false;
    outgoingText += c;
    ++revision;
    updateData(false);
    activateWindow(OUTGOING);
}

void CDlgChat::send() {
    ClientGlobals& g = clientGlobals();
    // Fetches what stands in the box; with the window closed, outgoingText is sent as it is.
    if (isOpen()) updateData(true);
    // After a private send, target holds a player id instead of TARGET_PLAYER, so the test covers
    // every value from 0 up. With 7 left from the last send, the selected row is still read again.
    if (target >= TARGET_PLAYER) {
        // A private line goes to the chosen player only; with no row chosen it is kept.
        if (!players.hasSelection()) {
            diagOut("No player chosen for the private message: not sent\n");
            return;
        }
        target = players.selectedData();
    }
    diagOut("Sending Message to %d\n", target);
    // The order is the message layout: type byte, target, text.
    g.outBuffer.putByte(ClientMsgType::CHAT);
    g.outBuffer.pushInt(target);
    g.outBuffer.pushString(outgoingText.c_str());
    g.outBuffer.send();
    outgoingText.clear();
    outgoingSelected = false;
    ++scrollRequests;
    ++revision;
    updateData(false);
    activateWindow(OUTGOING);
}

void CDlgChat::clear() {
    incomingText.clear();
    lines.clear();
    // Goes back to 0 together with the store and the flag, so the next line tick sees nothing new
    // and returns early.
    shownLineCount = 0;
    linesChanged_ = false;
    ++scrollRequests;
    ++revision;
    updateData(false);
}

void CDlgChat::playerSelected(int row) {
    players.select(row);
    selectedPlayerIndex = players.selection;
}

void CDlgChat::targetClicked(int box, bool nowChecked) {
    // Any other id gives -1 and is ignored.
    const int index = box == BOX_ALL ? ALL : box == BOX_PRIVATE ? PRIVATE : box == BOX_MASTER ? MASTER : -1;
    if (index < 0) return;
    checked[index] = nowChecked;
    if (nowChecked) {
        // Ticking a box locks the other two until it is unticked. BOX_PRIVATE gives {false, true,
        // false}, enables the player list and sets the target to 0, which send() replaces with the
        // selected player's id.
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
    updateData(false);
}

void CDlgChat::timerTick(int id) {
    if (id == TIMER_PLAYERS) {
        players.clear();
        for (const auto& [name, playerId] : clientGlobals().playerList) players.addSorted(name, playerId);
        players.select(selectedPlayerIndex);
        ++revision;
        updateData(false);
    } else if (id == TIMER_LINES) {
        // A fresh store can hold as many lines as were shown: what counts is that lines came.
        if (lineCount() == shownLineCount && !linesChanged_) return;
        linesChanged_ = false;
        // The text is built anew from the whole store. Lines "a->x" and "b->y" become
        // "a->x\r\nb->y\r\n", since a multi-line edit control breaks lines on the CR LF pair.
        incomingText.clear();
        for (const std::string& line : lines) {
            incomingText += line;
            incomingText += "\r\n";
            ++scrollRequests;
        }
        shownLineCount = lineCount();
        ++revision;
        updateData(false);
    }
}
