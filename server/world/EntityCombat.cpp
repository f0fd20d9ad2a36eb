// The combat half of Entity: chances to hit, the four attacks, what a hit and a kill do, the
// messages that show them to the heroes of the region, and the endurance comparisons that the
// brains use to choose a fight.
#include <algorithm>
#include <cstdint>

#include "platform/log/Diag.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/Random.h"
#include "server/ai/AI_Group.h"
#include "server/ai/AI_Monster.h"
#include "server/heroes/Hero.h"
#include "server/world/Entity.h"
#include "server/world/GameServer.h"
#include "server/world/IntClamp.h"
#include "server/world/Monster.h"
#include "server/world/Region.h"

namespace {

// The missile and spell messages carry these values as their result. The attack methods themselves
// return 1 for a kill and 0 for everything else.
constexpr int RESULT_MISSED = 0;
constexpr int RESULT_HIT = 1;
constexpr int RESULT_KILLED = 999999;
constexpr int LOWEST_CHANCE = 5;
constexpr int LOOTABLE_GOLD = 100;

bool bothHeroes(Entity* a, Entity* b) {
    return a->getEntityType() == 1 && b->getEntityType() == 1;
}

// Without a server this is false, so heroes may then hurt each other. recordingAttackers() also
// falls back to the permissive answer and is true without a server.
bool playerKillingOff() {
    GameServer* gs = GameServer::instance();
    return gs && gs->playerKilling == 0;
}

bool recordingAttackers() {
    GameServer* gs = GameServer::instance();
    return !gs || gs->recordAttackers == 1;
}

// Body points over the damage estimate scaled by the chance (each at least 1).
int endurance(int bodyPoints, int chance, int estimate) {
    const int64_t c = std::max(1, chance);
    // Body points 60, chance 50 and estimate 10 give 10 * 100 / 50 = 20, and 60 / 20 = 3; at
    // chance 100 the divisor is 10 and the result 6. The product is formed in 64 bits so that a
    // large estimate cannot overflow, and both divisions drop their remainders.
    const int64_t e = std::max<int64_t>(1, int64_t{estimate} * 100 / c);
    return clampInt64(bodyPoints / e);
}

}  // namespace

// What differs between the four attacks.
struct Entity::AttackKind {
    enum Notice { MELEE, MISSILE, MAGIC };
    int (Entity::*chance)(Entity*);
    bool lowestChance;  // a chance below 5 counts as 5
    bool needsSight;    // without line of sight the attack misses
    int (Entity::*damage)(Entity*);
    bool appliesZero;        // 0 damage is applied like any other
    bool playerKillingTest;  // hero on hero with player killing off: nothing at all
    bool recorded;           // a hit on a monster is recorded per attacker
    Notice notice;           // what the brain of a surviving monster hears
};

namespace {

enum Outcome { NOTHING, MISSED, HIT, KILLED };

constexpr Entity::AttackKind MELEE_KIND{
    &Entity::meleeToHit, true, false, &Entity::meleeDamage, false, true, true, Entity::AttackKind::MELEE};
constexpr Entity::AttackKind MISSILE_KIND{
    &Entity::missileToHit,      true, true, &Entity::missileDamage, false, true, true,
    Entity::AttackKind::MISSILE};
constexpr Entity::AttackKind SPELL_KIND{
    &Entity::spellToHit, false, true, &Entity::spellDamage, true, false, true, Entity::AttackKind::MAGIC};
constexpr Entity::AttackKind SECONDARY_KIND{
    &Entity::spellToHit,      false, true, &Entity::secondarySpellDamage, false, false, false,
    Entity::AttackKind::MAGIC};

// Folds NOTHING into the missed code as well, so callers must sort out NOTHING before they
// broadcast a result.
int resultOf(int outcome) {
    return outcome == KILLED ? RESULT_KILLED : outcome == HIT ? RESULT_HIT : RESULT_MISSED;
}

}  // namespace

// The difference may be zero or negative; the floor of 5 is applied in attack(), not here, so the
// endurance methods see the raw value. A null target gives 0.
int Entity::meleeToHit(Entity* target) {
    return target ? clampInt64(int64_t{getAccuracy()} - target->meleeDefense(this)) : 0;
}

int Entity::missileToHit(Entity* target) {
    return target ? clampInt64(int64_t{getAccuracy()} - target->missileDefense()) : 0;
}

// Common path of the four attacks, with kind supplying the formulas and the exceptions. NOTHING
// tells the caller to show nothing, while HIT also covers a blow that landed without doing damage.
// The target's loss, the notices to its brain and the kill are handled from here; the caller adds
// only the message for the attack itself.
int Entity::attack(Entity** targetRef, const AttackKind& kind) {
    Entity* target = targetRef ? *targetRef : nullptr;
    // A corpse lies for a while and a dead hero keeps its cell until it respawns: neither may be
    // killed again, and the dead strike no blows.
    if (!target || target->isDead() || isDead()) return NOTHING;
    int chance = (this->*kind.chance)(target);
    if (kind.lowestChance) chance = std::max(chance, LOWEST_CHANCE);
    // A chance of 30 hits on rolls 1 to 30 and misses on 31 to 100. A spell chance of 0 or less
    // always misses, since spells have no floor; a melee chance of -20 is first raised to 5 and
    // still hits on 1 to 5.
    if (QEL_Random::range(1, 100) > chance) return MISSED;
    if (kind.needsSight && !hasLineOfSight(target)) return MISSED;
    const int damage = (this->*kind.damage)(target);
    if (kind.playerKillingTest && bothHeroes(this, target) && playerKillingOff()) return NOTHING;
    // With 0 damage a melee or missile blow ends here, so no body points are sent and no brain
    // hears of it. A spell with 0 goes on and does both. Negative damage stops for every kind, so
    // it never reaches takeDamage().
    if (damage < 0 || (damage == 0 && !kind.appliesZero)) return HIT;
    // takeDamage() answers with a number that counts as a kill at 0 or less. A killing blow skips
    // broadcastMeleeHit() and hitSurvived(), so its damage is neither recorded nor reported to the
    // brain.
    if (target->takeDamage(damage) <= 0) {
        killed(target);
        return KILLED;
    }
    if (kind.notice == AttackKind::MELEE) broadcastMeleeHit(target);
    hitSurvived(target, kind, damage);
    return HIT;
}

// Runs after the damage has been taken. A hero target has no record or brain to update, so for it
// only the new body points go out.
void Entity::hitSurvived(Entity* target, const AttackKind& kind, int damage) {
    if (Monster* monster = target->asMonster()) {
        if (kind.recorded && recordingAttackers()) {
            monAttack& record = monster->attackRecordOf(spriteId_);
            // Damage accumulates per attacker, keyed by the attacker's sprite id: hits of 7 and 5
            // leave a total of 12. The sum is made in 64 bits, so it cannot overflow before it is
            // clamped.
            record.total = clampInt64(int64_t{record.total} + damage);
        }
        if (AI_Monster* brain = monster->getBrain()) {
            if (kind.notice == AttackKind::MELEE) brain->onMeleeDamage(this, damage);
            if (kind.notice == AttackKind::MISSILE) brain->onMissileDamage(this, damage);
            if (kind.notice == AttackKind::MAGIC) brain->onMagicDamage(this, damage);
        }
    }
    // Read from the target only now, after the brain has reacted, so the heroes see the value that
    // holds at this moment.
    broadcastBodyPoints(target->getSpriteId(), target->getBodyPoints());
}

// Expects a target whose body points have just run out. Monsters and heroes take separate paths,
// and a target that is neither is left alone.
void Entity::killed(Entity* target) {
    Hero* killer = asHero();
    if (Monster* monster = target->asMonster()) {
        AI_Monster* brain = monster->getBrain();
        // The group, the heroes of the region and the experience award all need the monster as it
        // was, so they come before die(). Nothing below die() touches the monster again.
        if (AI_Group* group = brain ? brain->getGroup() : nullptr) group->memberKilled(this, monster);
        broadcastKilled(monster);
        // Only heroes earn kills; a monster that kills gets neither the award nor the release.
        if (killer) killer->gainKillExperienceFrom(monster->getMonsterType(), monster);
        monster->die();
        if (killer) killer->sendCombatRelease();
        return;
    }
    Hero* victim = target->asHero();
    if (!victim) return;
    if (killer) {
        // Counted only when a hero kills a hero; a monster's victim still dies below, but nobody's
        // count changes.
        killer->setPlayerKills(clampInt64(int64_t{killer->getPlayerKills()} + 1));
        diagOut("My PKills = %d\n", killer->getPlayerKills());
    }
    victim->die();
}

int Entity::meleeAttack(Entity** target) {
    const int outcome = attack(target, MELEE_KIND);
    // MISSED means that attack() found a target, so the reference and the pointer behind it were
    // not null. Hits are not shown here, because attack() already sends the melee hit message.
    if (outcome == MISSED) broadcastMeleeMiss(*target);
    return outcome == KILLED ? 1 : 0;
}

int Entity::missileAttack(Entity** target) {
    const int outcome = attack(target, MISSILE_KIND);
    // Unlike melee, one message serves miss, hit and kill, told apart by the result. It follows
    // the body points or kill messages that attack() has already sent.
    if (outcome != NOTHING) broadcastMissileAttack(*target, resultOf(outcome));
    return outcome == KILLED ? 1 : 0;
}

int Entity::spellAttack(Entity** target, int parameter) {
    const int outcome = attack(target, SPELL_KIND);
    if (outcome != NOTHING) broadcastSpellAttack(this, *target, resultOf(outcome), parameter);
    return outcome == KILLED ? 1 : 0;
}

int Entity::secondarySpellAttack(Entity** target, int parameter) {
    const int outcome = attack(target, SECONDARY_KIND);
    if (outcome != NOTHING) broadcastSecondarySpell(*target, resultOf(outcome), parameter);
    return outcome == KILLED ? 1 : 0;
}

// ---- Endurance.

int Entity::meleeEndurance(Entity* opponent) {
    return endurance(getBodyPoints(), meleeToHit(opponent), meleeDamageEstimate(opponent));
}

int Entity::missileEndurance(Entity* opponent) {
    return endurance(getBodyPoints(), missileToHit(opponent), missileDamageEstimate(opponent));
}

int Entity::spellEndurance(Entity* opponent) {
    return endurance(getBodyPoints(), spellToHit(opponent), spellDamageEstimate(opponent));
}

// The comparison is strict: with equal endurance neither side outlasts the other, and both calls
// return 0. A null opponent also gives 0, before either endurance is worked out.
int Entity::outlastsInMelee(Entity* opponent) {
    return opponent && meleeEndurance(opponent) > opponent->meleeEndurance(this) ? 1 : 0;
}

int Entity::outlastsWithSpells(Entity* opponent) {
    return opponent && spellEndurance(opponent) > opponent->spellEndurance(this) ? 1 : 0;
}

int Entity::lootableGold() {
    int gold = 0;
    if (Hero* hero = asHero()) gold = hero->countGold();
    if (Monster* monster = asMonster()) gold = monster->lootableGold();
    // Amounts below the threshold are reported as none: 99 gives 0, 100 gives 100.
    return gold < LOOTABLE_GOLD ? 0 : gold;
}

// ---- Messages.

void Entity::broadcastMeleeAttack(Entity* target) {
    toHeroes(false, [this, target](Hero& hero, MsgBuffer&) { hero.sendMeleeAttack(this, target); });
}

void Entity::broadcastMeleeMiss(Entity* target) {
    toHeroes(true, [this, target](Hero& hero, MsgBuffer&) { hero.sendMeleeMiss(this, target); });
}

void Entity::broadcastMeleeHit(Entity* target) {
    toHeroes(true, [this, target](Hero& hero, MsgBuffer&) { hero.sendMeleeHit(this, target); });
}

void Entity::broadcastMissileAttack(Entity* target, int result) {
    toHeroes(true, [this, target, result](Hero& hero, MsgBuffer&) {
        // Each hero gets the release ahead of the attack message; the two spell broadcasts keep
        // the same order.
        hero.sendCombatRelease();
        hero.sendMissileAttack(this, target, result);
    });
}

void Entity::broadcastSpellAttack(Entity* caster, Entity* target, int result, int parameter) {
    toHeroes(true, [caster, target, result, parameter](Hero& hero, MsgBuffer&) {
        hero.sendCombatRelease();
        hero.sendSpellAttack(caster, target, result, parameter);
    });
}

void Entity::broadcastSecondarySpell(Entity* target, int result, int parameter) {
    toHeroes(true, [this, target, result, parameter](Hero& hero, MsgBuffer&) {
        hero.sendCombatRelease();
        hero.sendSpellEffect(this, target, result, parameter);
    });
}

void Entity::broadcastKilled(Entity* victim) {
    toHeroes(true, [victim](Hero& hero, MsgBuffer&) { hero.sendEntityKilled(victim); });
}

void Entity::broadcastBodyPoints(int spriteId, int bodyPoints) {
    // The content does not depend on who receives it, unlike the messages above that each Hero
    // builds for itself. Type byte, sprite id, body points is the order a reader must follow.
    sameToHeroes(true, [spriteId, bodyPoints](MsgBuffer& buffer) {
        buffer.putByte(MsgType::SPRITE_HIT_POINTS);
        buffer.pushInt(spriteId);
        buffer.pushInt(bodyPoints);
    });
}

void Entity::releaseTarget(Entity* target) {
    if (Hero* hero = target ? target->asHero() : nullptr) hero->sendCombatRelease();
}
