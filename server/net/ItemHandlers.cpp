// The messages of the backpack, equipment and spellbook screens, of the items lying in the
// world and of gold: each checks what the client names against the hero's own state and hands
// over to the hero and item operations.
//
// Cells a client names must lie in the hero's region; an item is picked up only from the hero's
// own cell or a neighbour. Making items and gold out of nothing is for the operator's debug
// setting only.
#include <algorithm>

#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "server/heroes/Hero.h"
#include "server/heroes/Treasure.h"
#include "server/heroes/TreasureGround.h"
#include "server/heroes/items/TreasureSettings.h"
#include "server/heroes/items/UniqueItem.h"
#include "server/net/ClientMsgHandler.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/HandlerFields.h"
#include "server/net/ServedClient.h"
#include "server/world/DataTable.h"
#include "server/world/GameServer.h"
#include "server/world/Location.h"
#include "server/world/Region.h"

namespace {

// Unique definitions that CREATE_ITEM may add while the world runs.
constexpr int CREATED_UNIQUE_LIMIT = 1000;
constexpr int UNIQUE_MODIFIERS = 9;
constexpr int GRANTED_GOLD = 5000;
constexpr int SPELL_PICTURE_COUNT = 111;
constexpr int SPELL_PICTURE_BASE = 208;
constexpr int SPELL_PICTURE_COLUMN = 8;

bool debugCommands() {
    GameServer* server = GameServer::instance();
    return server && server->debugCommands != 0;
}

// The hero's region when (x, y) lies inside it, else null.
Region* regionHolding(const Hero* hero, int x, int y) {
    Region* region = hero ? hero->getRegion() : nullptr;
    return region && region->contains(x, y) ? region : nullptr;
}

// The item lying on (x, y) of the hero's region, or null.
Treasure* treasureOn(const Hero* hero, int x, int y) {
    Region* region = regionHolding(hero, x, y);
    return region ? region->findTreasureAt(region->cellIndex(x, y)) : nullptr;
}

// Puts what the hero lets go of onto the drop cell of (x, y).
void dropNear(Hero* hero, Region* region, Treasure* item, int x, int y) {
    dropTreasureAt(item, hero, region, hero->findDropCell(x, y), true);
}

// Kinds that have an item class (gold included); the others would come out as gold.
bool creatableKind(int kind) {
    return kind >= T_EDGED && kind < TREASURE_KINDS && kind != T_NO_CLASS && kind != T_QUEST_ITEM &&
           kind != T_NO_TREASURE;
}

// The class rules of the usable query, for weapons (kinds below 5) and classes 0..9.
bool usableByClass(int kind, int subtype, int characterClass) {
    const bool staff = kind == T_BLUNT && subtype == 4;
    switch (characterClass) {
        case CLASS_KNIGHT:
        case CLASS_PALADIN:
        case CLASS_ELF:
            return !staff;
        case CLASS_REAVER:
            return kind != T_BLUNT && kind != T_SPEAR;
        case CLASS_UNUSED:
        case CLASS_FIRE_MAGE:
        case CLASS_EARTH_MAGE:
        case CLASS_AIR_MAGE:
            return staff || (kind == T_EDGED && subtype == 10);
        case CLASS_MENTOR:
            return kind == T_EDGED || staff;
        case CLASS_MREM:
            return kind == T_MISSILE || kind == T_AXE;
        default:
            return true;
    }
}

}  // namespace

// ---- Items on the ground.

int ClientMsgHandler::onPickUpItem(MsgCursor& c) {
    int x = 0, y = 0, unused1 = 0, unused2 = 0;
    if (!readTypeAndInts(c, x, y, unused1, unused2)) return c.result();
    Hero* hero = heroOf(client_);
    if (!hero) return c.result();
    int hx, hy;
    hero->getXY(hx, hy);
    // Within reach only: the hero's own cell or one of its neighbours.
    if ((x != hx || y != hy) && !Location::isAdjacentXY(hx, hy, x, y)) return c.result();
    if (Treasure* item = treasureOn(hero, x, y)) pickUpTreasure(item, hero);
    return c.result();
}

int ClientMsgHandler::onDropItem(MsgCursor& c) {
    int x = 0, y = 0, where = 0, slot = 0;
    if (!readTypeAndInts(c, x, y, where, slot)) return c.result();
    Hero* hero = heroOf(client_);
    Region* region = regionHolding(hero, x, y);
    if (!region) return c.result();
    if (where == 0) {
        if (Treasure* item = hero->getEquipment(slot)) {
            dropNear(hero, region, item, x, y);
            hero->recalcStats(1);
        }
    } else if (where == 1) {
        if (Treasure* item = hero->getInventoryItem(slot)) dropNear(hero, region, item, x, y);
    }
    return c.result();
}

int ClientMsgHandler::onTreasureHover(MsgCursor& c) {
    int type = 0, x = 0, y = 0;
    c.readByte(type);
    c.readInt(x);
    if (!c.readInt(y)) return c.result();
    Hero* hero = heroOf(client_);
    if (Treasure* item = treasureOn(hero, x, y))
        sendTreasureTile(item, hero, type == ClientMsgType::TREASURE_HOVER_ON);
    return c.result();
}

// ---- Backpack and equipment: the hero checks every slot.

int ClientMsgHandler::onEquipItem(MsgCursor& c) {
    int flag = 0, backpackSlot = 0, value1 = 0, value2 = 0, equipmentSlot = 0;
    if (!readTypeAndInts(c, flag, backpackSlot, value1, value2, equipmentSlot)) return c.result();
    if (Hero* hero = heroOf(client_))
        hero->equipFromInventory(flag, backpackSlot, value1, value2, equipmentSlot);
    return c.result();
}

int ClientMsgHandler::onMoveBackpackItem(MsgCursor& c) {
    int flag = 0, from = 0, to = 0;
    if (!readTypeAndInts(c, flag, from, to)) return c.result();
    if (Hero* hero = heroOf(client_)) hero->moveInventoryItem(flag, from, to);
    return c.result();
}

int ClientMsgHandler::onClearBackpackSlot(MsgCursor& c) {
    // Emptying a slot would put its item nowhere, and the game's own screens never ask for it:
    // the message is read and changes nothing.
    int flag = 0, slot = 0, other = 0;
    readTypeAndInts(c, flag, slot, other);
    return c.result();
}

int ClientMsgHandler::onEquipFromSlot(MsgCursor& c) {
    int equipmentSlot = 0, backpackSlot = 0;
    if (!readTypeAndInts(c, equipmentSlot, backpackSlot)) return c.result();
    if (Hero* hero = heroOf(client_)) hero->swapEquipment(equipmentSlot, backpackSlot);
    return c.result();
}

int ClientMsgHandler::onSelectHand(MsgCursor& c) {
    int slot = 0, hand = 0;
    if (!readTypeAndInts(c, slot, hand)) return c.result();
    Hero* hero = heroOf(client_);
    if (hero && (hand == HAND_WEAPON || hand == HAND_MISSILE)) hero->setActiveHand(slot, hand);
    return c.result();
}

// ---- Spellbook.

int ClientMsgHandler::onAddGemToSpellbook(MsgCursor& c) {
    int slot = 0;
    if (!readTypeAndInts(c, slot)) return c.result();
    Hero* hero = heroOf(client_);
    // The spellbook takes the gem out of its backpack slot; a refused item stays there.
    if (Treasure* item = hero ? hero->getInventoryItem(slot) : nullptr) hero->addSpellGem(item);
    return c.result();
}

int ClientMsgHandler::onSpellbookSpaceQuery(MsgCursor& c) {
    int a = 0, b = 0, d = 0;
    if (!readTypeAndInts(c, a, b, d)) return c.result();
    Hero* hero = heroOf(client_);
    if (!hero || !msgBuffer_) return c.result();
    const int free =
        hero->getMaxSpells(hero->getBaseNumSpells(), hero->getBaseMagicSkill()) - hero->countSpells();
    msgBuffer_->putByte(MsgType::SPELLBOOK_SPACE);
    for (int v : {free, a, b, d}) msgBuffer_->pushInt(v);
    msgBuffer_->send();
    return c.result();
}

int ClientMsgHandler::onDropSpell(MsgCursor& c) {
    int x = 0, y = 0, flag = 0, school = 0, spell = 0, kind = 0;
    if (!readTypeAndInts(c, x, y, flag, school, spell, kind)) return c.result();
    Hero* hero = heroOf(client_);
    Region* region = regionHolding(hero, x, y);
    if (!region || flag != 1) return c.result();
    Gem* entry = hero->findSpell(school, spell, kind);
    if (!entry) return c.result();
    hero->removeSpell(entry);
    dropNear(hero, region, entry, x, y);
    return c.result();
}

int ClientMsgHandler::onSelectSpell(MsgCursor& c) {
    int spell = 0;
    if (!readTypeAndInts(c, spell)) return c.result();
    if (Hero* hero = heroOf(client_)) hero->selectSpell(spell);
    return c.result();
}

int ClientMsgHandler::onDeselectSpell(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    if (Hero* hero = heroOf(client_)) hero->deselectSpell();
    return c.result();
}

int ClientMsgHandler::onDeleteSpell(MsgCursor& c) {
    int spell = 0;
    if (!readTypeAndInts(c, spell)) return c.result();
    if (Hero* hero = heroOf(client_)) hero->forgetSpell(spell);
    return c.result();
}

int ClientMsgHandler::onRequestSpellPictures(MsgCursor& c) {
    int type = 0;
    if (!c.readByte(type) || !msgBuffer_) return c.result();
    GameServer* server = GameServer::instance();
    // Spells beyond a short table get the base picture, without a diagnostic for each.
    const int rows = server ? server->dataTables.rowCount(SPELL_TABLE) : 0;
    msgBuffer_->putByte(MsgType::SPELL_PICTURES);
    for (int spell = 0; spell < SPELL_PICTURE_COUNT; spell++) {
        const int picture = spell < rows ? DataTableVal(SPELL_TABLE, spell, SPELL_PICTURE_COLUMN) : 0;
        msgBuffer_->pushInt(picture + SPELL_PICTURE_BASE);
    }
    msgBuffer_->send();
    return c.result();
}

int ClientMsgHandler::onRequestSpellDescription(MsgCursor& c) {
    int spell = 0;
    if (!readTypeAndInts(c, spell) || !msgBuffer_) return c.result();
    GameServer* server = GameServer::instance();
    msgBuffer_->putByte(MsgType::SPELL_DESCRIPTION);
    msgBuffer_->pushString(server ? server->spellDescriptions.getDescription(spell) : QEL_String());
    msgBuffer_->send();
    return c.result();
}

// ---- Gold.

int ClientMsgHandler::onDropGold(MsgCursor& c) {
    int amount = 0, slot = 0, x = 0, y = 0;
    if (!readTypeAndInts(c, amount, slot, x, y)) return c.result();
    Hero* hero = heroOf(client_);
    Region* region = regionHolding(hero, x, y);
    if (!region) return c.result();
    const int taken = hero->takeGold(amount, slot);
    if (taken > 0) dropNear(hero, region, Gold::pile(taken), x, y);
    return c.result();
}

int ClientMsgHandler::onRecalcLevel(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    if (Hero* hero = heroOf(client_)) hero->mergeGold();
    return c.result();
}

int ClientMsgHandler::onGrantGold(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    Hero* hero = heroOf(client_);
    if (hero && debugCommands()) hero->addGold(Gold::pile(GRANTED_GOLD));
    return c.result();
}

// ---- Making items (debug setting only).

int ClientMsgHandler::onCreateItem(MsgCursor& c) {
    int type = 0, x = 0, y = 0, treasureClass = 0, graphic = 0;
    QEL_String name;
    int m[UNIQUE_MODIFIERS] = {};
    c.readByte(type);
    c.readInt(x);
    c.readInt(y);
    c.readInt(treasureClass);
    c.readInt(graphic);
    c.readString(name);
    for (int& v : m) c.readInt(v);
    if (!c.ok()) return c.result();
    Hero* hero = heroOf(client_);
    Region* region = regionHolding(hero, x, y);
    if (!region || !debugCommands() || addedUniqueItemCount() >= CREATED_UNIQUE_LIMIT) return c.result();
    const int n = addUniqueItem(graphic, name, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
    Treasure* item =
        n > 0 ? Treasure::createUnique(treasureClass, region, hero->findDropCell(x, y), n) : nullptr;
    if (item) repeatTreasureTile(item);
    return c.result();
}

int ClientMsgHandler::onCreateItemByKind(MsgCursor& c) {
    int x = 0, y = 0, treasureClass = 0, quality = 0, kind = 0, subtype = 0;
    if (!readTypeAndInts(c, x, y, treasureClass, quality, kind, subtype)) return c.result();
    Hero* hero = heroOf(client_);
    Region* region = regionHolding(hero, x, y);
    if (!region || !debugCommands()) return c.result();
    if (quality < 0 || quality > MAX_ITEM_QUALITY || !creatableKind(kind)) return c.result();
    // Kinds with subtype tables take only a subtype of their table.
    if (kind <= T_SHIELD && !treasureSettings().requirement(kind, subtype)) return c.result();
    // With a region the item shows on its cell as it is made.
    Treasure::createOfType(treasureClass, region, hero->findDropCell(x, y), quality, kind, subtype);
    return c.result();
}

// ---- Whether the hero's class and statistics allow an item.

int ClientMsgHandler::onItemUsableQuery(MsgCursor& c) {
    int kind = 0, subtype = 0, characterClass = 0, strength = 0, dexterity = 0, unused = 0, index = 0;
    if (!readTypeAndInts(c, kind, subtype, characterClass, strength, dexterity, unused, index))
        return c.result();
    Hero* hero = heroOf(client_);
    if (!hero || !msgBuffer_) return c.result();
    int usable = 1;
    if (kind < T_ARMOR && characterClass >= CLASS_KNIGHT && characterClass <= CLASS_MREM &&
        !usableByClass(kind, subtype, characterClass))
        usable = 0;
    if (kind >= T_EDGED && kind <= T_SHIELD) {
        // A subtype without a requirement row names no item of the kind.
        const ItemRequirement* row = treasureSettings().requirement(kind, subtype);
        if (!row || row->minStrength > strength || row->minDexterity > dexterity) usable = 0;
    }
    msgBuffer_->putByte(MsgType::ITEM_USABLE);
    msgBuffer_->pushInt(usable);
    msgBuffer_->pushInt(index);
    msgBuffer_->send();
    return c.result();
}
