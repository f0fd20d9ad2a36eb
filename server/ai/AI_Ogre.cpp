/*
 * Closes with heroes to strike them and casts when no blow starts; only a lone hero at distance 8
 * or more is cast at first. The end of a PATH_APPROACH walk leads home or to an adjacent hero,
 * while other walks end in rules().
 */
#include "server/ai/AI_Ogre.h"

#include "server/world/Monster.h"

void AI_Ogre::onMeleeAttacked(Entity* attacker) {
    standardMelee(attacker);
}

void AI_Ogre::onTargeted(Entity* attacker) {
    noteMissileAttacker(attacker);
    closeAndRules(attacker);
}

void AI_Ogre::onSpellCastAt(Entity* caster) {
    noteSpellCaster(caster);
    closeAndRules(caster);
}

// Its own kind's calls are answered only through the gold test.
void AI_Ogre::onHelpCall(Entity* enemy, Monster* caller) {
    (void)caller;
    if (guard(enemy) || gold(body_)) return;
    if (gold(enemy)) fight(enemy);
}

void AI_Ogre::onMoveFinished() {
    state_ = BRAIN_IDLE;
    targetId_ = 0;
    if (pathReason_ != PATH_APPROACH) {
        rules();
        return;
    }
    if (distanceFromHome() > 18)
        returnHome(9);
    else
        attackAdjacentHero();
}

void AI_Ogre::normalRules() {
    if (held() || tidy(18) || busy()) return;
    Scores s;
    heroesIn(s, 30);
    if (s.count == 1) {
        Hero* h = s.heroes[0];
        if (guardEntity(h) || isDeadHero(h)) return;
        if (!flight(h, PATH_IDLE)) close(h, PATH_APPROACH, 1);
        if (distance(h) >= 8 && cast(h)) return;
        if (!strike(h)) cast(h);
        return;
    }
    if (s.count >= 2) {
        // Gold weighs as much as 18 cells of distance, and k adds at most 6, at 3 neighbours. A
        // gold hero at d 4 with k 3 scores 18 + 12 - 4 + 6 = 32; the current target at d 1 with k
        // 4 scores 5 + 12 - 1 = 16.
        if (score(s, [this](Hero* x, int d) {
                const int k = neighbours(x);
                return (gold(x) ? 18 : 0) + (isTarget(x) ? 5 : 0) + 12 - d + (k < 4 ? 2 * k : 0);
            }))
            return;
        if (!choose(s, [this](Hero* x) {
                if (strike(x)) return CHOICE_STOP;
                if (blocked()) return CHOICE_DROP;
                return cast(x) ? CHOICE_STOP : CHOICE_CLOSING;
            }))
            return;
    }
    homeBeyond(18, 5);
}
