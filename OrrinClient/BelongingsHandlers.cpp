// The hero's belongings as the server sends them: item records into the equipment and backpack
// slots, slots emptied, items moved from the backpack into the equipment, gold piles, and the
// spellbook. Every slot, row, column and index is checked against the screen's own table before
// it is used; a message naming one out of range is read whole and dropped with a diagnostic.
#include <algorithm>

#include "OrrinClient/ClientGlobals.h"
#include "OrrinClient/ServerMessageHandlers.h"
#include "client/screens/ScreenKit.h"
#include "client/view/ClientMap.h"
#include "client/view/ClientSprite.h"
#include "platform/log/Diag.h"
#include "qel/foundation/ClientMsgTypes.h"

namespace {

using H = ServerMessageHandlers;

// These equipment slots are the ones mirrored on the control window; showOnControlWindow ignores
// the others.
constexpr int FIRST_HAND = 4, SECOND_HAND = 5, SLOT_SIX = 6;
// The first int of ITEM_SLOT_CLEARED and BACKPACK_ITEM_REMOVED: it tells which table the slot
// number beside it belongs to.
constexpr int WHERE_EQUIPMENT = 0, WHERE_BACKPACK = 1, WHERE_CHEST = 2;

bool inRange(int v, int limit) {
    return v >= 0 && v < limit;
}

// Hands ok back unchanged, so a check can stand inside a condition and the diagnostic is written
// exactly when the test fails.
bool checked(bool ok, const char* message, const char* what, int value) {
    if (!ok) diagOut("%s with %s %d out of range: dropped\n", message, what, value);
    return ok;
}

bool equipmentSlot(const char* message, int slot) {
    return checked(inRange(slot, ScrHero::SLOTS), message, "equipment slot", slot);
}

bool backpackSlot(const char* message, int slot) {
    return checked(inRange(slot, ScrBackpack::SLOTS), message, "backpack slot", slot);
}

// The && stops at a bad row, so a cell wrong in both values is reported once, for its row.
bool backpackCell(const char* message, int row, int column) {
    return checked(inRange(row, ScrBackpack::ROWS), message, "backpack row", row) &&
           checked(inRange(column, ScrBackpack::COLUMNS), message, "backpack column", column);
}

// The control window's pictures of the hands and of slot six follow the hero screen's.
void showOnControlWindow(ClientGlobals& g, int slot, int picture) {
    // Without a control window there is nothing to mirror; the callers still update the hero
    // screen themselves.
    if (!g.scrMain) return;
    if (slot == FIRST_HAND) g.scrMain->setFirstHandItem(picture);
    if (slot == SECOND_HAND) g.scrMain->setSecondHandItem(picture);
    if (slot == SLOT_SIX) g.scrMain->setSlotSixPicture(picture);
}

// The total is added up from the backpack at the moment of the call, so a handler must change its
// slot first and refresh afterwards. The backpack screen must exist: it is used without a test
// here, and both callers have tested it by then. The other three screens are optional.
void refreshGold(ClientGlobals& g) {
    const int total = g.scrBackpack->totalGold();
    if (g.scrMerchant) g.scrMerchant->updateGold(total);
    if (g.scrSell) g.scrSell->updateGold(total);
    if (g.scrMain) g.scrMain->updateGold();
}

// The record of an item message: its 17 ints from `first` and its text.
void readRecord(ClientTreasure& item, const MsgFields& f, int first) {
    // Only a pointer is passed on, so f.ints must hold first + 17 values: 19 for an equipment
    // item, whose record starts at 2, and 20 for a backpack item, whose record starts at 3.
    item.setRecord(f.ints.data() + first, f.strings[0]);
}

// A backpack item with picture, slot and wear slot before its record; false when dropped.
bool putBackpackItem(ClientGlobals& g, const MsgFields& f, const char* message, bool show) {
    // The shared body of the three backpack item messages. With show false only the slot's record
    // is replaced, and the picture and wear slot that came with it are read but not used.
    const int picture = f.ints[0], slot = f.ints[1], wearSlot = f.ints[2];
    if (!g.scrBackpack || !backpackSlot(message, slot)) return false;
    readRecord(g.scrBackpack->slots[slot], f, 3);
    if (show) g.scrBackpack->setItemGraphic(slot, picture, wearSlot);
    return true;
}

}  // namespace

// The record, the hero screen's picture and the control window's picture are set together, so that
// the three agree on what the slot holds. The slot is tested before the first of them, so a
// dropped message changes nothing.
void ServerMessageHandlers::equipmentItem(ClientGlobals& g, const MsgFields& f) {
    const int picture = f.ints[0], slot = f.ints[1];
    if (!g.scrHero || !equipmentSlot("EQUIPMENT_ITEM", slot)) return;
    readRecord(g.scrHero->items[slot], f, 2);
    g.scrHero->setSlotGraphic(slot, picture);
    showOnControlWindow(g, slot, picture);
}

void ServerMessageHandlers::backpackItem(ClientGlobals& g, const MsgFields& f) {
    // The gold shown is refreshed only after a record went in; a dropped message has left the
    // backpack as it was.
    if (putBackpackItem(g, f, "BACKPACK_ITEM", true)) refreshGold(g);
}

// Places record and picture as backpackItem does, but leaves the gold displays alone.
void ServerMessageHandlers::backpackItemLoaded(ClientGlobals& g, const MsgFields& f) {
    putBackpackItem(g, f, "BACKPACK_ITEM_LOADED", true);
}

// Replaces the record behind a slot without touching its picture or the gold displays.
void ServerMessageHandlers::backpackItemRecord(ClientGlobals& g, const MsgFields& f) {
    putBackpackItem(g, f, "BACKPACK_ITEM_RECORD", false);
}

void ServerMessageHandlers::itemSlotCleared(ClientGlobals& g, const MsgFields& f) {
    // Each place has its own bound and its own way of emptying. A value of where other than the
    // three known ones falls through all the branches and does nothing, without a diagnostic.
    const int where = f.ints[0], slot = f.ints[1];
    if (where == WHERE_EQUIPMENT) {
        if (!g.scrHero || !equipmentSlot("ITEM_SLOT_CLEARED", slot)) return;
        // A picture of -1 stands for an empty slot here and in the other handlers that clear one.
        showOnControlWindow(g, slot, -1);
        g.scrHero->setSlotGraphic(slot, -1);
    } else if (where == WHERE_BACKPACK) {
        if (!g.scrBackpack || !backpackSlot("ITEM_SLOT_CLEARED", slot)) return;
        g.scrBackpack->emptySlot(slot);
    } else if (where == WHERE_CHEST) {
        // Chest pictures belong to the backpack screen too, and their slots are held to the same
        // SLOTS bound as the backpack's.
        if (!g.scrBackpack ||
            !checked(inRange(slot, ScrBackpack::SLOTS), "ITEM_SLOT_CLEARED", "chest slot", slot))
            return;
        g.scrBackpack->setChestItemGraphic(slot, -1, 0);
    }
}

void ServerMessageHandlers::itemEquipped(ClientGlobals& g, const MsgFields& f) {
    const int row = f.ints[0], column = f.ints[1], slot = f.ints[2], packSlot = f.ints[3];
    if (!g.scrHero || !g.scrBackpack || !backpackCell("ITEM_EQUIPPED", row, column) ||
        !equipmentSlot("ITEM_EQUIPPED", slot))
        return;
    // The slot number travels beside its row and column; the cell is what names the record.
    const int cell = row * ScrBackpack::COLUMNS + column;
    // If the two ways of naming the slot disagree, the message is dropped before any screen
    // changes, so no other item can be moved by mistake.
    if (!checked(packSlot == cell, "ITEM_EQUIPPED", "backpack slot", packSlot)) return;
    g.scrHero->updateStats();
    if (g.scrMain) g.scrMain->updateBodyPointsGauge();
    // This is a reference into the backpack, not a copy. The slot may be emptied only after
    // setSlotItem has used it, which is why emptySlot comes last.
    const ScrBackpack::Slot& item = g.scrBackpack->slots[cell];
    const int picture = item.picture;
    g.scrHero->setSlotGraphic(slot, picture);
    g.scrHero->setSlotItem(slot, item);
    showOnControlWindow(g, slot, picture);
    g.scrBackpack->emptySlot(cell);
}

// The amount becomes the count of the item in that slot. It must be stored before refreshGold,
// which reads the total back from the backpack.
void ServerMessageHandlers::goldPile(ClientGlobals& g, const MsgFields& f) {
    const int amount = f.ints[0], slot = f.ints[1];
    if (!g.scrBackpack || !backpackSlot("GOLD_PILE", slot)) return;
    g.scrBackpack->setItemCount(slot, amount);
    refreshGold(g);
}

void ServerMessageHandlers::backpackItemRemoved(ClientGlobals& g, const MsgFields& f) {
    const int where = f.ints[0], slot = f.ints[1];
    // Only the backpack is served here; any other place is ignored without a diagnostic, because
    // the test on where comes before the slot check.
    if (where != WHERE_BACKPACK || !g.scrBackpack || !backpackSlot("BACKPACK_ITEM_REMOVED", slot)) return;
    // Unlike itemSlotCleared this calls setItemGraphic and not emptySlot: picture -1 and wear slot
    // 0.
    g.scrBackpack->setItemGraphic(slot, -1, 0);
}

void ServerMessageHandlers::backpackFull(ClientGlobals&, const MsgFields& f) {
    screen_kit::showInformation("BackPack Information", f.strings[0].getText());
}

// The server's answer on whether the spellbook has room for a gem. With no room the player is told
// and nothing is sent; with room the client asks for the gem in that slot to be added and takes it
// off the backpack.
void ServerMessageHandlers::spellbookSpace(ClientGlobals& g, const MsgFields& f) {
    const int free = f.ints[0], slot = f.ints[1], row = f.ints[2], column = f.ints[3];
    if (free < 1) {
        screen_kit::showInformation("Spell Information", "You can't carry anymore Spells in the SpellBook.");
        return;
    }
    // Slot, row and column are all tested before the request is written, so a dropped message
    // neither sends anything nor changes the backpack.
    if (!g.scrBackpack || !backpackSlot("SPELLBOOK_SPACE", slot) ||
        !backpackCell("SPELLBOOK_SPACE", row, column))
        return;
    g.outBuffer.putByte(ClientMsgType::ADD_GEM_TO_SPELLBOOK);
    g.outBuffer.pushInt(slot);
    g.outBuffer.send();
    g.scrBackpack->setItemGraphic(slot, -1, 0);
    g.scrBackpack->slots[row * ScrBackpack::COLUMNS + column].clearSlot();
}

void ServerMessageHandlers::spellAdded(ClientGlobals& g, const MsgFields& f) {
    if (!g.scrBackpack) return;
    const std::vector<int>& v = f.ints;
    // The seven ints go on in message order. Indexing does not check the count, so the message
    // must have been read with all seven.
    g.scrBackpack->addSpell(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
}

void ServerMessageHandlers::spellbookReset(ClientGlobals& g, const MsgFields&) {
    if (!g.scrBackpack) return;
    g.scrBackpack->clearSpells();
}

// Ends the listing of the spellbook by selecting its first spell, showing it, telling the server
// of the choice and putting it on the hot keys. With an empty book no selection is sent.
void ServerMessageHandlers::spellbookEnd(ClientGlobals& g, const MsgFields&) {
    if (!g.scrBackpack || g.scrBackpack->spellbook.empty()) {
        // An empty book: nothing to select or announce.
        g.selectedSpell = nullptr;
        if (g.scrMain) g.scrMain->showSelectedSpell(-1, 0, 0);
        return;
    }
    ClientGem* first = g.scrBackpack->spellbook.front().get();
    // The book keeps ownership of the gem. This pointer and the hot keys' copies below are
    // borrowed and hold only as long as the gem stays in the book.
    g.selectedSpell = first;
    if (g.scrMain) g.scrMain->showSelectedSpell(first->spell, first->kind, first->element);
    g.outBuffer.putByte(ClientMsgType::SELECT_SPELL);
    g.outBuffer.pushInt(first->spell);
    g.outBuffer.send();
    // The map and the hero's sprite may both be absent at this point; the selection stands without
    // them.
    if (ClientMap* map = existingClientMap())
        if (ClientSprite* own = map->getHeroSprite()) own->setSpellReady(1);
    // All four hot keys start on the same spell, replacing whatever they held.
    std::fill(std::begin(g.hotKeySpells), std::end(g.hotKeySpells), first);
}

void ServerMessageHandlers::spellRemoved(ClientGlobals& g, const MsgFields& f) {
    const int index = f.ints[0];
    // The bound is the size of the book now, so an empty book refuses every index, 0 included.
    if (!g.scrBackpack || !checked(inRange(index, static_cast<int>(g.scrBackpack->spellbook.size())),
                                   "SPELL_REMOVED", "index", index))
        return;
    g.scrBackpack->removeSpell(index);
}

void ServerMessageHandlers::spellPictures(ClientGlobals& g, const MsgFields& f) {
    // The count comes from the destination, 111 entries, and not from the message, which must
    // therefore carry at least that many ints.
    std::copy_n(f.ints.begin(), std::size(g.spellPictures), g.spellPictures);
}

void ServerMessageHandlers::spellDescription(ClientGlobals& g, const MsgFields& f) {
    if (!g.dlgSpellSelection) return;
    // The text is kept even while the dialog is closed; only an open one needs redrawing.
    g.dlgSpellSelection->text = f.strings[0].getText();
    if (g.dlgSpellSelection->isOpen()) hubCall("CDlgSpellSelection.refresh");
}

// The message's fields are not used: the reply is the type byte alone.
void ServerMessageHandlers::spellCast(ClientGlobals& g, const MsgFields&) {
    g.outBuffer.putByte(ClientMsgType::SPELL_CHARGE_USED);
    g.outBuffer.send();
}
