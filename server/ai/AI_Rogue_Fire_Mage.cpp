/*
 * Replies to attackers chiefly with spells and uses melee only when hit in melee or when called
 * against another fire mage. Being targeted and being cast at share one routine that casts, seeks
 * sight or keeps off. Retreats from a shooter or caster end in onMoveFinished, which turns on that
 * opponent again; other walks end in the rules. normalRules puts treasure before heroes.
 */
#include "server/ai/AI_Rogue_Fire_Mage.h"

#include "server/world/Monster.h"

namespace {
constexpr int HEAL_SPELL = 2;
}

void AI_Rogue_Fire_Mage::onMeleeAttacked(Entity* attacker) {
    noteMeleeAttacker(attacker);
    if (guard(attacker, 0, true) || busy()) return;
    melee(attacker);
    ranged(attacker);
    help(attacker);
}

void AI_Rogue_Fire_Mage::onTargeted(Entity* attacker) {
    noteMissileAttacker(attacker);
    castOrSightOrKeepOff(attacker, PATH_FROM_SHOOTER);
}

void AI_Rogue_Fire_Mage::onSpellCastAt(Entity* caster) {
    noteSpellCaster(caster);
    castOrSightOrKeepOff(caster, PATH_FROM_SHOOTER);
}

void AI_Rogue_Fire_Mage::onHelpCall(Entity* enemy, Monster* caller) {
    if (guard(enemy)) return;
    if (classOf(enemy) == CLASS_FIRE_MAGE) {
        melee(enemy);
        ranged(enemy);
        return;
    }
    // Reached only for enemies of other classes. The gold check comes before the caller's kind, so
    // it can refuse help to the listed kinds too.
    if (gold(body_)) return;
    if (isKind(caller, {144, 145, 146, 148})) ranged(enemy);
}

void AI_Rogue_Fire_Mage::onMoveFinished() {
    if (walkEnded()) return;
    if (pathReason_ != PATH_FROM_SHOOTER && pathReason_ != PATH_FROM_CASTER) {
        rules();
        return;
    }
    if (Entity* a = turnOn(pathReason_ == PATH_FROM_SHOOTER))
        castOrKeepOff(a, distance(a), PATH_RANGED_APPROACH);
}

void AI_Rogue_Fire_Mage::onMissileDamage(Entity* attacker, int amount) {
    (void)amount;
    if (guard(attacker)) return;
    const int d = distance(attacker);
    // The retreat follows only a failed cast and uses the distance from before it: 3 cells become
    // 7.
    if (!cast(attacker)) awayAndCast(attacker, d + 4, PATH_FROM_SHOOTER);
}

void AI_Rogue_Fire_Mage::onMagicDamage(Entity* caster, int amount) {
    (void)amount;
    // This reason matches neither retreat, so a walk that ends with it leads to the rules.
    castBackAtCaster(caster, PATH_RANGED_APPROACH);
}

void AI_Rogue_Fire_Mage::normalRules() {
    if (held() || tidy(18) || busy()) return;
    Scores s;
    heroesIn(s, 30);
    if (s.count == 1) {
        Hero* h = s.heroes[0];
        if (guardEntity(h) || isDeadHero(h)) return;
        // Keeping off comes before the distance is measured below, so the cast is judged on the
        // position after that step.
        keepOffFrom(h, HEAL_SPELL, PATH_IDLE);
        if (distance(h) > 6 && cast(h)) return;
        cast(h);
        return;
    }
    if (s.count < 2) return;
    if (score(s, [this](Hero* x, int d) {
            return (isTarget(x) ? 5 : 0) + 12 - d + casterClassTerm(x, CLASS_FIRE_MAGE);
        }))
        return;
    choose(s, [this](Hero* x) {
        // A blocked moment drops this hero. Otherwise the choice stops after one cast, whatever
        // that cast returns.
        if (blocked()) return CHOICE_DROP;
        cast(x);
        return CHOICE_STOP;
    });
}
