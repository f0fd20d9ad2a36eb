/*
 * Closes in on whoever attacks and strikes, without spells or retreats called from here. Since no
 * walk needs a follow-up, each finished one goes straight to the rules, which deal with heroes
 * first, then treasure, then the way home.
 */
#include "server/ai/AI_Skeleton.h"

#include "server/world/Monster.h"

void AI_Skeleton::onMeleeAttacked(Entity* attacker) {
    noteMeleeAttacker(attacker);
    if (busy()) return;  // no guard: a held skeleton strikes back
    fight(attacker);
    help(attacker);
}

void AI_Skeleton::onTargeted(Entity* attacker) {
    noteMissileAttacker(attacker);
    closeAndRules(attacker);
}

void AI_Skeleton::onSpellCastAt(Entity* caster) {
    noteSpellCaster(caster);
    closeAndRules(caster);
}

void AI_Skeleton::onHelpCall(Entity* enemy, Monster* caller) {
    // A call from an equal or lower tier is ignored.
    if (tierOf(caller) > tierOf(body_)) fight(enemy);
}

void AI_Skeleton::onMoveFinished() {
    // State and target are cleared first so that the rules start without the finished walk's
    // target.
    state_ = BRAIN_IDLE;
    targetId_ = 0;
    rules();
}

void AI_Skeleton::normalRules() {
    if (heldOrBusy()) return;
    Scores s;
    heroesIn(s, 30);
    if (s.count == 1) {
        Hero* h = s.heroes[0];
        if (isDeadHero(h)) return;
        close(h, PATH_APPROACH, 1);
        strike(h);
        return;
    }
    if (s.count >= 2) {
        // The result is not used, so choose follows in any case.
        score(
            s, [this](Hero* x, int d) { return (isTarget(x) ? 5 : 0) + 12 - d; }, false);
        if (!choose(s, [this](Hero* x) { return strike(x) ? CHOICE_STOP : CHOICE_DROP; })) return;
    }
    int x, y;
    if (findStrayTreasureCell(10, x, y)) {
        note("treasure", walkToCell(x, y, PATH_IDLE));
        return;
    }
    // Comes up only when no treasure cell was found within 10.
    homeBeyond(18, 8);
}
