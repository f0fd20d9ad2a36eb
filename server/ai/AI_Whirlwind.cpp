/*
 * Drives a monster that closes in on whoever shoots or casts at it and answers help calls from any
 * caller. Every reaction but melee and help calls ends in normalRules(), which looks 30 cells
 * around and strikes before it casts.
 */
#include "server/ai/AI_Whirlwind.h"

#include "server/world/Monster.h"

void AI_Whirlwind::onMeleeAttacked(Entity* attacker) {
    standardMelee(attacker);
}

void AI_Whirlwind::onTargeted(Entity* attacker) {
    noteMissileAttacker(attacker);
    closeAndRules(attacker);
}

void AI_Whirlwind::onSpellCastAt(Entity* caster) {
    noteMissileAttacker(caster);
    closeAndRules(caster);
}

void AI_Whirlwind::onHelpCall(Entity* enemy, Monster* caller) {
    (void)caller;
    if (guard(enemy) || busy()) return;
    fight(enemy);
}

void AI_Whirlwind::onMoveFinished() {
    state_ = BRAIN_IDLE;
    targetId_ = 0;
    // No hold test is needed before this, since normalRules() begins with one.
    rules();
}

void AI_Whirlwind::normalRules() {
    if (heldOrBusy()) return;
    Scores s;
    heroesIn(s, 30);
    if (s.count == 1) {
        Hero* h = s.heroes[0];
        if (guardEntity(h) || isDeadHero(h)) return;
        if (!flight(h, PATH_IDLE)) close(h, PATH_APPROACH, 1);
        if (!strike(h)) cast(h);
        return;
    }
    if (s.count < 2) return;
    if (score(s, [this](Hero* x, int d) {
            int t = isTarget(x) ? 5 : 0;
            switch (characterClass(x)) {
                case CLASS_FIRE_MAGE:
                    t += 6;
                    break;
                case CLASS_EARTH_MAGE:
                    t += 8;
                    break;
                case CLASS_AIR_MAGE:
                    t += 4;
                    break;
                case CLASS_MENTOR:
                    t += 2;
                    break;
                default:
                    break;
            }
            // Exactly one neighbour earns the 7. An earth mage at 7 cells with one neighbour gets
            // 8 + 2 + 7 = 17, as 5 / 2 is cut to 2.
            return t + (12 - d) / 2 + (neighbours(x) == 1 ? 7 : 0);
        }))
        return;
    choose(s, [this](Hero* x) {
        if (strike(x)) return CHOICE_STOP;
        // Blocked, it can only strike, so the next best hero is tried instead.
        if (blocked()) return CHOICE_DROP;
        cast(x);
        return CHOICE_STOP;
    });
}
