// The game-screens window's (window 2) view of the hero: the body with its equipment slots, the
// portrait, the statistics table and the buttons that move the selected equipment into the
// backpack or drop it on the map. The message handlers put items into the body slots and refresh
// the statistics; this screen sends the player's moves and drops.
#pragma once

#include "OrrinClient/ClientTreasure.h"
#include "qel/graphics/widgets/QEL_Screen.h"

class QEL_Widget;

class ScrHero : public QEL_Screen {
public:
    static constexpr int SLOTS = 17;
    static constexpr int FIRST_HAND = 4, SECOND_HAND = 5, SLOT_SIX = 6;
    static constexpr int MOVE_BUTTON = 999, DROP_BUTTON = 888;

    ScrHero();
    ~ScrHero() override;

    int handleKey(int, int, int) override { return 0; }
    void screenHook() override {}
    void onActivate() override;

    // Shows picture `picture` of table 195 in a body slot (none when negative) and keeps the
    // number in the slot's record; a slot without widget is left alone.
    void setSlotGraphic(int slot, int picture);
    // Copies the record into the slot; a hand slot becomes the active hand, which is sent.
    void setSlotItem(int slot, const ClientTreasure& item);
    // 0 while the slot shows nothing, else its picture number (1 for picture 0). A slot without
    // widget, or outside 0..16, shows nothing.
    int slotItemValue(int slot) const;
    // 1 when the slot shows nothing (also without widget or outside 0..16), else 0.
    int isSlotFree(int slot) const;
    // The statistics table and the current body points and mana.
    void updateStats();
    // What the "Spells" row shows: the number of spells plus magic skill per spell's worth.
    static int spellsValue(int spells, int magicSkill, int skillPerSpell);

    // Widget callbacks.
    void onSlotClick(int n);
    void showSlotInfo(int data, int slot);
    void clearSlotInfo();

    bool isSelected(int slot) const { return slot >= 0 && slot < SLOTS && selected_[slot]; }
    bool hasWidget(int slot) const { return slot >= 0 && slot < SLOTS && containers_[slot]; }
    QEL_Widget* slotWidget(int slot) const { return hasWidget(slot) ? containers_[slot] : nullptr; }
    QEL_Widget* slotHighlight(int slot) const { return hasWidget(slot) ? highlights_[slot] : nullptr; }
    QEL_Widget* moveButton() const { return moveButton_; }
    QEL_Widget* dropButton() const { return dropButton_; }
    QEL_Widget* baseValue(int row) const { return base_[row]; }
    QEL_Widget* modifiedValue(int row) const { return modified_[row]; }
    QEL_Widget* bodyPointsLabel() const { return bodyPoints_; }
    QEL_Widget* manaLabel() const { return mana_; }
    QEL_Widget* infoLine(int i) const { return info_[i]; }
    QEL_Widget* portrait() const { return portrait_; }

    // The slot records; each record's picture is what the slot shows (-1 none).
    ClientTreasure items[SLOTS];

private:
    void moveToBackpack(int slot);
    void setHighlight(int slot, int on);
    // After a move or a drop: selected hands are let go of.
    void resetSelectedHands();
    void redraw();

    int selected_[SLOTS] = {};
    bool shown_[SLOTS] = {};
    int lastClicked_ = -99;
    QEL_Widget* containers_[SLOTS] = {};
    QEL_Widget* highlights_[SLOTS] = {};
    QEL_Widget* portrait_ = nullptr;
    QEL_Widget* moveButton_ = nullptr;
    QEL_Widget* dropButton_ = nullptr;
    QEL_Widget* base_[10] = {};
    QEL_Widget* modified_[10] = {};
    QEL_Widget* bodyPoints_ = nullptr;
    QEL_Widget* mana_ = nullptr;
    QEL_Widget* info_[3] = {};
};
