#include "client/dialogs/CDlgSpellSelection.h"

#include "OrrinClient/ClientGlobals.h"
#include "client/view/ClientMap.h"
#include "client/view/ClientSprite.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/StringTable.h"

namespace {

constexpr int SPELL_NAMES = 11;
constexpr const char* ELEMENTS[] = {"Fire", "Air", "Earth", "Power"};

ClientGem* findSpell(ClientGlobals& g, int spell) {
    if (!g.scrBackpack) return nullptr;
    for (auto& gem : g.scrBackpack->spellbook)
        if (gem->spell == spell) return gem.get();
    return nullptr;
}

}  // namespace

void CDlgSpellSelection::initDialog() {
    ClientGlobals& g = clientGlobals();
    for (ChoiceList& b : boxes) b.clear();
    list.clear();
    if (g.scrBackpack) {
        for (int slot = 0; slot < ScrBackpack::SLOTS; ++slot) {
            const ScrBackpack::Slot& item = g.scrBackpack->slots[slot];
            if (item.kind == ClientTreasure::KIND_POTION || item.kind == ClientTreasure::KIND_HERB)
                boxes[0].add(item.name.getText(), slot);
        }
        for (auto& gem : g.scrBackpack->spellbook) {
            const std::string name = stringTable().getString(SPELL_NAMES, gem->spell + 1).getText();
            for (int b = 1; b < BOXES; ++b) boxes[b].add(name, gem->spell);
            list.add(name, gem->spell);
        }
    }
    for (int b = 0; b < BOXES; ++b) boxes[b].select(g.spellKeys[b]);
    list.select(0);
    if (list.hasSelection()) requestDescription(list.selectedData());
    refresh();
}

void CDlgSpellSelection::setDescription(const char* text) {
    description = text ? text : "";
    refresh();
}

void CDlgSpellSelection::refresh() {
    if (!isOpen()) return;
    const int position = list.hasSelection() ? list.selection : 0;
    if (position < list.count()) {
        if (ClientGem* gem = findSpell(clientGlobals(), list.rows[static_cast<size_t>(position)].data)) {
            manaCost = gem->manaCost;
            if (gem->element >= 0 && gem->element < 4) elementText = ELEMENTS[gem->element];
        }
    }
    ++revision;
}

void CDlgSpellSelection::requestDescription(int spell) {
    MsgBuffer& out = clientGlobals().outBuffer;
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
    if (box == 0) return;
    list.select(boxes[box].hasSelection() ? boxes[box].selection : 0);
    ++revision;
}

void CDlgSpellSelection::ok() {
    ClientGlobals& g = clientGlobals();
    for (int b = 0; b < BOXES; ++b) {
        const ChoiceList& box = boxes[b];
        g.spellKeys[b] = box.hasSelection() ? box.selection : -1;
        if (b == 0) {
            g.key1Slot = box.selectedData(-1);
            continue;
        }
        ClientGem* gem = box.hasSelection() ? findSpell(g, box.selectedData()) : nullptr;
        if (b < BOXES - 1) {
            g.hotKeySpells[b - 1] = gem;
            continue;
        }
        g.selectedSpell = gem;
        if (!gem) continue;
        if (g.scrMain) g.scrMain->showSelectedSpell(gem->spell, gem->kind, gem->element);
        if (ClientSprite* hero = clientMap().getHeroSprite()) hero->setSpellReady(1);
        g.outBuffer.putByte(ClientMsgType::SELECT_SPELL);
        g.outBuffer.pushInt(gem->spell);
        g.outBuffer.send();
    }
    close();
}
