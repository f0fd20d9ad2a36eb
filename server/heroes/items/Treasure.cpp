/*
 * Ties an item to its region, holder and guards, stores it in character files and describes it to
 * clients. Construction enters it in the region and destruction undoes every link. write and read
 * share one layout: six ints and the name, then a part chosen by kind, so both must change
 * together. Descriptions go through describe, which first settles the kind bonus so that the
 * modifiers sent are final.
 */
#include "server/heroes/items/Treasure.h"

#include <algorithm>

#include "platform/log/Diag.h"
#include "platform/log/DiagGate.h"
#include "qel/foundation/FileIO.h"
#include "qel/foundation/MsgBuffer.h"
#include "server/ai/AI_Group.h"
#include "server/heroes/items/Gem.h"
#include "server/heroes/items/Gold.h"
#include "server/heroes/items/QuestItem.h"
#include "server/heroes/items/Weapon.h"
#include "server/world/Entity.h"

namespace {

// Items read from character files.
DiagGate storedItemLines;

// write and read both choose the record layout by this test and the next one, so changing either
// changes which stored records can be read.
bool isGemKind(int t) {
    return t == T_POTION || t == T_GEM || t == T_HERB;
}
// Kind 16 counts as a weapon here, so its record carries a weapon index.
bool isWeaponKind(int t) {
    return (t >= T_EDGED && t <= T_AXE) || t == T_NO_CLASS;
}

}  // namespace

// Five ints, ten modifiers and two more ints make the 17 of ItemRecord::INTS; the text follows.
void ItemRecord::push(MsgBuffer& b) const {
    b.pushInt(tType);
    b.pushInt(variety);
    b.pushInt(row);
    b.pushInt(grade);
    b.pushInt(uniqueNumber);
    for (int m : modifiers) b.pushInt(m);
    b.pushInt(amount);
    b.pushInt(value);
    b.pushString(text);
}

// The region receives the item before the derived constructor has run: the kind is still 0 and
// virtual calls reach only this class, so addTreasure can do little more than keep the pointer.
Treasure::Treasure(int, TreasureRegion* region, int cell) : region_(region), cell_(cell), name_("None") {
    if (region_) region_->addTreasure(this);
}

// The derived part is already gone here, so guards, region and holder can use the pointer to find
// their entry but not to ask for the item's class.
Treasure::~Treasure() {
    leaveGuards();
    if (region_) region_->removeTreasure(this);
    if (holder_) holder_->releaseTreasure(this);
}

void Treasure::setGuardGroup(AI_Group* group) {
    // A group replaced here may still hold the item as its guarded treasure: it stays a guard.
    guardGroup_ = group;
    // Ignores null and a group already registered, so clearing or repeating the group is harmless
    // to the list.
    addGuard(group);
    if (group) group->guardingTreasure(this);
}

// Each guard is kept once, so it is told once when the item goes.
void Treasure::addGuard(TreasureGuard* guard) {
    if (guard && std::find(guards_.begin(), guards_.end(), guard) == guards_.end()) guards_.push_back(guard);
}

void Treasure::dropGuard(TreasureGuard* guard) {
    guards_.erase(std::remove(guards_.begin(), guards_.end(), guard), guards_.end());
    // The guard group is also an entry of the list; clearing it here keeps getGuardGroup from
    // returning a group that is gone.
    if (guardGroup_ && static_cast<TreasureGuard*>(guardGroup_) == guard) guardGroup_ = nullptr;
}

void Treasure::leaveGuards() {
    // A guard told of the item's going may call dropGuard; the list is already empty then.
    std::vector<TreasureGuard*> told;
    told.swap(guards_);
    guardGroup_ = nullptr;
    for (TreasureGuard* g : told) g->guardedTreasureGone(this);
}

// Each write call stands before "&& ok", so a failed field does not skip the later ones; the
// result is true only if all succeeded.
bool Treasure::write(FILE* f) const {
    // The typed downcasts are not const; the item itself is not changed.
    auto* self = const_cast<Treasure*>(this);
    bool ok = writeFileInt(reserved_, f) == 1;
    ok = writeFileInt(tType_, f) == 1 && ok;
    ok = writeFileInt(subtype_, f) == 1 && ok;
    ok = writeFileInt(quality_, f) == 1 && ok;
    ok = writeFileInt(graphic_, f) == 1 && ok;
    ok = writeFileInt(uniqueNumber_, f) == 1 && ok;
    ok = name_.write(f) && ok;
    if (tType_ == T_GOLD) {
        return writeFileInt(getAmount(), f) == 1 && ok;
    }
    if (isGemKind(tType_)) {
        Gem* gem = self->asGem();
        // An item of gem kind that is no Gem still writes three ints, which keeps the record
        // length a matter of kind alone.
        const int part[3] = {gem ? gem->getSpell() : 0, gem ? gem->getGemKind() : tType_,
                             gem ? gem->getSpellbookKey() : GEM_RANDOM_SPELLBOOK_KEY};
        return writeFileInts(part, 3, f) == 3 && ok;
    }
    if (tType_ == T_QUEST_ITEM) {
        QuestItem* q = self->asQuestItem();
        ok = (q ? q->getQuestItemName() : QEL_String()).write(f) && ok;
        return writeFileInt(q ? q->getQuestGraphic() : 0, f) == 1 && ok;
    }
    if (isWeaponKind(tType_)) {
        Weapon* w = self->asWeapon();
        ok = writeFileInt(w ? w->getWeaponIndex() : 0, f) == 1 && ok;
    }
    int block[ModifierItem::STORED_INTS];
    // Without a stored block an empty one is written, so the 15 ints are there for every kind that
    // reaches this point.
    const ModifierItem* m = self->storedBlock();
    (m ? *m : ModifierItem()).toInts(block);
    return writeFileInts(block, ModifierItem::STORED_INTS, f) == ModifierItem::STORED_INTS && ok;
}

// The object must already have the stored kind, as createFromFile makes it; the kind is compared,
// not assigned. Display name, cell, region and holder are not part of the record and stay as they
// are.
bool Treasure::read(FILE* f) {
    const int reserved = readFileInt(f);
    const int tType = readFileInt(f);
    const int subtype = readFileInt(f);
    const int quality = readFileInt(f);
    const int graphic = readFileInt(f);
    const int uniqueNumber = readFileInt(f);
    QEL_String name;
    name.read(f);

    // The part after the name follows the stored kind; it is read whole before anything is
    // written, so a record that does not fit this object leaves the stream at the next record.
    int amount = 0;
    int gemPart[3] = {};
    QEL_String questName;
    int questGraphic = 0;
    int weaponIndex = 0;
    int block[ModifierItem::STORED_INTS] = {};
    bool fits;
    if (tType == T_GOLD) {
        amount = readFileInt(f);
        fits = asGold() != nullptr;
    } else if (isGemKind(tType)) {
        readFileInts(gemPart, 3, f);
        // The gem part repeats the kind, and both copies must agree.
        fits = asGem() != nullptr && gemPart[1] == tType;
    } else if (tType == T_QUEST_ITEM) {
        questName.read(f);
        questGraphic = readFileInt(f);
        fits = asQuestItem() != nullptr;
    } else {
        if (isWeaponKind(tType)) weaponIndex = readFileInt(f);
        readFileInts(block, ModifierItem::STORED_INTS, f);
        // Weapon kinds need a Weapon object and other kinds must not have one, since only the
        // former carry an index.
        fits = storedBlock() != nullptr && (isWeaponKind(tType) == (asWeapon() != nullptr));
    }
    fits = fits && tType == tType_;
    if (!fits) {
        storedItemLines.out(
            "Error: a stored item of kind %d does not fit an item of kind %d; it is skipped\n", tType,
            tType_);
        return false;
    }

    reserved_ = reserved;
    subtype_ = subtype;
    quality_ = quality;
    graphic_ = graphic;
    uniqueNumber_ = uniqueNumber;
    name_ = name;
    if (Gold* g = asGold()) {
        g->setAmount(amount);
    } else if (Gem* gem = asGem()) {
        gem->restore(gemPart[0], gemPart[1], gemPart[2]);
    } else if (QuestItem* q = asQuestItem()) {
        q->setQuestItemName(questName);
        q->setQuestGraphic(questGraphic);
    } else {
        if (Weapon* w = asWeapon()) w->setWeaponIndex(weaponIndex);
        // Not null here: a record of this layout fits only an object with a stored block.
        storedBlock()->fromInts(block);
    }
    return true;
}

// Setting kindCopy marks the bonus as given, so a later change of quality does not alter it. Items
// whose getModifierItem is null, such as keys, are skipped.
void Treasure::fixKindBonus() {
    ModifierItem* own = getModifierItem();
    if (!own || own->kindCopy != ModifierItem::NOT_BONUSED) return;
    own->setKindCopy(tType_);
    // Both copies must be set before applyKindBonus, which reads them instead of the item's own
    // fields.
    own->setSubtypeCopy(subtype_);
    own->setQualityCopy(quality_);
    own->applyKindBonus(tType_);
}

// Not const, because it may add the kind bonus and getValue may draw a price, as a key does. An
// item without an acting block shows row -1 and zero modifiers.
ItemRecord Treasure::describe() {
    fixKindBonus();
    ModifierItem* own = getModifierItem();
    const ModifierItem empty;
    const ModifierItem& m = own ? *own : empty;
    ItemRecord r;
    r.tType = tType_;
    Gem* gem = asGem();
    r.variety = gem ? gem->getSpell() : subtype_;
    r.row = m.row;
    r.grade = gem ? gem->getSpellSchool() : quality_;
    r.uniqueNumber = uniqueNumber_;
    const int mods[10] = {m.body,      m.strength,      m.dexterity, m.accuracy, m.defense,
                          m.willPower, m.concentration, m.mana,      m.damage,   m.theft};
    std::copy(mods, mods + 10, r.modifiers);
    r.amount = getAmount();
    r.value = getValue();
    QuestItem* q = tType_ == T_QUEST_ITEM ? asQuestItem() : nullptr;
    // A quest item sends the name its quest compares with, not name_.
    r.text = q ? q->getQuestItemName() : name_;
    return r;
}

void Treasure::writeDescription(MsgBuffer& buffer) {
    describe().push(buffer);
}

void Treasure::sendDescription(MsgBuffer& buffer) {
    writeDescription(buffer);
    buffer.release();
}
