// The game-screens window's (window 2) view of what the hero carries: the 4 × 9 backpack grid
// with its selections, the right-button drag between slots, two information lines and three
// text buttons (use, drop, spellbook), and the spellbook view of the inscribed gems with their
// marks. The chest is a second grid of records that no view shows. The message handlers fill the
// slots and the spellbook; the panel, the hero, merchant and sell screens and the gold dialog read
// them. The widget tree is built on first use; every operation works on graphics system 2.
#pragma once

#include <memory>
#include <vector>

#include "OrrinClient/ClientTreasure.h"
#include "qel/graphics/widgets/QEL_Screen.h"

class QEL_Widget;

class ScrBackpack : public QEL_Screen {
public:
    static constexpr int ROWS = 4, COLUMNS = 9, SLOTS = ROWS * COLUMNS, SPELLBOOK_SIZE = 35;
    static constexpr int MAX_GOLD_PILE = 15000;
    // A slot's record, the picture it shows (-1 none) with its shape table, and the body slot the
    // item fits (0 for an empty slot).
    struct Slot : ClientTreasure {
        Slot() { picture = -1; }
        int shapeTable = 190;
        int wearSlot = 0;
    };

    ScrBackpack();
    ~ScrBackpack() override;

    int handleKey(int, int, int) override { return 0; }
    void screenHook() override {}
    // Builds the tree when needed and shows the screen on system 2.
    void activate() override;
    void activateOn(int window) override;
    void onActivate() override;

    // The record of a slot (row slot / 9, column slot % 9); a slot outside 0..35 gives a scratch
    // record that nothing shows.
    Slot& itemAt(int slot);
    // A negative picture shows none (wear slot 0); the record stays.
    void setItemGraphic(int slot, int picture, int wearSlot);
    void setChestItemGraphic(int slot, int picture, int wearSlot);
    // Counts 1..15000 are kept, any other count empties the slot.
    void setItemCount(int slot, int count);
    // The picture removed and the record emptied (used potions and herbs, spent gold).
    void emptySlot(int slot);
    // Gold in the slots that show a picture.
    int totalGold() const;
    // The first slot (row by row) that shows no picture, -1 when all do.
    int firstFreeSlot() const;
    // 1 when any backpack record is empty (kind -1), else 0.
    int hasEmptyRecord() const;
    // Sends the drop of a backpack slot at the hero's cell and turns its highlight off.
    void dropItem(int row, int column);

    // Spellbook: newest first, at most 35; a full book ignores more. Removing a gem lets go of
    // every selection and hot key that points at it first.
    void addSpell(int itemId, int spell, int element, int manaCost, int kind, int figure1, int figure2);
    void clearSpells();
    void removeSpell(int index);

    // Widget callbacks.
    void onButton(int data, int data2);
    void showSlotInfo(int row, int column);
    void clearSlotInfo();
    void highlightTextButton(int i, bool on);
    void pickUp(int slot);
    void dropOn(int slot);
    void toggleSpellMark(QEL_Widget* row);

    bool isSelected(int slot) const { return slot >= 0 && slot < SLOTS && selected_[slot]; }
    bool isSpellbookShown() const { return spellbookShown_ != 0; }
    // The widgets (built on first use).
    QEL_Widget* slotWidget(int slot);
    QEL_Widget* slotHighlight(int slot);
    QEL_Widget* textButton(int i);
    QEL_Widget* infoLine(int i);
    QEL_Widget* buttonRow();
    QEL_Widget* spellbookWindow();

    Slot slots[SLOTS];
    Slot chest[SLOTS];
    std::vector<std::unique_ptr<ClientGem>> spellbook;

private:
    void build();
    void clearSelections();
    void useItem();
    void equip(int slot);
    void inscribe(int slot);
    void dropSelected();
    void deleteMarkedSpells();
    void showSpellbook();
    void showGrid();
    void setButton(int i, const char* label, int data);
    void forgetGem(const ClientGem* gem);
    void redraw();

    int spellbookShown_ = 0;
    int picked_ = 0;
    int selected_[SLOTS] = {};
    QEL_Widget* highlights_[SLOTS] = {};
    QEL_Widget* containers_[SLOTS] = {};
    QEL_Widget* gridColumn_ = nullptr;
    QEL_Widget* info_[2] = {};
    QEL_Widget* buttonRow_ = nullptr;
    QEL_Widget* buttons_[3] = {};
    QEL_Widget* buttonHighlights_[3] = {};
    QEL_Widget* scrollWindow_ = nullptr;
    QEL_Widget* spellColumn_ = nullptr;
    Slot scratch_;
};
