/*
 * Lets the player assign potions, herbs and spells to keys and look up a spell's element, cost and
 * description. onInitDialog() fills the choice boxes and the spell list from the backpack, and a
 * list selection sends a request whose text is put in through setDescription(). refresh() looks up
 * cost and element locally, so these don't wait for the server. Selections stay in the dialog's
 * own lists until ok() copies them to the globals and announces the chosen spell.
 */
#include "client/dialogs/CDlgSpellSelection.h"

#include "OrrinClient/ClientGlobals.h"
#include "client/dialogs/DialogTooltips.h"
#include "client/view/ClientMap.h"
#include "client/view/ClientSprite.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/StringTable.h"

namespace {

constexpr int SPELL_NAMES = 11;
// Indexed by a gem's element, so the order matters; refresh() checks the range before using it.
constexpr const char* ELEMENTS[] = {"Fire", "Air", "Earth", "Power"};

// Returns a pointer into the spellbook, which keeps ownership, so it is good only as long as that
// gem stays there. Null means no backpack or a spell that is not in the book.
ClientGem* findSpell(ClientGlobals& g, int spell) {
    if (!g.scrBackpack) return nullptr;
    for (auto& gem : g.scrBackpack->spellbook)
        if (gem->spell == spell) return gem.get();
    return nullptr;
}

}  // namespace

const DialogTemplate& CDlgSpellSelection::dialogTemplateOf() {
    using namespace ctl_style;
    constexpr int BOOK = 0;
    static const DialogTemplate t = {
        180,
        "Spell Information and Selection",
        285,
        186,
        {"MS Sans Serif", 8},
        123,
        true,
        dlg_colours::ROSE_GREY,
        ColourScheme::Ink,
        {{IDOK, "OK1"}, {IDCANCEL, "CANCEL1"}},
        {{"Book Antiqua", 10}, {"Elixir", 10}},
        Placement::GameWindow,
        "spell selection.txt",
        spellSelectionTooltipKeys(),
        {{1023, ControlType::Label, "Assign to 1 Key", 3, 4, 86, 10, 0, BOOK},
         {1030, ControlType::ComboBox, "", 3, 15, 88, 81, READ_ONLY, BOOK},
         {1024, ControlType::Label, "Assign to 2 Key", 97, 4, 86, 10, 0, BOOK},
         {1031, ControlType::ComboBox, "", 97, 15, 88, 81, READ_ONLY, BOOK},
         {1025, ControlType::Label, "Assign to 3 Key", 193, 4, 86, 10, 0, BOOK},
         {1032, ControlType::ComboBox, "", 193, 15, 88, 81, READ_ONLY, BOOK},
         {1026, ControlType::Label, "Assign to 4 Key", 3, 31, 86, 10, 0, BOOK},
         {1033, ControlType::ComboBox, "", 3, 41, 88, 81, READ_ONLY, BOOK},
         {1027, ControlType::Label, "Assign to 5 Key", 97, 31, 86, 10, 0, BOOK},
         {1034, ControlType::ComboBox, "", 97, 41, 88, 81, READ_ONLY, BOOK},
         {1028, ControlType::Label, "RMB Spell", 193, 31, 86, 10, 0, BOOK},
         {1035, ControlType::ComboBox, "", 193, 41, 88, 81, READ_ONLY, BOOK},
         {1040, ControlType::Label, "Spell Name", 3, 69, 79, 10, 0, BOOK},
         {LIST_ID, ControlType::ListBox, "", 3, 79, 88, 73, BORDER, BOOK},
         {1041, ControlType::Label, "Spell Element", 99, 69, 79, 10, 0, BOOK},
         {ELEMENT_EDIT, ControlType::Edit, "", 99, 79, 78, 14, READ_ONLY | BORDER, BOOK},
         {1042, ControlType::Label, "Mana Cost", 209, 69, 53, 10, 0, BOOK},
         {COST_EDIT, ControlType::Edit, "", 207, 79, 53, 14, READ_ONLY | BORDER, BOOK},
         {1043, ControlType::Label, "Spell Descripton", 101, 97, 82, 10, 0, BOOK},
         {DESCRIPTION_EDIT, ControlType::Edit, "", 99, 108, 181, 44,
          READ_ONLY | MULTI_LINE | VSCROLL | BORDER, BOOK},
         {IDOK, ControlType::PictureButton, "OK", 59, 162, 56, 18},
         {IDCANCEL, ControlType::PictureButton, "Cancel", 173, 162, 56, 18}},
    };
    return t;
}

CDlgSpellSelection::CDlgSpellSelection() : DialogFrame(dialogTemplateOf()) {}

std::optional<ControlColours> CDlgSpellSelection::namedColours(int id, ControlKind) const {
    if (id == DESCRIPTION_EDIT || id == COST_EDIT || id == ELEMENT_EDIT || id == LIST_ID)
        return ControlColours{true, std::nullopt, std::nullopt, BrushKind::Own};
    return std::nullopt;
}

void CDlgSpellSelection::exchange(bool save) {
    // One routine serves every choice box and the list. Saving takes only the selected row,
    // because the rows themselves always come from the members.
    auto sync = [&](int id, ChoiceList& c) {
        ControlState& s = control(id);
        if (save) {
            c.select(s.selection);
            return;
        }
        s.items.clear();
        for (const auto& row : c.rows) s.items.push_back(row.text);
        s.selection = c.selection;
        // The visible text follows the selected row and is empty when none is selected, which also
        // avoids indexing rows with -1.
        s.text = c.hasSelection() ? c.rows[static_cast<size_t>(c.selection)].text : "";
    };
    for (int b = 0; b < BOXES; ++b) sync(BOX_IDS[b], boxes[b]);
    sync(LIST_ID, list);
    // The three remaining fields are read-only displays, so there is nothing to read back from
    // them.
    if (save) return;
    control(ELEMENT_EDIT).text = elementText;
    control(COST_EDIT).text = std::to_string(manaCost);
    control(DESCRIPTION_EDIT).text = description;
}

void CDlgSpellSelection::onSelChange(int id) {
    const int position = control(id).selection;
    if (id == LIST_ID) {
        listSelectionChanged(position);
        return;
    }
    // Finds the box by its id; an id that is in neither place changes nothing.
    for (int b = 0; b < BOXES; ++b)
        if (BOX_IDS[b] == id) boxSelectionChanged(b, position);
}

void CDlgSpellSelection::onDoubleClick(int id) {
    if (id == LIST_ID) listDoubleClicked();
}

void CDlgSpellSelection::onInitDialog() {
    ClientGlobals& g = clientGlobals();
    // The lists are members and may still hold rows from an earlier opening, which would show
    // twice without this.
    for (ChoiceList& b : boxes) b.clear();
    list.clear();
    if (g.scrBackpack) {
        for (int slot = 0; slot < ScrBackpack::SLOTS; ++slot) {
            const ScrBackpack::Slot& item = g.scrBackpack->slots[slot];
            // The first box offers potions and herbs rather than spells. Its row data is the
            // backpack slot, which ok() later stores as key1Slot.
            if (item.kind == ClientTreasure::KIND_POTION || item.kind == ClientTreasure::KIND_HERB)
                boxes[0].add(item.name.getText(), slot);
        }
        for (auto& gem : g.scrBackpack->spellbook) {
            // The name strings start one later than the spell numbers: spell 0 has string 1.
            const std::string name = stringTable().getString(SPELL_NAMES, gem->spell + 1).getText();
            // Every spell box and the list get the same spells in the same order. A row number
            // therefore means the same spell in all of them, and boxSelectionChanged() depends on
            // that.
            for (int b = 1; b < BOXES; ++b) boxes[b].add(name, gem->spell);
            list.add(name, gem->spell);
        }
    }
    // spellKeys holds row positions as written by ok(), with -1 for no choice, not spell numbers
    // or slots.
    for (int b = 0; b < BOXES; ++b) boxes[b].select(g.spellKeys[b]);
    list.select(0);
    if (list.hasSelection()) requestDescription(list.selectedData());
    refresh();
}

void CDlgSpellSelection::setDescription(const char* text) {
    // Null becomes an empty text, as a std::string must not be assigned from a null pointer.
    description = text ? text : "";
    refresh();
}

void CDlgSpellSelection::refresh() {
    if (!isOpen()) return;
    // With nothing selected the first row is described. An empty list fails the next test, so cost
    // and element stay as they were.
    const int position = list.hasSelection() ? list.selection : 0;
    if (position < list.count()) {
        if (ClientGem* gem = findSpell(clientGlobals(), list.rows[static_cast<size_t>(position)].data)) {
            manaCost = gem->manaCost;
            if (gem->element >= 0 && gem->element < 4) elementText = ELEMENTS[gem->element];
        }
    }
    ++revision;
    updateData(false);
}

void CDlgSpellSelection::requestDescription(int spell) {
    MsgBuffer& out = clientGlobals().outBuffer;
    // The order is the message layout: type byte, then spell number.
    out.putByte(ClientMsgType::REQUEST_SPELL_DESCRIPTION);
    out.pushInt(spell);
    out.send();
}

void CDlgSpellSelection::listSelectionChanged(int position) {
    list.select(position);
    if (list.hasSelection()) requestDescription(list.selectedData());
    refresh();
}

void CDlgSpellSelection::boxSelectionChanged(int box, int position) {
    if (box < 0 || box >= BOXES) return;
    boxes[box].select(position);
    // The first box holds backpack items, so the spell list has no matching row to follow.
    if (box == 0) return;
    // Moves the list to the same spell by row: choosing row 3 in a spell box selects row 3 there,
    // and no choice selects row 0.
    list.select(boxes[box].hasSelection() ? boxes[box].selection : 0);
    ++revision;
    updateData(false);
}

void CDlgSpellSelection::ok() {
    ClientGlobals& g = clientGlobals();
    // Each box position has its own destination: the first fills key1Slot, the last the selected
    // spell, and those between go to hotKeySpells one index lower, so box 1 fills entry 0.
    for (int b = 0; b < BOXES; ++b) {
        const ChoiceList& box = boxes[b];
        // Saved as a row for the next opening, next to the slot or gem that the game itself uses.
        g.spellKeys[b] = box.hasSelection() ? box.selection : -1;
        if (b == 0) {
            g.key1Slot = box.selectedData(-1);
            continue;
        }
        // Stays null for an empty choice or a spell no longer in the book, which clears the key.
        ClientGem* gem = box.hasSelection() ? findSpell(g, box.selectedData()) : nullptr;
        if (b < BOXES - 1) {
            g.hotKeySpells[b - 1] = gem;
            continue;
        }
        g.selectedSpell = gem;
        // Without a gem the selection is cleared locally, and neither the hero nor the server is
        // told.
        if (!gem) continue;
        if (g.scrMain) g.scrMain->showSelectedSpell(gem->spell, gem->kind, gem->element);
        if (ClientSprite* hero = clientMap().getHeroSprite()) hero->setSpellReady(1);
        // Tells the server which spell is now selected: type byte, then spell number. The hot keys
        // are not sent.
        g.outBuffer.putByte(ClientMsgType::SELECT_SPELL);
        g.outBuffer.pushInt(gem->spell);
        g.outBuffer.send();
    }
    destroyWindow();
}
