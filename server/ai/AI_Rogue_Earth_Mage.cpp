/*
 * Answers attacks with spells from a distance; no handler here calls strike itself. Attackers are
 * noted first in the melee, targeting and spell handlers, before any check can end them. A walk
 * carries a reason, and onMoveFinished uses it to choose between turning back on a caster, turning
 * back on a shooter and running the rules. normalRules handles a lone hero directly and ranks two
 * or more by score.
 */
#include "server/ai/AI_Rogue_Earth_Mage.h"

#include "server/world/Monster.h"

namespace {
constexpr int HEAL_SPELL = 236;
}

void AI_Rogue_Earth_Mage::onMeleeAttacked(Entity* attacker) {
    noteMeleeAttacker(attacker);
    if (guard(attacker) || busy()) return;
    close(attacker, PATH_RANGED_APPROACH, 5);
    if (blocked()) return;
    cast(attacker);
    help(attacker);
}

void AI_Rogue_Earth_Mage::onTargeted(Entity* attacker) {
    noteMissileAttacker(attacker);
    castOrSightOrKeepOff(attacker, PATH_RANGED_APPROACH);
}

void AI_Rogue_Earth_Mage::onSpellCastAt(Entity* caster) {
    noteSpellCaster(caster);
    castOrSightOrKeepOff(caster, PATH_RANGED_APPROACH);
}

void AI_Rogue_Earth_Mage::onHelpCall(Entity* enemy, Monster* caller) {
    if (guard(enemy)) return;
    // Yields false only when blocked() stops it before the cast; whether the cast itself succeeds
    // is not reported.
    auto keepOffAndCast = [&] {
        close(enemy, PATH_RANGED_APPROACH, 5);
        if (blocked()) return false;
        cast(enemy);
        return true;
    };
    // An enemy earth mage gets this answer whoever calls. Only a blocked attempt ends the handler
    // here, otherwise the caller's kind is still looked at.
    if (classOf(enemy) == CLASS_EARTH_MAGE && !keepOffAndCast()) return;
    if (gold(body_)) return;
    if (isKind(caller, {144, 145, 146, 148})) keepOffAndCast();
}

void AI_Rogue_Earth_Mage::onMoveFinished() {
    if (walkEnded()) return;
    if (pathReason_ == PATH_FROM_CASTER) {
        if (Entity* a = turnOn(false)) castOrKeepOff(a, distance(a), PATH_RANGED_APPROACH);
        return;
    }
    if (pathReason_ != PATH_FROM_SHOOTER) {
        rules();
        return;
    }
    Entity* a = turnOn(true);
    if (!a || cast(a) || !sight(a)) return;
    awayAndCast(a, distance(a) + 4, PATH_FROM_SHOOTER);
}

void AI_Rogue_Earth_Mage::onMissileDamage(Entity* attacker, int amount) {
    (void)amount;
    if (guard(attacker)) return;
    // Measured before the cast, so a hit from 7 cells asks for a retreat to 11.
    const int d = distance(attacker);
    if (!cast(attacker)) awayAndCast(attacker, d + 4, PATH_RANGED_APPROACH);
}

void AI_Rogue_Earth_Mage::onMagicDamage(Entity* caster, int amount) {
    (void)amount;
    castBackAtCaster(caster, PATH_FROM_CASTER);
}

void AI_Rogue_Earth_Mage::normalRules() {
    if (held() || tidy(10) || busy()) return;
    Scores s;
    heroesIn(s, 30);
    if (s.count == 1) {
        Hero* h = s.heroes[0];
        if (guardEntity(h) || isDeadHero(h)) return;
        keepOffFrom(h, HEAL_SPELL, PATH_IDLE);
        if (distance(h) > 6) cast(h);
        return;
    }
    if (s.count < 2) return;
    if (score(s, [this](Hero* x, int d) {
            // Before the class term, the current target at 4 cells gets 5 + 12 - 4 = 13. Past 12
            // cells the distance part turns negative.
            return (isTarget(x) ? 5 : 0) + 12 - d + casterClassTerm(x, CLASS_EARTH_MAGE);
        }))
        return;
    choose(s, [this](Hero* x) {
        if (blocked()) return CHOICE_DROP;
        cast(x);
        return CHOICE_STOP;
    });
}
