// Texts for the player (message boxes, NPC and quest texts), quest offers, the map-link error
// and teleports. Texts go to the modeless information window, which keeps the text it shows
// while it is open; a quest text opens the quest window for the offer that came before it.
#include <string>

#include "OrrinClient/ClientGlobals.h"
#include "OrrinClient/ServerMessageHandlers.h"
#include "client/view/ClientMap.h"
#include "platform/log/Diag.h"
#include "platform/ui/OperatorUi.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/Quest.h"

namespace {

constexpr int KIND_NPC_TEXT = 0, KIND_QUEST_TEXT = 1;
constexpr int ORDINARY_QUEST = 0, SPECIAL_QUEST = 999;
constexpr int MESSAGE_BOX_LINES = 5;

void showText(ClientGlobals& g, const char* caption, const std::string& text) {
    if (!text.empty() && g.dlgInformation) g.dlgInformation->show(caption, text);
}

// Sends a teleport to the cell and map and keeps it as the action to repeat after the next map.
void teleport(ClientGlobals& g, const MsgFields& f) {
    const int x = f.ints[0], y = f.ints[1];
    g.outBuffer.putByte(ClientMsgType::TELEPORT);
    g.outBuffer.pushInt(x);
    g.outBuffer.pushInt(y);
    g.outBuffer.pushString(f.strings[0].getText());
    g.outBuffer.send();
    g.pendingAction = ClientMsgType::TELEPORT;
    g.pendingX = x;
    g.pendingY = y;
    g.pendingMap = f.strings[0];
}

}  // namespace

void ServerMessageHandlers::messageBox(ClientGlobals& g, const MsgFields& f) {
    std::string text;
    for (int k = 0; k < MESSAGE_BOX_LINES; ++k) text += f.strings[static_cast<size_t>(k)].getText();
    showText(g, f.strings[MESSAGE_BOX_LINES].getText(), text);
}

void ServerMessageHandlers::npcTextBox(ClientGlobals& g, const MsgFields& f) {
    showText(g, "NPC Text Information", f.strings[0].getText());
}

void ServerMessageHandlers::textLine(ClientGlobals& g, const MsgFields& f) {
    const int last = f.ints[0], kind = f.ints[1];
    textAccumulator_ += f.strings[0];
    if (last == 0) return;
    const std::string text = textAccumulator_.getText();
    textAccumulator_ = "";
    if (kind == KIND_NPC_TEXT) {
        showText(g, "NPC Text Information", text);
    } else if (kind == KIND_QUEST_TEXT) {
        if (questPending_ != 1 || text.empty() || !pendingQuest_ || !g.dlgQuestAssign ||
            g.dlgQuestAssign->isOpen())
            return;
        // The window shows a copy of the offer; the offer itself stays here.
        g.dlgQuestAssign->setQuest(
            text, *pendingQuest_,
            specialQuestPending_ ? CDlgQuetAssign::MODE_CURRENT : CDlgQuetAssign::MODE_OFFER);
        g.dlgQuestAssign->create();
        specialQuestPending_ = 0;
    }
}

void ServerMessageHandlers::questRecord(ClientGlobals& g, const MsgFields&) {
    questPending_ = 0;
    MsgReadCursor c(current_, static_cast<int>(currentEnd_ - current_));
    std::unique_ptr<SpecialQuest> quest = readQuestMsg(c);
    if (!quest) return;
    if (quest->offerMode == ORDINARY_QUEST) {
        const int level = g.hero ? g.hero->stats[ClientHero::LEVEL] : 0;
        if (level < quest->minLevel) {
            showText(g, "NPC Quest Text Information",
                     "You need to be at least level " + std::to_string(quest->minLevel) + ". " +
                         "To begin this quest. Come back and see me when you reach this level");
            g.outBuffer.putByte(ClientMsgType::CANCEL_QUEST);
            g.outBuffer.send();
            if (g.hero) g.hero->questNumber = -1;
            pendingQuest_.reset();
            return;
        }
        questPending_ = 1;
        pendingQuest_ = std::move(quest);
    } else if (quest->offerMode == SPECIAL_QUEST) {
        questPending_ = 1;
        specialQuestPending_ = 1;
        pendingQuest_ = std::move(quest);
    }
}

void ServerMessageHandlers::noQuest(ClientGlobals&, const MsgFields&) {
    operatorUi().messageBox("You are currently not on a quest.", "Quest Information", BoxButtons::Ok);
}

void ServerMessageHandlers::mapLinkError(ClientGlobals& g, const MsgFields& f) {
    if (ClientMap* map = existingClientMap()) map->linkTransit = 0;
    operatorUi().messageBox(std::string("Link Error For Map ") + f.strings[0].getText(), "Map Error",
                            BoxButtons::Ok);
}

void ServerMessageHandlers::gmTeleport(ClientGlobals& g, const MsgFields& f) {
    teleport(g, f);
}

void ServerMessageHandlers::returnPosition(ClientGlobals& g, const MsgFields& f) {
    if (f.ints[0] < 0 || f.ints[1] < 0) return;
    teleport(g, f);
}
