// - CDlgQuetAssign: a quest with its giver, receiver, item and reward and a yes-or-no question:
//   an offer ("Quest Assignment", accept or decline) or the hero's current quest ("Quest
//   Information", delete it or not). It keeps a copy of what it shows: the offer itself may go
//   while the window is open.
// - CDlgGoldAmount ("Drop Gold"): a slider picks how much of the selected gold piles to drop;
//   whole piles are dropped as items and the rest of the amount as DROP_GOLD from the first pile
//   that is large enough.
// User-interface thread only.
#pragma once

#include <array>
#include <string>

#include "client/dialogs/DialogFrame.h"

class Quest;

class CDlgQuetAssign : public DialogFrame {
public:
    static constexpr int MODE_OFFER = 0, MODE_CURRENT = 1;
    static constexpr int YES = 1005, NO = 1007, TEXT = 1004, GIVER = 1009, RECEIVER = 1014, ITEM = 1015,
                         REWARD = 1013, QUESTION = 1021;
    CDlgQuetAssign();
    static const DialogTemplate& dialogTemplateOf();

    // Before the window is made.
    void setQuest(const std::string& text, const Quest& quest, int mode);
    void yes();
    // No and Escape.
    void no();
    void onCommand(int id) override;
    void onOk() override { destroyWindow(); }
    void onCancel() override { no(); }
    void onClose() override { destroyWindow(); }

    int questNumber = -1;
    int mode = MODE_OFFER;
    std::string questText, giverText, itemText, receiverText, questionText;
    int rewardValue = 0;
    std::string questCaption;

protected:
    void onInitDialog() override { setTitle(questCaption); }
    void exchange(bool save) override;
    std::optional<ControlColours> namedColours(int id, ControlKind kind) const override;
};

class CDlgGoldAmount : public DialogFrame {
public:
    static constexpr int SLOTS = 36, COLUMNS = 9;
    static constexpr int TICK_DIVISIONS = 12;
    using Piles = std::array<int, SLOTS>;

    static constexpr int OK_BUTTON = 1003, CANCEL_BUTTON = 1006, IN_PACK = 1004, TO_DROP = 1011,
                         SLIDER = 1026;
    CDlgGoldAmount();
    static const DialogTemplate& dialogTemplateOf();

    // The opener's part: the hero's cell and the selected piles per backpack slot; the window
    // is made when it is not open. False when it was.
    bool open(int x, int y, const Piles& selected);
    void sliderMoved(int position);
    void ok();
    void cancel() { destroyWindow(); }
    void onOk() override { ok(); }
    void onCommand(int id) override;
    // The piles go with the window.
    void destroyWindow() override;
    // Tick marks of the slider: a mark every tickStep gold up to the first multiple above the
    // total; none below a total of 12.
    int tickStep() const { return totalGold / TICK_DIVISIONS; }

    int inPackGold = 0, dropGold = 0;
    Piles piles{};
    int dropX = 0, dropY = 0;
    int totalGold = 0;
    int revision = 0;

protected:
    void onInitDialog() override;
    void exchange(bool save) override;
    std::optional<ControlColours> namedColours(int id, ControlKind kind) const override;
};
