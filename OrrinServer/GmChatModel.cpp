/*
 * Keeps the state behind the chat dialog: the chosen target, the disabled controls and the texts
 * of both boxes. clickTarget() lets one target button be ticked at a time by disabling the others,
 * refreshPlayers() fills the players list and playerIds_ together, and send() uses the selected
 * row to find the client id. The box texts are held here as well as in the controls, so open() can
 * put them back when the dialog is shown again.
 */
#include "OrrinServer/GmChatModel.h"

#include "OrrinServer/TableFiles.h"
#include "platform/log/Diag.h"
#include "platform/ui/OperatorUi.h"

using namespace gm_chat_ids;

GmChatModel::GmChatModel(ConsoleServices& services) : services_(services) {}

void GmChatModel::enable(int id, bool on) {
    if (on)
        disabled_.erase(id);
    else
        disabled_.insert(id);
}

void GmChatModel::open(PageControls& c) {
    // The tick and the disabled buttons are set up once; later openings keep the operator's last
    // choice.
    if (!initialised_) {
        initialised_ = true;
        c.checked[TO_ALL] = 1;
        for (int id : {TO_GM, TO_PLAYER, PLAYERS}) enable(id, false);
    }
    c.text[INCOMING] = incoming_;
    c.text[OUTGOING] = outgoing_;
}

void GmChatModel::clickTarget(int buttonId, PageControls& c) {
    // The controls still show the state before the click, so an unticked button is the one being
    // ticked now.
    const bool nowSet = c.checkOf(buttonId) == 0;
    c.checked[buttonId] = nowSet ? 1 : 0;
    if (!nowSet) {
        for (int id : {TO_ALL, TO_GM, TO_PLAYER}) enable(id, true);
        // The players list is already enabled while TO_PLAYER is ticked, so unticking that button
        // has nothing to restore.
        if (buttonId != TO_PLAYER) enable(PLAYERS, true);
        // With no target ticked there is nobody to send to, so Send stays disabled until a target
        // is chosen.
        enable(SEND, false);
        return;
    }
    enable(SEND, true);
    if (buttonId == TO_ALL) {
        for (int id : {TO_GM, TO_PLAYER, PLAYERS}) enable(id, false);
        target_ = TARGET_ALL;
    } else if (buttonId == TO_PLAYER) {
        for (int id : {TO_GM, TO_ALL}) enable(id, false);
        target_ = TARGET_PLAYER;
    } else if (buttonId == TO_GM) {
        for (int id : {TO_ALL, TO_PLAYER, PLAYERS}) enable(id, false);
        target_ = TARGET_GM;
    }
}

void GmChatModel::selectPlayer(const PageControls& c) {
    auto it = c.selection.find(PLAYERS);
    rememberedSelection_ = it == c.selection.end() ? -1 : it->second;
}

void GmChatModel::send(PageControls& c) {
    outgoing_ = singleLine(c.textOf(OUTGOING));
    int to = TARGET_ALL;
    // Matches TARGET_PLAYER, which is 0, and also a client id stored by an earlier send; either
    // way the row is read afresh, so a new selection takes effect.
    if (target_ >= 0) {
        auto it = c.selection.find(PLAYERS);
        const int row = it == c.selection.end() ? -1 : it->second;
        if (row < 0 || row >= static_cast<int>(playerIds_.size())) {
            operatorUi().messageBox("Choose the player to send the message to.", "Chat", BoxButtons::Ok);
            return;
        }
        target_ = to = playerIds_[row];
        diagOut("Sending message to %d\n", to);
    }
    ServiceResult r = services_.gameMasterChat(to, outgoing_);
    if (r == ServiceResult::NoHero) diagOut("Could Not findCL for %d\n", to);
    if (r == ServiceResult::TimedOut) diagOut("The world did not answer: the message was not sent\n");
    outgoing_.clear();
    c.text[OUTGOING] = outgoing_;
}

void GmChatModel::clearIncoming(PageControls& c) {
    services_.clearChatLog();
    incoming_.clear();
    c.text[INCOMING] = incoming_;
}

void GmChatModel::refreshPlayers(PageControls& c) {
    std::vector<PlayerRow> rows;
    if (services_.playerRows(rows) != ServiceResult::Done) return;
    std::vector<std::string>& names = c.entries[PLAYERS];
    names.clear();
    playerIds_.clear();
    for (const PlayerRow& r : rows) {
        // Clients without a hero are left out of both lists, which keeps row i of the names and
        // playerIds_[i] the same client.
        if (!r.hasHero) continue;
        names.push_back(r.name);
        playerIds_.push_back(r.clientId);
    }
    // A remembered row beyond the new list becomes -1: row 4 cannot stay selected among three
    // names.
    c.selection[PLAYERS] = rememberedSelection_ < static_cast<int>(names.size()) ? rememberedSelection_ : -1;
}

void GmChatModel::refreshIncoming(PageControls& c) {
    std::vector<std::string> lines;
    // An empty log matches the starting count of 0, so the box keeps its opening text until the
    // first line arrives.
    if (services_.chatLog(lines) != ServiceResult::Done || lines.size() == shownLines_) return;
    incoming_.clear();
    for (const std::string& l : lines) incoming_ += l + "\r\n";
    c.text[INCOMING] = incoming_;
    shownLines_ = lines.size();
}
