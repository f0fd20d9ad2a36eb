// How a hero holds items: taking and releasing them, the class and requirement rules, moves
// between backpack and equipment, drops, the recalculation of the effective statistics, the
// figure that follows the weapon, and the spell selection.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "server/heroes/Hero.h"
#include "server/heroes/Treasure.h"
#include "server/heroes/items/TreasureSettings.h"
#include "server/world/GameServer.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"

namespace {

// Equipment slots in the order the release looks through them.
constexpr int RELEASE_ORDER[] = {EQUIP_ARMOR,    EQUIP_BOOTS,  EQUIP_BELT,   EQUIP_HELM,
                                 EQUIP_RING,     EQUIP_RING2,  EQUIP_WEAPON, EQUIP_MISSILE,
                                 EQUIP_NECKLACE, EQUIP_SHIELD, EQUIP_CLOAK,  EQUIP_EXTRA};
// Equipment slots whose modifiers count.
constexpr int MODIFIER_SLOTS[] = {EQUIP_RING,  EQUIP_RING2, EQUIP_HELM,   EQUIP_NECKLACE,
                                  EQUIP_CLOAK, EQUIP_ARMOR, EQUIP_WEAPON, EQUIP_MISSILE,
                                  EQUIP_BELT,  EQUIP_BOOTS, EQUIP_SHIELD, EQUIP_EXTRA};

// Indexed directly with the item type, with no offset, so the words must stand in the order of the
// type numbers. meetsStatRequirements lets only types from T_EDGED to T_SHIELD reach this table.
const char* const KIND_WORDS[] = {"edged weapon.", "blunt weapon.", "bow.",   "polearm.",
                                  "axe.",          "armor.",        "shield."};

// A range test on the class numbers: renumbering the classes changes who counts as a spell caster.
// The rules below name CLASS_MENTOR and CLASS_MREM separately where they need them.
bool isSpellCaster(int c) {
    return c >= CLASS_UNUSED && c <= CLASS_AIR_MAGE;
}

// The spell school of a class; -1 for classes without one.
int classSchool(int c) {
    switch (c) {
        case CLASS_KNIGHT:
        case CLASS_EARTH_MAGE:
            return 2;
        case CLASS_PALADIN:
        case CLASS_AIR_MAGE:
            return 1;
        case CLASS_REAVER:
        case CLASS_MENTOR:
            return 3;
        case CLASS_FIRE_MAGE:
        case CLASS_MREM:
            return 0;
        default:
            return -1;
    }
}

// Classes refused an item of that kind whatever its subtype, and whatever the hero holds.
bool refusedByKind(int kind, int c) {
    switch (kind) {
        case T_EDGED:
            return c == CLASS_MREM;
        case T_BLUNT:
            return c == CLASS_MREM || c == CLASS_REAVER;
        case T_MISSILE:
        case T_AXE:
            return isSpellCaster(c) || c == CLASS_MENTOR;
        case T_SPEAR:
            return isSpellCaster(c) || c == CLASS_MENTOR || c == CLASS_REAVER || c == CLASS_MREM;
        case T_ARMOR:
        case T_SHIELD:
            return c == CLASS_MENTOR;
        default:
            return false;
    }
}

}  // namespace

// Gives 0 for kinds that have no place of their own; real slots start at 1. A ring maps to the
// first ring slot only, so callers must deal with the second one themselves.
int equipmentSlotOfKind(int kind) {
    switch (kind) {
        case T_EDGED:
        case T_BLUNT:
        case T_SPEAR:
        case T_AXE:
            return EQUIP_WEAPON;
        case T_MISSILE:
            return EQUIP_MISSILE;
        case T_ARMOR:
            return EQUIP_ARMOR;
        case T_SHIELD:
            return EQUIP_SHIELD;
        case T_BELT:
            return EQUIP_BELT;
        case T_BOOT:
            return EQUIP_BOOTS;
        case T_HELM:
            return EQUIP_HELM;
        case T_RING:
            return EQUIP_RING;
        case T_NECKLACE:
            return EQUIP_NECKLACE;
        case T_CLOAK:
            return EQUIP_CLOAK;
        default:
            return 0;
    }
}

namespace {

// EQUIP_EXTRA takes any kind, even one that equipmentSlotOfKind maps to 0. Callers check the slot
// with isFillableEquipmentSlot first, so that 0 can never match a slot here.
bool kindFitsSlot(int kind, int slot) {
    if (slot == EQUIP_EXTRA) return true;
    if (kind == T_RING) return slot == EQUIP_RING || slot == EQUIP_RING2;
    return equipmentSlotOfKind(kind) == slot;
}

bool isBackpackSlot(int slot) {
    return slot >= 0 && slot < BACKPACK_SLOTS;
}

// Equipment slots count from 1 up to and including EQUIPMENT_SLOTS, unlike the backpack, which
// counts from 0. Slot numbers from the client pass through here before they index the array.
bool isFillableEquipmentSlot(int slot) {
    return slot >= 1 && slot <= EQUIPMENT_SLOTS && slot != EQUIP_UNUSED && slot != EQUIP_NEVER;
}

int clampToInt(int64_t v) {
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

}  // namespace

// ---- Who holds what.

int Hero::forget(Treasure* item, int& slot) {
    // Returns 0 for equipment, 1 for the backpack, 2 for the spellbook and -1 for nowhere, with
    // the index left in slot (-1 for the last two). A null item returns before slot is written, so
    // the caller must not read it then.
    if (!item) return -1;
    if (item == selectedSpell_) selectedSpell_ = nullptr;
    for (slot = 1; slot <= EQUIPMENT_SLOTS; slot++) {
        if (equipment_[slot] == item) {
            equipment_[slot] = nullptr;
            return 0;
        }
    }
    for (slot = 0; slot < BACKPACK_SLOTS; slot++) {
        if (backpack_[slot] == item) {
            backpack_[slot] = nullptr;
            return 1;
        }
    }
    // The entry only leaves the list. It is not deleted and keeps its holder; hold, for example,
    // sets a new holder straight afterwards.
    if (Gem* gem = spellbookEntry(item)) {
        spellbook_.remove(gem);
        slot = -1;
        return 2;
    }
    slot = -1;
    return -1;
}

// The slot parameter refers to the array element itself and should be empty, because an occupant's
// pointer would simply be overwritten. The old place is cleared before the new one is written: in
// the other order forget could find the item in its new slot and empty that instead. The item must
// not be null.
void Hero::hold(Treasure*& slot, Treasure* item) {
    int old;
    forget(item, old);
    if (TreasureRegion* region = item->getRegion()) region->removeTreasure(item);
    item->setGround(nullptr, 0);
    item->setHolder(this);
    slot = item;
}

// Each item loses its link to the hero before it is deleted, and the array element is set to null
// afterwards, so neither side keeps a pointer to the other.
void Hero::destroyItems() {
    selectedSpell_ = nullptr;
    auto destroy = [](Treasure*& t) {
        if (!t) return;
        t->setHolder(nullptr);
        delete t;
        t = nullptr;
    };
    for (Treasure*& t : equipment_) destroy(t);
    for (Treasure*& t : backpack_) destroy(t);
    clearSpellbook();
}

// Returns false and changes nothing without a region or an item. It clears the item's old place
// silently through forget: the client message about an emptied slot and the new statistics come
// from releaseTreasure, which dropEquipment therefore calls first.
bool Hero::dropOnGround(Treasure* item, int cell) {
    Region* region = getRegion();
    if (!region || !item) return false;
    int old;
    forget(item, old);
    // The item may still lie in a region's list; it has to leave that one before it is added to
    // this hero's region, or it would be listed twice.
    if (TreasureRegion* from = item->getRegion()) from->removeTreasure(item);
    item->setHolder(nullptr);
    item->setGround(region, cell);
    region->addTreasure(item);
    if (ShapeMap* map = region->getShapeMap()) {
        const int table = item->getType() == T_QUEST_ITEM ? QUEST_ITEM_SHAPE_TABLE : ITEM_SHAPE_TABLE;
        map->updateTileBy(this, region, cell, ITEM_OBJECT_LAYER, table, item->getGraphic(), 1);
    }
    return true;
}

Treasure* Hero::getEquipment(int slot) const {
    if (slot < 1 || slot > EQUIPMENT_SLOTS || slot == EQUIP_NEVER) return nullptr;
    return equipment_[slot];
}

Treasure* Hero::getInventoryItem(int slot) const {
    return isBackpackSlot(slot) ? backpack_[slot] : nullptr;
}

Weapon* Hero::getWeapon() const {
    return equipment_[EQUIP_WEAPON] ? equipment_[EQUIP_WEAPON]->asWeapon() : nullptr;
}

MissileWeapon* Hero::getMissileWeapon() const {
    return equipment_[EQUIP_MISSILE] ? equipment_[EQUIP_MISSILE]->asMissileWeapon() : nullptr;
}

// Only the hand matters, the slot is ignored. The figure depends on the active hand through
// getWeaponKind, so it is refreshed after the change.
void Hero::setActiveHand(int slot, int hand) {
    (void)slot;
    activeHand_ = hand;
    updateSprite();
}

// ---- Class and requirement rules.

int Hero::canUseByClass(Treasure* item) const {
    // The refusals by kind come first, and the subtype decides the rest. An edged weapon suits a
    // spell caster only with subtype 10, while blunt subtype 4 is reserved for spell casters and
    // CLASS_MENTOR and refused to the others. Gems depend on the spell school.
    if (!item) return 0;
    const int kind = item->getType();
    if (refusedByKind(kind, class_)) return 0;
    const int subtype = item->getSubtype();
    switch (kind) {
        case T_EDGED:
            return isSpellCaster(class_) ? subtype == 10 : 1;
        case T_BLUNT:
            if (isSpellCaster(class_) || class_ == CLASS_MENTOR) return subtype == 4;
            return subtype != 4;
        case T_GEM: {
            Gem* gem = item->asGem();
            const int school = classSchool(class_);
            // A class without a school has -1 and is refused every gem, even if a gem carried the
            // same number.
            return gem && school >= 0 && gem->getSpellSchool() == school;
        }
        default:
            return 1;
    }
}

void Hero::sendClassRestriction() {
    sendMessageBox("This item is not permitted by your character class.", "", "", "Class Restrictions");
}

int Hero::meetsStatRequirements(Treasure* item) {
    // Types outside this range have no requirements. The test also keeps the KIND_WORDS index
    // below within its table.
    if (!item || item->getType() < T_EDGED || item->getType() > T_SHIELD) return 1;
    const ItemRequirement* row = treasureSettings().requirement(item->getType(), item->getSubtype());
    if (!row) return 1;
    // Compares base values, not effective ones, so modifiers of worn items never help to meet a
    // requirement.
    if (base_.strength >= row->minStrength && base_.dexterity >= row->minDexterity) return 1;
    // The box text is joined from three parts. For an axe with minimums 12 and 9 they are "You
    // need a minimum Strength of ", "12 and a minimum Dexterity of " and "9 before you can use
    // this type of axe."
    const std::string second = std::to_string(row->minStrength) + " and a minimum Dexterity of ";
    const std::string third =
        std::to_string(row->minDexterity) + " before you can use this type of " + KIND_WORDS[item->getType()];
    sendMessageBox("You need a minimum Strength of ", second.c_str(), third.c_str(), "Stat Requirements");
    return 0;
}

// ---- Taking and releasing.

void Hero::equip(int slot, Treasure* item) {
    // The item goes into its slot before the client is told, because displayCode looks into the
    // first ring slot to decide which ring it describes.
    hold(equipment_[slot], item);
    sendEquipmentItem(item);
}

// Returns 1 once the item has a place, which includes the ground beside the hero, and 0 for a null
// item, an unhandled kind or an item that found no room. After 0 the hero does not hold the item
// and the caller still has to deal with it.
int Hero::takeTreasure(Treasure* item) {
    if (!item) return 0;
    const int kind = item->getType();
    int stored = 1;
    // addToBackpack gives -1 when it dropped the item on the ground; that counts as stored. Only
    // -2 means the item was placed nowhere.
    auto toBackpack = [&] { stored = addToBackpack(item) == -2 ? 0 : 1; };
    auto refuse = [&] {
        sendClassRestriction();
        toBackpack();
    };
    // Weapons, armour and shields: refusals by kind come first, then a taken slot sends the item
    // to the backpack, then the class rule by subtype, then the requirements.
    auto takeEquippable = [&](int slot, int hand) {
        if (refusedByKind(kind, class_)) return refuse();
        // With the slot taken, neither the subtype rule nor the requirements are checked and no
        // box appears. An edged weapon still brings the weapon hand forward although it went to
        // the backpack.
        if (equipment_[slot]) {
            toBackpack();
            if (kind == T_EDGED) setActiveHand(EQUIP_WEAPON, HAND_WEAPON);
            return;
        }
        if (!canUseByClass(item)) return refuse();
        if (!meetsStatRequirements(item)) return toBackpack();
        equip(slot, item);
        // Armour and shields pass -1, which leaves the active hand as it was.
        if (hand >= 0) setActiveHand(slot, hand);
    };
    auto takeWorn = [&](int slot) {
        if (equipment_[slot]) return toBackpack();
        equip(slot, item);
    };
    switch (kind) {
        case T_EDGED:
        case T_BLUNT:
        case T_SPEAR:
        case T_AXE:
            takeEquippable(EQUIP_WEAPON, HAND_WEAPON);
            break;
        case T_MISSILE:
            takeEquippable(EQUIP_MISSILE, HAND_MISSILE);
            break;
        case T_ARMOR:
            takeEquippable(EQUIP_ARMOR, -1);
            break;
        case T_SHIELD:
            takeEquippable(EQUIP_SHIELD, -1);
            break;
        case T_BELT:
        case T_BOOT:
        case T_HELM:
        case T_NECKLACE:
        case T_CLOAK:
            takeWorn(equipmentSlotOfKind(kind));
            break;
        case T_RING:
            // The first ring slot is filled first, then the second; with both taken, takeWorn
            // sends the ring to the backpack.
            if (!equipment_[EQUIP_RING]) {
                equip(EQUIP_RING, item);
            } else {
                takeWorn(EQUIP_RING2);
            }
            break;
        case T_QUEST_ITEM:
            if (QuestItem* quest = item->asQuestItem()) foundQuestItems_.push_back(quest->getQuestItemName());
            toBackpack();
            break;
        case T_POTION:
        case T_GEM:
        case T_HERB:
        case T_KEY:
            // The box only informs the player: an item the class cannot use is carried all the
            // same.
            if (!canUseByClass(item)) sendClassRestriction();
            toBackpack();
            break;
        case T_GOLD:
            toBackpack();
            break;
        default:
            stored = 0;
            break;
    }
    updateSprite();
    recalcStats(1);
    return stored;
}

// For items that come with a remembered slot. While keepOffGround_ is set, a full backpack makes
// addToBackpack return -2 instead of dropping the item, so takeTreasure reports 0 and the
// remembered slot can be tried. The flag must be reset right after the call, or later pickups
// would not fall to the ground either.
bool Hero::takeStoredPiece(Treasure* item, int storedSlot) {
    if (!item) return false;
    keepOffGround_ = true;
    const int taken = takeTreasure(item);
    keepOffGround_ = false;
    if (taken) return true;
    // Last resort for an item that found no room, such as armour refused by its requirements while
    // the backpack is full. It goes back to its slot without class or requirement checks, provided
    // the slot is empty and fits the kind. EQUIP_EXTRA is excluded here although it accepts any
    // kind. On false the caller keeps the item.
    if (!isFillableEquipmentSlot(storedSlot) || storedSlot == EQUIP_EXTRA || equipment_[storedSlot] ||
        !kindFitsSlot(item->getType(), storedSlot))
        return false;
    equip(storedSlot, item);
    updateSprite();
    recalcStats(1);
    return true;
}

// Unlike forget, this also clears the holder, tells the client and recalculates the statistics.
// The item is not deleted. Returns 1 if the hero held it, otherwise 0.
int Hero::releaseTreasure(Treasure* item) {
    if (!item) return 0;
    int where = -1;
    int slot = -1;
    for (int s : RELEASE_ORDER) {
        if (equipment_[s] == item) {
            equipment_[s] = nullptr;
            where = 0;
            slot = s;
            break;
        }
    }
    // The test on where skips the backpack when the item was found in the equipment, and ends the
    // loop after a hit.
    for (int s = 0; where < 0 && s < BACKPACK_SLOTS; s++) {
        if (backpack_[s] == item) {
            backpack_[s] = nullptr;
            where = 1;
            slot = s;
        }
    }
    if (where >= 0) {
        if (item == selectedSpell_) selectedSpell_ = nullptr;
        item->setHolder(nullptr);
        if (MsgBuffer* b = out()) {
            b->putByte(MsgType::ITEM_SLOT_CLEARED);
            // The first number tells the client which set of slots is meant, 0 for equipment and 1
            // for the backpack; the second is the index in it.
            b->pushInt(where);
            b->pushInt(slot);
            b->send();
        }
    } else if (Gem* gem = spellbookEntry(item)) {
        // A spellbook entry going away (deleted from outside) leaves the spellbook as well.
        removeSpell(gem);
        where = 2;
    }
    // A dead hero keeps its figure and statistics as they are; dropEquipment can still ask for the
    // figure.
    if (!isDead()) {
        updateSprite();
        recalcStats(1);
    }
    return where >= 0 ? 1 : 0;
}

// ---- Moves asked for by the client: every number is checked against the hero's slots.

int Hero::equipFromInventory(int flag, int backpackSlot, int value1, int value2, int equipmentSlot) {
    // The slot must be empty: this call never exchanges items, which is the work of swapEquipment.
    // A zero flag refuses the move, and value1 and value2 are only echoed back to the client.
    if (!flag || !isBackpackSlot(backpackSlot) || !isFillableEquipmentSlot(equipmentSlot)) return 0;
    Treasure* item = backpack_[backpackSlot];
    if (!item || equipment_[equipmentSlot] || !kindFitsSlot(item->getType(), equipmentSlot)) return 0;
    if (!canUseByClass(item)) {
        sendClassRestriction();
        return 0;
    }
    if (!meetsStatRequirements(item)) return 0;
    if (MsgBuffer* b = out()) {
        b->putByte(MsgType::ITEM_EQUIPPED);
        for (int v : {value1, value2, equipmentSlot, backpackSlot}) b->pushInt(v);
        b->send();
    }
    // hold finds the item in its backpack slot and empties that before filling the equipment slot,
    // so the item is never in both.
    hold(equipment_[equipmentSlot], item);
    updateSprite();
    recalcStats(1);
    return 1;
}

// Either side may be empty, so this also serves as a one-way move: with backpack slot 3 empty, the
// worn item comes off into slot 3. Both items stay with the same hero, so their holders need no
// change and hold is not used.
int Hero::swapEquipment(int equipmentSlot, int backpackSlot) {
    if (!isBackpackSlot(backpackSlot) || !isFillableEquipmentSlot(equipmentSlot)) return 0;
    Treasure* carried = backpack_[backpackSlot];
    Treasure* worn = equipment_[equipmentSlot];
    if (!carried && !worn) return 0;
    if (carried && !kindFitsSlot(carried->getType(), equipmentSlot)) return 0;
    if (carried && !meetsStatRequirements(carried)) return 0;
    backpack_[backpackSlot] = worn;
    equipment_[equipmentSlot] = carried;
    updateSprite();
    recalcStats(1);
    return 1;
}

// The target must be empty, so no item can be overwritten. The holder stays the same, and a
// selected gem stays selected.
int Hero::moveInventoryItem(int flag, int from, int to) {
    if (!flag || !isBackpackSlot(from) || !isBackpackSlot(to) || from == to) return 0;
    if (!backpack_[from] || backpack_[to]) return 0;
    backpack_[to] = backpack_[from];
    backpack_[from] = nullptr;
    return 1;
}

// Hands the item over to the caller: it leaves with no holder and no place, and no message goes to
// the client.
Treasure* Hero::clearInventorySlot(int flag, int slot) {
    if (!flag || !isBackpackSlot(slot) || !backpack_[slot]) return nullptr;
    Treasure* item = backpack_[slot];
    backpack_[slot] = nullptr;
    if (item == selectedSpell_) selectedSpell_ = nullptr;
    item->setHolder(nullptr);
    return item;
}

void Hero::dropEquipment(int slot, int refresh) {
    Treasure* item = getEquipment(slot);
    // Without a region dropOnGround would refuse, and the item, already released, would belong to
    // nobody. So this is checked before anything is let go.
    if (!item || !getRegion()) return;
    const int cell = findDropCellHere();
    releaseTreasure(item);
    dropOnGround(item, cell);
    // releaseTreasure has already refreshed the figure of a living hero; this matters for a dead
    // one, which it skips.
    if (refresh == 1) updateSprite();
}

// ---- Effective statistics and the figure.

void Hero::recalcStats(int placed) {
    // The effective values are rebuilt from the base values each time, so repeated calls do not
    // add up. The old copy shows whether anything changed and whether the client needs messages
    // about points.
    const HeroValues old = effective_;
    ModifierItem sum;
    for (int slot : MODIFIER_SLOTS) {
        Treasure* item = equipment_[slot];
        if (ModifierItem* m = item ? item->getModifierItem() : nullptr) sum.add(*m);
    }
    // The modifier is a percentage and the bonus counts in hundredths. Modifier 10, base 50 and
    // bonus 200 give (110 * 50 + 200) / 100 = 57. The sum is worked out in 64 bits and clamped, so
    // large values cannot overflow.
    auto scaled = [](int modifier, int baseValue, int bonusValue) {
        return clampToInt(((int64_t{modifier} + 100) * baseValue + bonusValue) / 100);
    };
    // Body differs from the others: its bonus is added whole, after the division. Modifier 10,
    // base 50 and bonus 2 give 55 + 2 = 57.
    effective_.body = clampToInt((int64_t{sum.body} + 100) * base_.body / 100 + bonus_.body);
    effective_.strength = scaled(sum.strength, base_.strength, bonus_.strength);
    effective_.concentration = scaled(sum.concentration, base_.concentration, bonus_.concentration);
    effective_.willPower = scaled(sum.willPower, base_.willPower, bonus_.willPower);
    effective_.dexterity = scaled(sum.dexterity, base_.dexterity, bonus_.dexterity);
    effective_.accuracy = scaled(sum.accuracy, base_.accuracy, bonus_.accuracy);
    effective_.defense = scaled(sum.defense, base_.defense, bonus_.defense);
    effective_.mana = scaled(sum.mana, base_.mana, bonus_.mana);
    numSpells_ = baseNumSpells_;
    magicSkill_ = baseMagicSkill_;

    if (!(effective_ == old)) {
        // Current points are only cut down to a lower maximum, never raised to a higher one;
        // taking off and putting on an item cannot heal.
        if (bodyPoints_ > effective_.body) {
            bodyPoints_ = effective_.body;
            sendInt(MsgType::HIT_POINTS, bodyPoints_);
        }
        if (manaPoints_ > effective_.mana) {
            manaPoints_ = effective_.mana;
            sendInt(MsgType::MANA, manaPoints_);
        }
        broadcastBodyPoints();
    }

    GameServer* gs = GameServer::instance();
    // The walking period in milliseconds falls with dexterity and rises with level. Speed 250,
    // dexterity 40, level 5 and 100 percent give 215; results under 100 are raised to 100. It uses
    // the dexterity computed above, so it must stay after it.
    const int64_t speed = gs ? gs->heroSpeed : 250;
    const int period =
        std::max(100, clampToInt((speed - effective_.dexterity + level_) * walkSpeedPercent_ / 100));
    sendInt(MsgType::WALK_SPEED, period);
    setMoveDelay(QEL_Time::delay(period));
    sendStats();
    if (placed == 1) sendLocation(0);
}

void Hero::broadcastBodyPoints() {
    if (Region* region = getRegion())
        region->sendToHeroes(nullptr, [this](Hero&, MsgBuffer& b) {
            b.putByte(MsgType::SPRITE_HIT_POINTS);
            b.pushInt(spriteId_);
            b.pushInt(bodyPoints_);
            b.send();
        });
}

// graphic_ is the figure that follows from gender, class and weapon, while spriteGraphic_ is the
// one shown. changeSprite alone alters only the shown one, and this method leaves that in place
// until the computed figure itself changes.
void Hero::updateSprite() {
    const int figure = heroSpriteGraphic(gender_, class_, getWeaponKind());
    if (figure == graphic_) return;
    graphic_ = figure;
    changeSprite(figure);
}

void Hero::changeSprite(int figure) {
    if (figure == spriteGraphic_) return;
    setSprite(figure, spriteVariant_);
    broadcastSpriteChange();
}

// The loop includes this hero, so its own client hears of the change too. Outside a region it is
// the only one told.
void Hero::broadcastSpriteChange() {
    Region* region = getRegion();
    if (!region) {
        sendSpriteChange(this);
        return;
    }
    PtrListItem* c;
    for (Hero* hero = region->firstHero(c); hero; hero = region->nextHero(c)) hero->sendSpriteChange(this);
}

void Hero::sendSpriteChange(Entity* entity) {
    MsgBuffer* b = out();
    if (!b || !entity) return;
    b->putByte(MsgType::UPDATE_HERO_SPRITE);
    b->pushInt(entity->getSpriteId());
    b->pushInt(entity->getSpriteGraphic());
    b->send();
}

// The result picks a row of FIGURES: 0 unarmed, 1 edged or spear, 2 edged with index 10, 4
// missile, 5 blunt, 6 blunt with index 4, and 3 for the rest. A missile weapon counts as 4 only
// while its hand is active; alone with the other hand active it gives 3.
int Hero::getWeaponKind() const {
    if (activeHand_ == HAND_UNARMED) return 0;
    Treasure* weapon = equipment_[EQUIP_WEAPON];
    if (!weapon && !equipment_[EQUIP_MISSILE]) return 0;
    if (equipment_[EQUIP_MISSILE] && activeHand_ == HAND_MISSILE) return 4;
    if (!weapon) return 3;
    if (EdgedWeapon* edged = weapon->asEdgedWeapon()) return edged->getWeaponIndex() == 10 ? 2 : 1;
    if (BluntWeapon* blunt = weapon->asBluntWeapon()) return blunt->getWeaponIndex() == 4 ? 6 : 5;
    if (weapon->asSpear()) return 1;
    return 3;
}

// ---- Spell selection. The selection names an item the spellbook or backpack holds.

Gem* Hero::getSelectedSpell() {
    // The selection is checked on every read: a gem found in neither spellbook nor backpack is
    // deselected, and null is returned.
    if (!selectedSpell_) return nullptr;
    if (spellbook_.find(selectedSpell_)) return selectedSpell_;
    for (Treasure* t : backpack_)
        if (t == selectedSpell_) return selectedSpell_;
    selectedSpell_ = nullptr;
    return nullptr;
}

// A null item or one that is not a gem clears the selection. The call to getSelectedSpell is made
// for its side effect, dropping a gem this hero does not hold.
void Hero::setSelectedSpell(Treasure* item) {
    selectedSpell_ = item ? item->asGem() : nullptr;
    getSelectedSpell();
}

// Takes the first entry with that spell; if there is none, the earlier selection stays.
void Hero::selectSpell(int spell) {
    for (PtrListItem* c = spellbook_.first(); c; c = c->next()) {
        Gem* gem = static_cast<Gem*>(c->getPointer());
        if (gem->getSpell() == spell) {
            selectedSpell_ = gem;
            return;
        }
    }
}

void Hero::deselectSpell() {
    // The entry never left the spellbook: only the selection goes.
    selectedSpell_ = nullptr;
}

Gem* Hero::findSpell(int school, int spell, int kind) const {
    for (PtrListItem* c = spellbook_.first(); c; c = c->next()) {
        Gem* gem = static_cast<Gem*>(c->getPointer());
        if (gem->getSpellSchool() == school && gem->getSpell() == spell && gem->kindCopy == kind) return gem;
    }
    return nullptr;
}

Gem* Hero::spellbookEntry(const Treasure* item) const {
    // By address: an item being deleted no longer answers its typed downcasts.
    for (PtrListItem* c = spellbook_.first(); c; c = c->next()) {
        Gem* gem = static_cast<Gem*>(c->getPointer());
        if (static_cast<const Treasure*>(gem) == item) return gem;
    }
    return nullptr;
}

// The client is told the position counted from the head of the list, so it must be sent before the
// node goes. The gem is not deleted and is left without a holder.
void Hero::removeSpell(Gem* entry) {
    int position = 0;
    for (PtrListItem* c = spellbook_.first(); c; c = c->next(), position++) {
        if (c->getPointer() != entry) continue;
        if (MsgBuffer* b = out()) {
            b->putByte(MsgType::SPELL_REMOVED);
            b->pushInt(position);
            b->send();
        }
        // The node is gone after this, so the loop must not step on from it; the return below ends
        // the walk.
        spellbook_.removeNode(c);
        if (entry == selectedSpell_) selectedSpell_ = nullptr;
        entry->setHolder(nullptr);
        return;
    }
}

// Deletes the gems without telling the client, which resetSpellbook does itself. Each gem is out
// of the list before it is deleted.
void Hero::clearSpellbook() {
    while (!spellbook_.isEmpty()) {
        Gem* gem = static_cast<Gem*>(spellbook_.removeHead());
        if (gem == selectedSpell_) selectedSpell_ = nullptr;
        gem->setHolder(nullptr);
        delete gem;
    }
}
