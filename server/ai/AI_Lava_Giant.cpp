/*
 * Runs a giant that prefers to strike within 5 cells, casts otherwise, and gives ground to cast
 * again when neither works. The handlers for spells and magic damage start such a walk with
 * PATH_FROM_CASTER, and onMoveFinished repeats the same sequence when it ends. Other events lead
 * mostly to the periodic rules, which pick a hero or consider going home.
 */
#include "server/ai/AI_Lava_Giant.h"

#include "server/world/Monster.h"

namespace {
constexpr int HEAL_SPELL = 236;
}

void AI_Lava_Giant::onMeleeAttacked(Entity* attacker) {
    standardMelee(attacker);
}

void AI_Lava_Giant::onTargeted(Entity* attacker) {
    noteMissileAttacker(attacker);
    closeAndRules(attacker);
}

void AI_Lava_Giant::onSpellCastAt(Entity* caster) {
    noteSpellCaster(caster);
    if (guard(caster)) return;
    const int d = distance(caster);
    // The order matters: the cast is tried only if no blow was struck, and the retreat only if
    // both failed and the caster is in sight. From 7 cells the retreat asks for 11.
    if ((d <= 5 && strike(caster)) || cast(caster) || !sight(caster)) return;
    awayAndCast(caster, d + 4, PATH_FROM_CASTER);
}

void AI_Lava_Giant::onHelpCall(Entity* enemy, Monster* caller) {
    if (guard(enemy) || busy()) return;
    // Callers of kinds 128 and 129 skip the distance test that applies to the rest.
    if (!isKind(caller, {128, 129}) && tooFarForTier(enemy, caller, 30, false)) return;
    fight(enemy);
}

void AI_Lava_Giant::onMoveFinished() {
    if (walkEnded()) return;
    if (pathReason_ != PATH_FROM_CASTER) {
        rules();
        return;
    }
    Entity* a = turnOn(false);
    if (!a) return;
    const int d = distance(a);
    if ((d <= 5 && strike(a)) || cast(a) || !sight(a)) return;
    awayAndCast(a, d + 4, PATH_FROM_CASTER);
}

void AI_Lava_Giant::onMagicDamage(Entity* caster, int amount) {
    (void)amount;
    if (guard(caster)) return;
    const int d = distance(caster);
    if ((d <= 5 && strike(caster)) || cast(caster)) return;
    // Unlike onSpellCastAt, this gives ground without testing for sight.
    awayAndCast(caster, d + 4, PATH_FROM_CASTER);
}

void AI_Lava_Giant::normalRules() {
    if (heldOrBusy()) return;
    Scores s;
    heroesIn(s, 30);
    if (s.count == 1) {
        Hero* h = s.heroes[0];
        if (guardEntity(h) || isDeadHero(h)) return;
        selfHeal(HEAL_SPELL);
        flight(h, PATH_IDLE);
        if (distance(h) > 6) {
            close(h, PATH_APPROACH, 1);
            if (cast(h)) return;
        }
        if (strike(h) || blocked()) return;
        cast(h);
        return;
    }
    if (s.count >= 2) {
        if (score(s, [this](Hero* x, int d) {
                // A current target with 20 body points at distance 4 and one neighbour scores 5 +
                // 10 + 4 + 7 = 26. Distance is not capped, so 20 cells costs 4 points.
                return (isTarget(x) ? 5 : 0) + x->getBodyPoints() / 2 + (12 - d) / 2 +
                       (neighbours(x) == 1 ? 7 : 0);
            }))
            return;
        if (!choose(s, [this](Hero* x) {
                if (strike(x)) return CHOICE_STOP;
                if (blocked()) return CHOICE_DROP;
                return cast(x) ? CHOICE_STOP : CHOICE_CLOSING;
            }))
            return;
    }
    // Reached with no heroes around or when choose returns true; the lone-hero branch returns
    // before it.
    homeBeyond(18, 8);
}
