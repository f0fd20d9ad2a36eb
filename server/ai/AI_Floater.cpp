/*
 * Answers melee hits with calls for help that depend on body points, and saves its own attacks for
 * other events. Help calls are filtered by the caller's kind and type and by the enemy's distance.
 * The full decision fights heroes within 30 cells and otherwise checks how far it is from home.
 */
#include "server/ai/AI_Floater.h"

#include "server/world/Monster.h"

void AI_Floater::onMeleeAttacked(Entity* attacker) {
    noteMeleeAttacker(attacker);
    if (guard(attacker) || busy()) return;
    const int own = body_->getBodyPoints(), most = body_->getMaxBodyPoints();
    // With a maximum of 40, help is called at 30 points or fewer. The cast to double matters:
    // whole-number division would give 0 at 39 of 40. The test for most > 0 prevents a division by
    // zero.
    if (most > 0 && static_cast<double>(own) / most <= 0.75) {
        help(attacker);
        return;
    }
    // Still above three quarters, it calls when the attacker is clearly stronger: with 40 points
    // of its own, from 52 upwards.
    if (attacker->getBodyPoints() >= 1.3 * own) help(attacker);
}

void AI_Floater::onTargeted(Entity* attacker) {
    noteMissileAttacker(attacker);
    closeAndRules(attacker);
}

void AI_Floater::onSpellCastAt(Entity* caster) {
    noteSpellCaster(caster);
    closeAndRules(caster);
}

void AI_Floater::onHelpCall(Entity* enemy, Monster* caller) {
    if (guard(enemy)) return;
    const int d = distance(enemy);
    if (!isKind(caller, {124})) {
        if (d <= 4) melee(enemy);
        return;
    }
    if (d > 10) return;
    // Each type of floater calls from farther off.
    const int reach = 4 + 2 * (caller->getMonsterType() - 20);
    if (caller->getMonsterType() < 20 || caller->getMonsterType() > 23 || d > reach) return;
    if (melee(enemy) || blocked()) return;
    ranged(enemy);
}

void AI_Floater::onMoveFinished() {
    state_ = BRAIN_IDLE;
    targetId_ = 0;
    rules();
}

void AI_Floater::normalRules() {
    if (heldOrBusy()) return;
    Scores s;
    heroesIn(s, 30);
    if (s.count == 1) {
        Hero* h = s.heroes[0];
        if (guardEntity(h) || isDeadHero(h)) return;
        close(h, PATH_APPROACH, 1);
        if (strike(h) || blocked()) return;
        cast(h);
        return;
    }
    if (s.count >= 2) {
        // The bonus of 10 keeps the current target ahead at 9 cells (13) even of a hero at 1 cell
        // (11).
        if (score(s, [this](Hero* x, int d) { return (isTarget(x) ? 10 : 0) + 12 - d; })) return;
        if (!choose(s, [this](Hero* x) {
                if (strike(x)) return CHOICE_STOP;
                if (blocked()) return CHOICE_DROP;
                return cast(x) ? CHOICE_STOP : CHOICE_CLOSING;
            }))
            return;
    }
    homeBeyond(18, 10);
}
