// Casting the selected spell, the answer to a used-up charge, using a potion, herb or gem from
// the backpack, and the spells of map-link traps. What a client names is checked against the
// world: the spell is the one of an item the hero holds, potions and herbs go only at the hero
// itself, a spent item casts nothing and is destroyed once, a spell gem casts no quicker than the
// hero's cast timer, and a trap spell runs only at the sender's own hero beside a link that
// carries it.
#include "platform/clock/Clock.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "server/heroes/SpellEngine.h"
#include "server/heroes/Treasure.h"
#include "server/net/ClientMsgHandler.h"
#include "server/net/HandlerFields.h"
#include "server/net/TravelHandlers.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"

namespace {

// The hero casts a spell at most every 1300 ms; a little less is allowed for the network's jitter.
constexpr int GEM_CAST_SPACING_MS = 1300 - 250;
// Charges above this never run out.
constexpr int LIMITED_CHARGES = 100;
// A trap springs on a hero this close to its link.
constexpr int TRAP_DISTANCE = 2;
// The ints of a map link that hold its three trap spells.
constexpr int FIRST_TRAP_INT = 7;
constexpr int LAST_TRAP_INT = 9;

bool castableKind(int kind) {
    return kind == T_POTION || kind == T_GEM || kind == T_HERB;
}

bool selfOnly(int kind) {
    return kind == T_POTION || kind == T_HERB;
}

bool spent(const Gem* gem) {
    return gem->getCharges() <= 0;
}

Entity* findTarget(Hero* hero, int spriteId) {
    return spriteId != 0 ? hero->findInRegion(spriteId) : nullptr;
}

// One charge of a limited item goes; when none is left the client hears SPELL_CAST and answers
// with SPELL_CHARGE_USED.
void useCharge(Hero* hero, Gem* gem) {
    if (gem->getCharges() > LIMITED_CHARGES) return;
    gem->setCharges(gem->getCharges() - 1);
    if (gem->getCharges() > 0) return;
    if (ServedClient* client = hero->getClient()) {
        client->msgBuffer()->putByte(MsgType::SPELL_CAST);
        client->msgBuffer()->send();
    }
}

// A link of the hero's map within reach whose traps include the spell.
bool trapNear(Hero* hero, int spell) {
    Region* region = hero->getRegion();
    ShapeMap* map = region ? region->getShapeMap() : nullptr;
    if (!map || spell <= 0) return false;
    int hx, hy;
    hero->getXY(hx, hy);
    for (ListItem* item = map->links().first(); item; item = item->getNext()) {
        const auto* link = static_cast<const RegionMapLink*>(item);
        bool carries = false;
        for (int i = FIRST_TRAP_INT; i <= LAST_TRAP_INT; i++) carries = carries || link->getInt(i) == spell;
        int x, y;
        if (carries && linkCentre(region, *link, x, y) && Region::distance(hx, hy, x, y) <= TRAP_DISTANCE)
            return true;
    }
    return false;
}

}  // namespace

bool ClientMsgHandler::gemCastAllowed(const Hero* hero) {
    const uint32_t now = tickCount();
    if (gemCastSeen_ && gemCastHero_ == hero->getSpriteId() &&
        tickDiff(now, lastGemCastTick_) < GEM_CAST_SPACING_MS)
        return false;
    gemCastSeen_ = true;
    gemCastHero_ = hero->getSpriteId();
    lastGemCastTick_ = now;
    return true;
}

int ClientMsgHandler::onCastSpell(MsgCursor& c) {
    int id = 0;
    if (!readTypeAndInts(c, id)) return c.result();
    Hero* hero = actingHero();
    Entity* target = hero ? findTarget(hero, id) : nullptr;
    Gem* gem = target ? hero->getSelectedSpell() : nullptr;
    if (!gem) return c.result();
    const int kind = gem->getGemKind();
    const bool limited = castableKind(kind) && gem->getCharges() <= LIMITED_CHARGES;
    if (selfOnly(kind) && target != hero) return c.result();
    // A used-up item waits for its SPELL_CHARGE_USED; it casts nothing more.
    if (limited && spent(gem)) return c.result();
    if (kind == T_GEM && !gemCastAllowed(hero)) return c.result();
    if (castSpell(gem->getSpell(), hero, target) == 0) return c.result();
    if (castableKind(kind)) useCharge(hero, gem);
    return c.result();
}

int ClientMsgHandler::onSpellChargeUsed(MsgCursor& c) {
    int type = 0;
    if (!c.readByte(type)) return c.result();
    Hero* hero = actingHero();
    Gem* gem = hero ? hero->getSelectedSpell() : nullptr;
    if (!gem || !castableKind(gem->getGemKind()) || gem->getCharges() > LIMITED_CHARGES) return c.result();
    gem->setCharges(gem->getCharges() - 1);
    if (!spent(gem)) return c.result();
    // The spent item leaves the hero (the selection with it) and is destroyed.
    if (hero->spellbook().find(gem)) {
        hero->removeSpell(gem);
    } else {
        hero->releaseTreasure(gem);
    }
    delete gem;
    return c.result();
}

int ClientMsgHandler::onUseItem(MsgCursor& c) {
    int spell = 0, id = 0, slot = 0;
    if (!readTypeAndInts(c, spell, id, slot)) return c.result();
    Hero* hero = actingHero();
    if (!hero || slot < 0 || slot >= BACKPACK_SLOTS) return c.result();
    Treasure* item = hero->getInventoryItem(slot);
    hero->setSelectedSpell(item);
    Gem* gem = item ? item->asGem() : nullptr;
    Entity* target = findTarget(hero, id);
    if (!gem || !target || !castableKind(gem->getGemKind()) || gem->getSpell() != spell) return c.result();
    const int kind = gem->getGemKind();
    if (selfOnly(kind) && target != hero) return c.result();
    if (spent(gem) && gem->getCharges() <= LIMITED_CHARGES) return c.result();
    if (kind == T_GEM && !gemCastAllowed(hero)) return c.result();
    if (castSpell(spell, hero, target) == 0) return c.result();
    if (selfOnly(kind)) {
        // Used once: the stock client has emptied the slot already.
        delete hero->clearInventorySlot(1, slot);
        return c.result();
    }
    useCharge(hero, gem);
    return c.result();
}

int ClientMsgHandler::onSpellAtEntity(MsgCursor& c) {
    int id = 0, spell = 0;
    if (!readTypeAndInts(c, id, spell)) return c.result();
    Hero* hero = actingHero();
    Entity* target = hero ? findTarget(hero, id) : nullptr;
    if (!target) return c.result();
    // The stock client sends the traps of the links around its own hero; anything else is a
    // cheat of the operator's debug commands.
    if (!debugCommandsOn() && (target != hero || !trapNear(hero, spell))) return c.result();
    if (Hero* targetHero = target->asHero()) targetHero->setStoredSpell(spell);
    castSpell(spell, nullptr, target);
    return c.result();
}
