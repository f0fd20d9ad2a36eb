// What a hero tells its own client about the world: where it stands, the other entities, combat
// and spell effects, its equipment and backpack.
#include <algorithm>

#include "platform/log/Diag.h"
#include "qel/foundation/Random.h"
#include "server/heroes/Hero.h"
#include "server/heroes/Treasure.h"
#include "server/world/DataTable.h"
#include "server/world/GameServer.h"
#include "server/world/Monster.h"
#include "server/world/MonsterNames.h"
#include "server/world/Region.h"

namespace {

// Added to a picture to form the number sent after it: picture 23 goes out with 231.
constexpr int PICTURE_BASE = 208;

// Falls back to 250 without a server, as recalcStats does, so both work out the same walking
// period.
int heroSpeedSetting() {
    GameServer* gs = GameServer::instance();
    return gs ? gs->heroSpeed : 250;
}

// Spell pictures of large monsters by maximum body points (61..100, 101..300, above) and the
// monster type's picture column; the draw picks the first or second value.
constexpr int LARGE_MONSTER_PICTURES[3][4][2] = {
    {{23, 5}, {1, 21}, {4, 20}, {13, 41}},
    {{7, 8}, {15, 17}, {10, 14}, {40, 39}},
    {{11, 50}, {0, 19}, {2, 25}, {42, 44}},
};

// The type of a monster for its table rows; -1 for a hero or a monster without one.
int monsterTypeOf(Entity* entity) {
    Monster* monster = entity->asMonster();
    return monster ? monster->getMonsterType() : -1;
}

}  // namespace

// A ring that is not in the first ring slot is reported as the second, even when it lies in the
// backpack. Kinds without an equipment slot, such as keys, get otherCode: 0 for new items and -1
// from placeBackpackItem.
int Hero::displayCode(Treasure* item, int otherCode) const {
    const int kind = item->getType();
    if (kind == T_RING) return equipment_[EQUIP_RING] == item ? EQUIP_RING : EQUIP_RING2;
    if (kind == T_POTION || kind == T_GEM || kind == T_HERB) return EQUIP_NEVER;
    const int slot = equipmentSlotOfKind(kind);
    return slot ? slot : otherCode;
}

void Hero::sendLocation(int flag) {
    MsgBuffer* b = out();
    if (!b) return;
    b->putByte(MsgType::HERO_PLACED);
    for (int v : {spriteId_, location_.getX(), location_.getY(), graphic_, 0, getWalkPeriod(), flag})
        b->pushInt(v);
    b->send();
}

void Hero::sendEntity(Entity* entity) {
    MsgBuffer* b = out();
    if (!b || !entity) return;
    pushEntity(*b, entity);
    b->send();
}

// Only writes into the given buffer; the caller sends it, as sendEntity does. Both branches write
// the same five fields in the same order (period, 0 for a hero or 1 for others, name, level, body
// points), so a field added to one must be added to the other.
void Hero::pushEntity(MsgBuffer& out, Entity* entity) {
    MsgBuffer* b = &out;
    b->putByte(MsgType::SPRITE_APPEAR);
    for (int v : {entity->getSpriteId(), entity->getLocation().getX(), entity->getLocation().getY(),
                  entity->getSpriteGraphic(), entity->getSpriteVariant()})
        b->pushInt(v);
    if (Hero* hero = entity->asHero()) {
        // The same formula and lower limit of 100 as in recalcStats; if one changes, the other
        // must follow, or the other players see a different pace.
        const int period =
            (heroSpeedSetting() - hero->effective_.dexterity + hero->level_) * hero->walkSpeedPercent_ / 100;
        b->pushInt(std::max(100, period));
        b->pushInt(0);
        b->pushString(hero->name_);
        b->pushInt(hero->level_);
        b->pushInt(hero->getBodyPoints());
    } else {
        b->pushInt(static_cast<int>(entity->getMoveDelay().getMillis()));
        b->pushInt(1);
        Monster* monster = entity->asMonster();
        MonsterType* type = monster ? monster->getMonsterTypeRecord() : nullptr;
        b->pushString(type ? type->getName() : QEL_String());
        b->pushInt(0);
        b->pushInt(entity->getBodyPoints());
    }
}

void Hero::sendRegionEntities() {
    Region* region = getRegion();
    if (!region) return;
    PtrListItem* c;
    for (Hero* h = region->firstHero(c); h; h = region->nextHero(c))
        if (h != this) sendEntity(h);
}

namespace {
// Despite its name this sends nothing: it starts a message that callers may extend and must send.
// A missing entity is written as 0, so the number of fields stays fixed.
void sendPair(MsgBuffer* b, int type, Entity* a, Entity* t) {
    if (!b) return;
    b->putByte(type);
    b->pushInt(a ? a->getSpriteId() : 0);
    b->pushInt(t ? t->getSpriteId() : 0);
}
}  // namespace

void Hero::sendMeleeAttack(Entity* attacker, Entity* target) {
    MsgBuffer* b = out();
    sendPair(b, MsgType::MELEE_ATTACK, attacker, target);
    // sendPair accepts a null buffer, so only the sending needs this check.
    if (b) b->send();
}

void Hero::sendCombatRelease() {
    sendInt(MsgType::COMBAT_RELEASE, 0);
}

void Hero::sendMissileAttack(Entity* attacker, Entity* target, int value) {
    MsgBuffer* b = out();
    if (!b) return;
    sendPair(b, MsgType::MISSILE_ATTACK, attacker, target);
    b->pushInt(value);
    b->send();
}

void Hero::sendMeleeResult(Entity* attacker, Entity* target, int missed) {
    MsgBuffer* b = out();
    if (!b) return;
    sendPair(b, MsgType::MELEE_RESULT, attacker, target);
    b->pushInt(missed);
    b->send();
}

void Hero::sendEntityKilled(Entity* entity) {
    MsgBuffer* b = out();
    if (!b || !entity) return;
    b->putByte(MsgType::ENTITY_KILLED);
    b->pushInt(entity->getSpriteId());
    b->pushInt(spriteId_);
    b->send();
}

namespace {
// Unlike sendPair this also sends the message. The caster must not be null; a missing target is
// written as 0.
void pushSpellEffect(MsgBuffer* b, Entity* caster, Entity* target, int value, int spell, int picture,
                     int number, int code) {
    b->putByte(MsgType::SPELL_EFFECT);
    for (int v :
         {caster->getSpriteId(), target ? target->getSpriteId() : 0, value, spell, picture, number, code})
        b->pushInt(v);
    b->send();
}
}  // namespace

void Hero::sendSpellEffect(Entity* caster, Entity* target, int value, int code) {
    MsgBuffer* b = out();
    if (!b || !caster) return;
    if (Hero* hero = caster->asHero()) {
        // Uses the spell stored in the caster, whereas sendSpellAttack uses the one currently
        // selected. For a hero the spell number goes out as 0 and only the picture tells the
        // spells apart.
        const int picture = DataTableVal(SPELL_TABLE, hero->storedSpell_, 8);
        pushSpellEffect(b, caster, target, value, 0, picture, picture + PICTURE_BASE, code);
        return;
    }
    const int graphic = caster->getSpellGraphic();
    pushSpellEffect(b, caster, target, value, caster->getSpellNumber(), graphic, graphic + PICTURE_BASE,
                    code);
}

void Hero::sendSpellAttack(Entity* caster, Entity* target, int value, int code) {
    MsgBuffer* b = out();
    if (!b || !caster) return;
    if (Hero* hero = caster->asHero()) {
        // This read also drops a selection the caster no longer holds; the picture is then 0 and
        // the number 208.
        Gem* spell = hero->getSelectedSpell();
        const int picture = spell ? DataTableVal(SPELL_TABLE, spell->getSpell(), 8) : 0;
        pushSpellEffect(b, caster, target, value, 0, picture, picture + PICTURE_BASE, code);
        return;
    }
    int m = 0;
    int e = PICTURE_BASE;
    const int maxBody = caster->getMaxBodyPoints();
    // For this code the picture stays 0 and the number is fixed, whatever the caster's size.
    if (code == 236) {
        e = 239;
    } else if (maxBody <= 60) {
        m = caster->getSpellGraphic();
        e = m + PICTURE_BASE;
    } else {
        const int type = monsterTypeOf(caster);
        const int l = type < 0 ? -1 : DataTableVal(MONSTER_TABLE, type, 3);
        // A column outside 0 to 3, or a caster with no monster type, keeps picture 0 and number
        // 208. The check also guards the table index.
        if (l >= 0 && l <= 3) {
            const int band = maxBody <= 100 ? 0 : maxBody <= 300 ? 1 : 2;
            // With 150 body points and column 2 the band is 1 and the pair 10, 14, so the draw
            // gives picture 10 or 14 and number 218 or 222.
            m = LARGE_MONSTER_PICTURES[band][l][QEL_Random::range(1, 2) - 1];
            e = m + PICTURE_BASE;
        }
    }
    // Changed only after the number was worked out: when the target is not a hero the picture
    // becomes 208, while the number keeps the value derived from the original picture.
    if (!target || !target->asHero()) m = PICTURE_BASE;
    pushSpellEffect(b, caster, target, value, caster->getSpellNumber(), m, e, code);
}

void Hero::sendEquipmentItem(Treasure* item) {
    if (!item) return;
    const int kind = item->getType();
    if (kind == T_POTION || kind == T_GEM || kind == T_GOLD || kind > T_CLOAK) {
        diagOut("default Item send held Error\n");
        return;
    }
    MsgBuffer* b = out();
    if (!b) return;
    b->putByte(MsgType::EQUIPMENT_ITEM);
    b->pushInt(item->getGraphic());
    b->pushInt(displayCode(item, 0));
    item->writeDescription(*b);
    b->send();
    sendLocation(0);
}

// Returns the slot filled, -1 when the item was put on the ground, or -2 when it was not placed at
// all. Callers must tell the two negatives apart, as takeTreasure does.
int Hero::addToBackpack(Treasure* item) {
    if (!item) return -2;
    for (int slot = 0; slot < BACKPACK_SLOTS; slot++) {
        if (backpack_[slot]) continue;
        // The item is held before it is described, because displayCode looks at where a ring is
        // now.
        hold(backpack_[slot], item);
        if (MsgBuffer* b = out()) {
            b->putByte(MsgType::BACKPACK_ITEM);
            b->pushInt(item->getGraphic());
            b->pushInt(slot);
            b->pushInt(displayCode(item, 0));
            item->writeDescription(*b);
            b->send();
        }
        return slot;
    }
    // No room: the item goes onto the ground beside the hero, where the player can see it.
    if (!getRegion() || keepOffGround_) return -2;
    // Reached only in a region and with keepOffGround_ unset; otherwise the item is left untouched
    // for the caller.
    dropOnGround(item, findDropCellHere());
    if (MsgBuffer* b = out()) {
        b->putByte(MsgType::BACKPACK_FULL);
        b->pushString("You can't carry anymore treasure.");
        b->send();
    }
    return -1;
}

// Puts an item into a given slot and, unlike addToBackpack, never looks for another or uses the
// ground. On false nothing has changed and the item stays with the caller.
bool Hero::placeBackpackItem(Treasure* item, int slot) {
    if (!item || slot < 0 || slot >= BACKPACK_SLOTS || backpack_[slot]) return false;
    hold(backpack_[slot], item);
    if (MsgBuffer* b = out()) {
        b->putByte(MsgType::BACKPACK_ITEM_LOADED);
        b->pushInt(item->getGraphic());
        b->pushInt(slot);
        b->pushInt(displayCode(item, -1));
        item->writeDescription(*b);
        b->send();
    }
    return true;
}
