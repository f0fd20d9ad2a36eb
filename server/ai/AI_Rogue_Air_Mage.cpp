/*
 * Fights by casting and gives ground to keep its distance. Attacks are answered with a spell or a
 * walk whose reason tells onMoveFinished whether to turn on an entity again or to run rules().
 * With heroes in range, the regular pass handles a lone one by distance and ranks several by
 * score.
 */
#include "server/ai/AI_Rogue_Air_Mage.h"

#include "server/world/Monster.h"

namespace {
constexpr int HEAL_SPELL = 236;
}

void AI_Rogue_Air_Mage::onMeleeAttacked(Entity* attacker) {
    standardMelee(attacker);
}

void AI_Rogue_Air_Mage::onTargeted(Entity* attacker) {
    noteMissileAttacker(attacker);
    castOrSightOrKeepOff(attacker, PATH_RANGED_APPROACH);
}

void AI_Rogue_Air_Mage::onSpellCastAt(Entity* caster) {
    noteSpellCaster(caster);
    castOrSightOrKeepOff(caster, PATH_RANGED_APPROACH);
}

void AI_Rogue_Air_Mage::onHelpCall(Entity* enemy, Monster* caller) {
    if (guard(enemy)) return;
    // This test comes before the gold test on the body, so an air mage enemy is answered whoever
    // calls; other enemies need a caller of the listed kinds.
    if (classOf(enemy) == CLASS_AIR_MAGE) {
        ranged(enemy);
        return;
    }
    if (gold(body_)) return;
    if (isKind(caller, {144, 145, 146, 148})) ranged(enemy);
}

void AI_Rogue_Air_Mage::onMoveFinished() {
    if (held()) return;  // held, it keeps what it was doing
    walkEnded();
    if (pathReason_ == PATH_FROM_CASTER) {
        if (Entity* a = turnOn(false)) castOrKeepOff(a, distance(a), PATH_FROM_CASTER);
        return;
    }
    if (pathReason_ != PATH_FROM_SHOOTER) {
        rules();
        return;
    }
    Entity* a = turnOn(true);
    if (!a || cast(a) || !sight(a)) return;
    // The distance asked for grows from where it stands: at 6 cells it asks for 10.
    awayAndCast(a, distance(a) + 4, PATH_RANGED_APPROACH);
}

void AI_Rogue_Air_Mage::onMissileDamage(Entity* attacker, int amount) {
    (void)amount;
    if (guard(attacker) || cast(attacker)) return;
    if (!flight(attacker, PATH_IDLE)) close(attacker, PATH_RANGED_APPROACH, 1);
    if (blocked()) return;
    cast(attacker);
}

void AI_Rogue_Air_Mage::onMagicDamage(Entity* caster, int amount) {
    (void)amount;
    castBackAtCaster(caster, PATH_RANGED_APPROACH);
}

void AI_Rogue_Air_Mage::normalRules() {
    if (held() || tidy(14) || busy()) return;
    Scores s;
    heroesIn(s, 30);
    if (s.count == 1) {
        Hero* h = s.heroes[0];
        if (guardEntity(h) || isDeadHero(h)) return;
        keepOffFrom(h, HEAL_SPELL, PATH_RANGED_APPROACH);
        // Beyond 5 cells the spell goes first; if it does not start, or the hero is nearer, close
        // runs and the cast is tried afterwards unless blocked.
        if (distance(h) > 5 && cast(h)) return;
        close(h, PATH_RANGED_APPROACH, 5);
        if (blocked()) return;
        cast(h);
        return;
    }
    if (s.count < 2) return;
    if (score(s, [this](Hero* x, int d) {
            // Being the current target is worth 5 cells: before the class term, the target at d 7
            // scores 10 and another hero at d 3 scores 9.
            return (isTarget(x) ? 5 : 0) + 12 - d + casterClassTerm(x, CLASS_AIR_MAGE);
        }))
        return;
    choose(s, [this](Hero* x) {
        if (blocked()) return CHOICE_DROP;
        cast(x);
        return CHOICE_STOP;
    });
}
