/*
 * Runs two windows that act on the hero's belongings: a yes-or-no question about a quest, and a
 * slider that picks an amount of gold to drop. The opener hands over the data before the window is
 * made, exchange shows it, and the answer goes to the hero, the backpack or the outgoing buffer in
 * ClientGlobals. In the quest window, mode decides what yes and no mean. In the gold window, the
 * amounts to keep and to drop add up to the total taken at opening, and ok turns the chosen amount
 * into whole piles and, for a part of the total, one message.
 */
#include "client/dialogs/QuestGoldDialogs.h"

#include "OrrinClient/ClientGlobals.h"
#include "client/dialogs/DialogTooltips.h"
#include "platform/log/Diag.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/Quest.h"

// --- Quest ---

const DialogTemplate& CDlgQuetAssign::dialogTemplateOf() {
    using namespace ctl_style;
    // Positions in the font list below, given as the last value of a control's entry. The gold
    // dialog numbers its own list differently, so these values cannot be shared.
    constexpr int PLAIN = 0, LABEL = 1;
    static const DialogTemplate t = {
        157,
        "Quest Information",
        283,
        213,
        {"MS Sans Serif", 8},
        123,
        true,
        dlg_colours::ROSE_GREY,
        ColourScheme::Dark,
        {{YES, "YES1"}, {NO, "NO1"}},
        {{"Book Antiqua", 10}, {"Elixir", 12}},
        Placement::GameWindow,
        "quest assign.txt",
        questAssignTooltipKeys(),
        {{TEXT, ControlType::Edit, "", 8, 8, 267, 80, MULTI_LINE | VSCROLL | BORDER, PLAIN},
         {1017, ControlType::Label, "Quest Giver", 8, 96, 60, 12, 0, LABEL},
         {GIVER, ControlType::Edit, "", 74, 94, 200, 14, READ_ONLY | BORDER},
         {1018, ControlType::Label, "Quest Receiver", 8, 114, 60, 12, 0, LABEL},
         {RECEIVER, ControlType::Edit, "", 74, 112, 200, 14, READ_ONLY | BORDER},
         {1019, ControlType::Label, "Quest Item", 8, 132, 60, 12, 0, LABEL},
         {ITEM, ControlType::Edit, "", 74, 130, 200, 14, READ_ONLY | BORDER},
         {1020, ControlType::Label, "Quest Reward", 8, 150, 60, 12, 0, LABEL},
         {REWARD, ControlType::Edit, "", 74, 148, 60, 14, READ_ONLY | DIGITS | BORDER},
         {QUESTION, ControlType::Label, "Do Your Accept this Quest?", 8, 168, 267, 12, 0, LABEL},
         {YES, ControlType::PictureButton, "Yes", 60, 186, 49, 18},
         {NO, ControlType::PictureButton, "No", 172, 186, 49, 18}},
    };
    return t;
}

CDlgQuetAssign::CDlgQuetAssign() : DialogFrame(dialogTemplateOf()) {}

std::optional<ControlColours> CDlgQuetAssign::namedColours(int id, ControlKind) const {
    // The quest text takes the same colour that the template gives the window.
    if (id == TEXT) return ControlColours{false, std::nullopt, dlg_colours::ROSE_GREY, BrushKind::Own};
    return std::nullopt;
}

void CDlgQuetAssign::exchange(bool save) {
    exchangeText(save, TEXT, questText);
    exchangeText(save, GIVER, giverText);
    exchangeText(save, RECEIVER, receiverText);
    exchangeText(save, ITEM, itemText);
    exchangeInt(save, REWARD, rewardValue);
    // Replaces the label's template text with the question setQuest chose for the mode.
    exchangeText(save, QUESTION, questionText);
}

void CDlgQuetAssign::onCommand(int id) {
    if (id == YES)
        yes();
    else if (id == NO)
        no();
    else
        DialogFrame::onCommand(id);
}

// The caption is read only when the window is initialised, so a later call would not change the
// title. Any mode other than MODE_CURRENT counts as an offer, here and in yes and no.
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
    // The message is the type byte alone and names no quest. It serves both for deleting the
    // current quest and for declining an offer.
    g.outBuffer.putByte(ClientMsgType::CANCEL_QUEST);
    g.outBuffer.release();
    g.hero->questNumber = -1;
}
}  // namespace

// For the current quest the question is whether to delete it, so yes cancels. For an offer, yes
// only notes the number on the hero; nothing is sent from here.
void CDlgQuetAssign::yes() {
    ClientGlobals& g = clientGlobals();
    if (mode == MODE_CURRENT)
        cancelQuest(g);
    else
        g.hero->questNumber = questNumber;
    destroyWindow();
}

// Declining an offer cancels it, while no to a deletion leaves the quest alone. Escape comes here
// as well, but Enter and the close box only destroy the window and so give no answer.
void CDlgQuetAssign::no() {
    if (mode != MODE_CURRENT) cancelQuest(clientGlobals());
    destroyWindow();
}

// --- Drop Gold ---

const DialogTemplate& CDlgGoldAmount::dialogTemplateOf() {
    using namespace ctl_style;
    constexpr int LABEL = 0, NUMBER = 1;
    static const DialogTemplate t = {
        179,
        "Drop Gold",
        186,
        114,
        {"MS Sans Serif", 8},
        168,
        true,
        dlg_colours::PARCHMENT,
        ColourScheme::InkClearEdits,
        {{OK_BUTTON, "OK2"}, {CANCEL_BUTTON, "CANCEL2"}},
        {{"Elixir", 12}, {"Book Antiqua", 10, true}},
        Placement::GameWindow,
        nullptr,
        {},
        {{1023, ControlType::Label, "In Pack Gold", 8, 6, 80, 12, 0, LABEL},
         {IN_PACK, ControlType::Edit, "", 8, 20, 80, 14, READ_ONLY | CENTRED | DIGITS | BORDER, NUMBER},
         {1024, ControlType::Label, "To Drop Gold", 98, 6, 80, 12, 0, LABEL},
         {TO_DROP, ControlType::Edit, "", 98, 20, 80, 14, READ_ONLY | CENTRED | DIGITS | BORDER, NUMBER},
         {1025, ControlType::Label, "Amount", 8, 40, 80, 12, 0, LABEL},
         {SLIDER, ControlType::Slider, "", 8, 52, 170, 24},
         {OK_BUTTON, ControlType::PictureButton, "OK", 22, 88, 49, 18},
         {CANCEL_BUTTON, ControlType::PictureButton, "Cancel", 112, 88, 49, 18}},
    };
    return t;
}

CDlgGoldAmount::CDlgGoldAmount() : DialogFrame(dialogTemplateOf()) {}

std::optional<ControlColours> CDlgGoldAmount::namedColours(int id, ControlKind) const {
    if (id == IN_PACK || id == TO_DROP || id == SLIDER)
        return ControlColours{true, std::nullopt, std::nullopt, BrushKind::Own};
    return std::nullopt;
}

void CDlgGoldAmount::exchange(bool save) {
    // Nothing is read back: both edits are read-only, and the chosen amount arrives through
    // sliderMoved.
    if (save) return;
    control(IN_PACK).text = std::to_string(inPackGold);
    control(TO_DROP).text = std::to_string(dropGold);
    ControlState& slider = control(SLIDER);
    slider.rangeMax = totalGold;
    // Whole-number division: a total of 250 gives a mark every 20 gold.
    slider.step = tickStep();
    slider.position = dropGold;
}

void CDlgGoldAmount::onCommand(int id) {
    if (id == SLIDER)
        sliderMoved(control(SLIDER).position);
    else if (id == OK_BUTTON)
        ok();
    else if (id == CANCEL_BUTTON)
        cancel();
    else
        DialogFrame::onCommand(id);
}

// The amounts stay until the next onInitDialog, but the piles are emptied at once, so ok must be
// done with them before it closes the window.
void CDlgGoldAmount::destroyWindow() {
    piles.fill(0);
    DialogFrame::destroyWindow();
}

bool CDlgGoldAmount::open(int x, int y, const Piles& selected) {
    // Replacing the piles of an open window would break their match with totalGold, which is
    // summed only at initialisation.
    if (isOpen()) return false;
    dropX = x;
    dropY = y;
    piles = selected;
    return create();
}

void CDlgGoldAmount::onInitDialog() {
    dropGold = 0;
    inPackGold = 0;
    // Slots with zero or less hold no gold and are left out, as they are in ok.
    for (int pile : piles)
        if (pile > 0) inPackGold += pile;
    totalGold = inPackGold;
    setInitialFocus(SLIDER);
    ++revision;
}

// Clamps the position to 0 up to totalGold and splits the total there: with 300 gold, position 120
// leaves 180 in the pack and 120 to drop.
void CDlgGoldAmount::sliderMoved(int position) {
    if (position < 0) position = 0;
    if (position > totalGold) position = totalGold;
    inPackGold = totalGold - position;
    dropGold = position;
    ++revision;
    updateData(false);
}

void CDlgGoldAmount::ok() {
    ClientGlobals& g = clientGlobals();
    // Nothing chosen, nothing dropped.
    if (dropGold > 0 && g.scrBackpack) {
        // A part of the total is taken in slot order. With piles of 50 and 200 and 120 to drop,
        // the 50 goes as an item, 70 remains, and DROP_GOLD takes 70 from the second pile.
        if (dropGold < totalGold) {
            int remaining = dropGold;
            for (int slot = 0; slot < SLOTS; ++slot) {
                const int pile = piles[static_cast<size_t>(slot)];
                if (pile <= 0) continue;
                // A pile equal to the remaining amount fails this test and goes through DROP_GOLD,
                // so remaining never reaches 0 inside the loop.
                if (pile < remaining) {
                    // Turns the slot into row and column: with 9 columns, slot 20 is row 2, column
                    // 2.
                    g.scrBackpack->dropItem(slot / COLUMNS, slot % COLUMNS);
                    remaining -= pile;
                    diagOut("[%d] I have dropped[%d] from SLot[%d] for a total of %d\n", dropGold, pile, slot,
                            remaining);
                    continue;
                }
                diagOut("[%d]Pile[%d][%d] Bigger than what I need to drop %d\n", dropGold, pile, slot,
                        remaining);
                // The fields follow in a fixed order: amount, slot, then the cell stored by open.
                g.outBuffer.putByte(ClientMsgType::DROP_GOLD);
                g.outBuffer.pushInt(remaining);
                g.outBuffer.pushInt(slot);
                g.outBuffer.pushInt(dropX);
                g.outBuffer.pushInt(dropY);
                g.outBuffer.send();
                break;
            }
        } else {
            // With the whole total chosen, each pile goes as an item and no DROP_GOLD is needed.
            for (int slot = 0; slot < SLOTS; ++slot)
                if (piles[static_cast<size_t>(slot)] > 0)
                    g.scrBackpack->dropItem(slot / COLUMNS, slot % COLUMNS);
        }
    }
    destroyWindow();
}
