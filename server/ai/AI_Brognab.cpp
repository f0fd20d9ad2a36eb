/*
 * Decides how the monster answers attacks, calls for help, finished moves and its regular turn.
 * The handlers that note an attacker do so before any test that may return, so the attacker is
 * noted even if no action follows. A true guard() ends a handler at once. After that they mix
 * closing in, striking and casting, and several fall back on rules().
 */
#include "server/ai/AI_Brognab.h"

#include "server/ai/AI_Group.h"
#include "server/world/Monster.h"

namespace {

bool unhurt(Entity* e) {
    return e->getBodyPoints() >= e->getMaxBodyPoints();
}

}  // namespace

void AI_Brognab::onMeleeAttacked(Entity* attacker) {
    noteMeleeAttacker(attacker);
    if (guard(attacker) || busy()) return;
    melee(attacker);
    help(attacker);
}

void AI_Brognab::onTargeted(Entity* attacker) {
    noteMissileAttacker(attacker);
    if (guard(attacker)) return;
    const int d = distance(attacker);
    close(attacker, PATH_APPROACH, 1);
    // The order counts: cast() is tried only when strike() failed and blocked() is false.
    if (d <= 30 && (strike(attacker) || blocked() || cast(attacker))) return;
    if (!sight(attacker)) {
        close(attacker, PATH_APPROACH, 1);
        strike(attacker);
        return;
    }
    close(attacker, PATH_APPROACH, 1);
    strike(attacker);
    rules();
}

void AI_Brognab::onSpellCastAt(Entity* caster) {
    noteSpellCaster(caster);
    closeAndRules(caster);
}

void AI_Brognab::onHelpCall(Entity* enemy, Monster* caller) {
    (void)caller;
    if (guard(enemy) || busy()) return;
    melee(enemy);
}

void AI_Brognab::onMoveFinished() {
    if (walkEnded()) return;
    // The reason of the finished path picks the next step; only PATH_FROM_SHOOTER goes on to the
    // code below.
    if (pathReason_ == PATH_APPROACH) {
        attackAdjacentHero();
        return;
    }
    if (pathReason_ != PATH_FROM_SHOOTER) {
        rules();
        return;
    }
    Entity* a = turnOn(true);
    if (!a) return;
    const int d = distance(a);
    if (d <= 30) {
        // The result of cast() is not looked at, so the strike is tried either way.
        cast(a);
        if (strike(a)) return;
    }
    if (!sight(a)) return;
    // The distance asked for is 4 more than the present one: 12 becomes 16.
    away(a, d + 4, PATH_FROM_SHOOTER);
}

void AI_Brognab::onMissileDamage(Entity* attacker, int amount) {
    (void)amount;
    if (guard(attacker)) return;
    const int d = distance(attacker);
    close(attacker, PATH_APPROACH, 1);
    if (d <= 30) {
        cast(attacker);
        if (strike(attacker)) return;
    }
    away(attacker, d + 4, PATH_FROM_SHOOTER);
    close(attacker, PATH_APPROACH, 1);
}

void AI_Brognab::normalRules() {
    if (heldOrBusy()) return;
    Scores s;
    heroesIn(s, 30);
    if (s.count == 1) {
        Hero* h = s.heroes[0];
        if (guardEntity(h)) return;
        close(h, PATH_APPROACH, 1);
        // A lone hero at full body points is approached but neither struck nor cast at.
        if (isDeadHero(h) || unhurt(h)) return;
        if (strike(h)) {
            close(h, PATH_APPROACH, 1);
            return;
        }
        if (blocked()) return;
        if (cast(h)) close(h, PATH_APPROACH, 1);
        return;
    }
    if (s.count < 2) return;
    for (int i = 0; i < s.count; i++) {
        Hero* x = s.heroes[i];
        if (x->getSpriteId() == body_->getIgnoredEntity()) continue;  // skipped, the decision goes on
        if (guardEntity(x)) return;                                   // the flee order ends it
        if (unhurt(x)) continue;
        const int k = neighbours(x), d = distance(x);
        // A hero 10 away for whom isTarget() and slower() hold, with 2 neighbours, gets 5 + 3 + 20
        // + 4 = 32 on top of wound(). Three neighbours add 6, four or more nothing, and without a
        // group its two bonuses fall away.
        s.score[i] = wound(x) + (isTarget(x) ? 5 : 0) + (slower(x) ? 3 : 0) + 30 - d +
                     (group_ && group_->isMissileAttacker(x) ? 4 : 0) +
                     (group_ && group_->isSpellCaster(x) ? 2 : 0) + (k < 4 ? 2 * k : 0);
    }
    choose(s, [this](Hero* x) {
        // CHOICE_DROP is returned only when strike, block and cast all come out false.
        if (strike(x) || blocked() || cast(x)) return CHOICE_STOP;
        return CHOICE_DROP;
    });
}
