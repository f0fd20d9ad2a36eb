#include "client/dialogs/QuestGoldDialogs.h"

#include "OrrinClient/ClientGlobals.h"
#include "platform/log/Diag.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/Quest.h"

// --- Quest ---

void CDlgQuetAssign::setQuest(const std::string& text, const Quest& quest, int questMode) {
    questText = text;
    questNumber = quest.questNumber;
    mode = questMode;
    giverText = quest.giverName.getText();
    receiverText = quest.takerName.getText();
    itemText = quest.itemName.getText();
    rewardValue = quest.reward;
    if (mode == MODE_CURRENT) {
        questCaption = "Quest Information";
        questionText = "Do You want to delete this quest?";
    } else {
        questCaption = "Quest Assignment";
        questionText = "Do You Accept this Quest?";
    }
}

namespace {
// Dropping a quest leaves with the client's next frame.
void cancelQuest(ClientGlobals& g) {
    g.outBuffer.putByte(ClientMsgType::CANCEL_QUEST);
    g.outBuffer.release();
    g.hero->questNumber = -1;
}
}  // namespace

void CDlgQuetAssign::yes() {
    ClientGlobals& g = clientGlobals();
    if (mode == MODE_CURRENT)
        cancelQuest(g);
    else
        g.hero->questNumber = questNumber;
    close();
}

void CDlgQuetAssign::no() {
    if (mode != MODE_CURRENT) cancelQuest(clientGlobals());
    close();
}

// --- Drop Gold ---

bool CDlgGoldAmount::open(int x, int y, const Piles& selected) {
    if (isOpen()) return false;
    dropX = x;
    dropY = y;
    piles = selected;
    return create();
}

void CDlgGoldAmount::initDialog() {
    dropGold = 0;
    inPackGold = 0;
    for (int pile : piles)
        if (pile > 0) inPackGold += pile;
    totalGold = inPackGold;
    ++revision;
}

void CDlgGoldAmount::sliderMoved(int position) {
    if (position < 0) position = 0;
    if (position > totalGold) position = totalGold;
    inPackGold = totalGold - position;
    dropGold = position;
    ++revision;
}

void CDlgGoldAmount::ok() {
    ClientGlobals& g = clientGlobals();
    // Nothing chosen, nothing dropped.
    if (dropGold > 0 && g.scrBackpack) {
        if (dropGold < totalGold) {
            int remaining = dropGold;
            for (int slot = 0; slot < SLOTS; ++slot) {
                const int pile = piles[static_cast<size_t>(slot)];
                if (pile <= 0) continue;
                if (pile < remaining) {
                    g.scrBackpack->dropItem(slot / COLUMNS, slot % COLUMNS);
                    remaining -= pile;
                    diagOut("[%d] I have dropped[%d] from SLot[%d] for a total of %d\n", dropGold, pile, slot,
                            remaining);
                    continue;
                }
                diagOut("[%d]Pile[%d][%d] Bigger than what I need to drop %d\n", dropGold, pile, slot,
                        remaining);
                g.outBuffer.putByte(ClientMsgType::DROP_GOLD);
                g.outBuffer.pushInt(remaining);
                g.outBuffer.pushInt(slot);
                g.outBuffer.pushInt(dropX);
                g.outBuffer.pushInt(dropY);
                g.outBuffer.send();
                break;
            }
        } else {
            for (int slot = 0; slot < SLOTS; ++slot)
                if (piles[static_cast<size_t>(slot)] > 0)
                    g.scrBackpack->dropItem(slot / COLUMNS, slot % COLUMNS);
        }
    }
    close();
}
