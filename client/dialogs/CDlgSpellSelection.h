// "Spell Information and Selection": the number keys 1 to 5 and the right mouse button get
// their potion, herb or spell. Box 0 (key 1) lists the backpack's potions and herbs (data: the
// slot, row × 9 + column); boxes 1..4 (keys 2..5), box 5 (the right button) and the spell list
// list the spellbook in its order (data: the spell number). The choices live in ClientGlobals
// (key1Slot, hotKeySpells, selectedSpell and the six box positions spellKeys, which the
// character save carries).
//
// The boxes are filled when the window is made; later changes of the backpack or the spellbook
// show at the next opening. User-interface thread only.
#pragma once

#include <string>

#include "client/dialogs/ChoiceList.h"
#include "client/dialogs/DialogFrame.h"

class CDlgSpellSelection : public DialogFrame {
public:
    static constexpr int BOXES = 6;
    // Control ids of the boxes (keys 1..5, then the right button) and of the list.
    static constexpr int BOX_IDS[BOXES] = {1030, 1031, 1032, 1033, 1034, 1035};
    static constexpr int LIST_ID = 1038;

    static constexpr int ELEMENT_EDIT = 1011, COST_EDIT = 1012, DESCRIPTION_EDIT = 1013;

    CDlgSpellSelection();
    static const DialogTemplate& dialogTemplateOf();

    // The received description (SPELL_DESCRIPTION), then refresh.
    void setDescription(const char* text);
    // Element and mana cost of the spell selected in the list; nothing while closed.
    void refresh();

    // The player's actions.
    void listSelectionChanged(int position);
    void listDoubleClicked() { refresh(); }
    void boxSelectionChanged(int box, int position);
    void ok();
    void cancel() { destroyWindow(); }
    void onOk() override { ok(); }
    void onSelChange(int id) override;
    void onDoubleClick(int id) override;

    ChoiceList boxes[BOXES];
    ChoiceList list;
    std::string elementText, description;
    int manaCost = 0;
    // Bumped whenever the fields change (a view redraws on it).
    int revision = 0;

protected:
    void onInitDialog() override;
    void exchange(bool save) override;
    std::optional<ControlColours> namedColours(int id, ControlKind kind) const override;

private:
    void requestDescription(int spell);
};
