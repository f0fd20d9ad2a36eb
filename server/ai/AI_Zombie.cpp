/*
 * Drives a monster that is not stopped by a hold or by the guard tests and otherwise walks after
 * its leader. Hits are answered at once, shots and spells by closing in and deciding again. Only
 * leaders of certain types are obeyed, both for help calls and for following.
 */
#include "server/ai/AI_Zombie.h"

#include "server/ai/AI_Group.h"
#include "server/world/Monster.h"

void AI_Zombie::onMeleeAttacked(Entity* attacker) {
    noteMeleeAttacker(attacker);
    if (busy()) return;  // no guard: a held zombie strikes back
    fight(attacker);
}

void AI_Zombie::onTargeted(Entity* attacker) {
    noteMissileAttacker(attacker);
    closeAndRules(attacker);
}

void AI_Zombie::onSpellCastAt(Entity* caster) {
    noteSpellCaster(caster);
    closeAndRules(caster);
}

void AI_Zombie::onHelpCall(Entity* enemy, Monster* caller) {
    (void)enemy;
    if (leaderCommands() && group_ && caller == group_->getLeader()) followLeaderInto();
}

void AI_Zombie::onMoveFinished() {
    state_ = BRAIN_IDLE;
    targetId_ = 0;
    rules();
}

int AI_Zombie::leaderCommands() const {
    const Monster* leader = group_ ? group_->getLeader() : nullptr;
    if (!leader) return 0;
    const int t = leader->getMonsterType();
    // In the brain table these include the last skeleton type, the upper two zombies and vampires,
    // and the liches from 82 on.
    return t == 15 || t == 34 || t == 35 || t == 43 || t == 70 || t == 71 || (t >= 82 && t <= 109) ? 1 : 0;
}

void AI_Zombie::normalRules() {
    if (busy() || attackAdjacentHero() == 1) return;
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
        score(
            s,
            [this](Hero* x, int d) {
                // One cell weighs one point, so being a known spell caster is worth eight cells.
                // The current target at 10 cells, if no slower and no recorded attacker, scores 5
                // + 20 = 25.
                return (isTarget(x) ? 5 : 0) + (slower(x) ? 2 : 0) + 30 - d +
                       (group_ && group_->isMissileAttacker(x) ? 2 : 0) +
                       (group_ && group_->isSpellCaster(x) ? 8 : 0);
            },
            false);
        bool ended = false;
        const bool closing = choose(s, [&](Hero* x) {
            if (strike(x)) return CHOICE_STOP;
            if (blocked()) return CHOICE_DROP;
            if (cast(x)) return CHOICE_STOP;
            // choose() also answers true for a best score of 0; this flag marks the case where
            // strike and cast both failed on a hero.
            ended = true;
            return CHOICE_CLOSING;
        });
        if (!closing || !ended) return;  // a best score of 0 stops without the closing
    }
    if (!isLeader() && leaderCommands()) followLeader(6);
}
