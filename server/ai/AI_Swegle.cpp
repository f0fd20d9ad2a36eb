/*
 * Closes in and strikes, with no spells or retreats called from here. Being targeted or cast at
 * leads to closing and the rules, and a finished approach goes directly for an adjacent hero.
 */
#include "server/ai/AI_Swegle.h"

#include "server/world/Monster.h"

void AI_Swegle::onMeleeAttacked(Entity* attacker) {
    standardMelee(attacker);
}

void AI_Swegle::onTargeted(Entity* attacker) {
    noteMissileAttacker(attacker);
    closeAndRules(attacker);
}

void AI_Swegle::onSpellCastAt(Entity* caster) {
    noteSpellCaster(caster);
    closeAndRules(caster);
}

void AI_Swegle::onMoveFinished() {
    state_ = BRAIN_IDLE;
    targetId_ = 0;
    // State and target are already cleared here, so the attack looks for whichever hero is
    // adjacent.
    if (pathReason_ == PATH_APPROACH)
        attackAdjacentHero();
    else
        rules();
}

void AI_Swegle::normalRules() {
    if (heldOrBusy()) return;
    Scores s;
    heroesIn(s, 30);
    if (s.count == 1) {
        Hero* h = s.heroes[0];
        if (guardEntity(h) || isDeadHero(h)) return;
        close(h, PATH_APPROACH, 1);
        strike(h);
        return;
    }
    if (s.count < 2) return;
    if (score(s, [this](Hero* x, int d) {
            // Wounds weigh in directly: wound 4 on the current target at 3 cells gives 4 + 7 + 12
            // - 3 = 20.
            return wound(x) + (isTarget(x) ? 7 : 0) + (slower(x) ? 3 : 0) + 12 - d;
        }))
        return;
    choose(s, [this](Hero* x) { return strike(x) ? CHOICE_STOP : CHOICE_DROP; });
}
