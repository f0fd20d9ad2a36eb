/*
 * Fights heroes within its search range and otherwise keeps to a leader of certain types. Shots
 * make it widen the distance and cast, and that retreat goes on from one finished walk to the next
 * while the shooter stays in sight. Help calls count when they come from the commanding leader,
 * and three of the group events are left without any reaction.
 */
#include "server/ai/AI_Gargoyle.h"

#include "server/ai/AI_Group.h"
#include "server/world/Monster.h"

void AI_Gargoyle::onMeleeAttacked(Entity* attacker) {
    noteMeleeAttacker(attacker);
    if (guard(attacker) || busy() || melee(attacker) || blocked()) return;
    ranged(attacker);
}

void AI_Gargoyle::onTargeted(Entity* attacker) {
    noteMissileAttacker(attacker);
    if (guard(attacker)) return;
    sightOrClose(attacker, distance(attacker), PATH_FROM_SHOOTER, PATH_APPROACH, 1);
}

void AI_Gargoyle::onSpellCastAt(Entity* caster) {
    noteSpellCaster(caster);
    closeAndRules(caster);
}

void AI_Gargoyle::onHelpCall(Entity* enemy, Monster* caller) {
    if (guard(enemy) || isLeader() || busy()) return;
    // The caller must be the group's leader itself; a call from another member is ignored.
    if (leaderCommands() && group_ && caller == group_->getLeader()) followLeaderInto();
}

void AI_Gargoyle::onGroupMemberTargeted(Entity* attacker, PtrList* nearbyEnemies, int* count) {
    (void)attacker, (void)nearbyEnemies, (void)count;
}

void AI_Gargoyle::onGroupMemberSpellCastAt(Entity* caster, PtrList* nearbyEnemies, int* count) {
    (void)caster, (void)nearbyEnemies, (void)count;
}

void AI_Gargoyle::onGroupMemberRemoved(Monster* member) {
    (void)member;
}

void AI_Gargoyle::onMoveFinished() {
    if (walkEnded()) return;
    if (pathReason_ != PATH_FROM_SHOOTER) {
        rules();
        return;
    }
    Entity* a = turnOn(true);
    if (!a || !sight(a)) return;
    // The path reason is kept, so the end of this walk comes back here and measures the distance
    // again: 10 cells asks for 14, and 14 then asks for 18.
    awayAndCast(a, distance(a) + 4, PATH_FROM_SHOOTER);
}

void AI_Gargoyle::onMissileDamage(Entity* attacker, int amount) {
    (void)amount;
    if (!guard(attacker)) awayAndCast(attacker, distance(attacker) + 4, PATH_FROM_SHOOTER);
}

// Gives 1 for the listed types and for 82 to 109 inclusive, and 0 for others or when there is no
// group or leader.
int AI_Gargoyle::leaderCommands() const {
    const Monster* leader = group_ ? group_->getLeader() : nullptr;
    if (!leader) return 0;
    const int t = leader->getMonsterType();
    switch (t) {
        case 15:
        case 43:
        case 51:
        case 70:
        case 71:
        case 73:
        case 74:
        case 76:
        case 77:
        case 79:
        case 80:
            return 1;
        default:
            return t >= 82 && t <= 109 ? 1 : 0;
    }
}

void AI_Gargoyle::normalRules() {
    // A value of 1 from the adjacent attack settles the decision before the wider search starts.
    if (heldOrBusy() || attackAdjacentHero() == 1) return;
    Scores s;
    heroesIn(s, heroSearchRange);
    if (s.count == 1) {
        Hero* h = s.heroes[0];
        if (guardEntity(h) || isDeadHero(h)) return;
        flight(h, PATH_IDLE);
        if (strike(h)) return;
        close(h, PATH_APPROACH, 1);
        if (blocked()) return;
        cast(h);
        return;
    }
    if (s.count >= 2) {
        if (score(s, [this](Hero* x, int d) {
                // A slower hero who is the current target, 6 cells off with two neighbours, scores
                // 5 + 5 + 6 + 3 = 19. Each neighbour costs a point.
                return (isTarget(x) ? 5 : 0) + (slower(x) ? 5 : 0) + 12 - d +
                       (group_ && group_->isMissileAttacker(x) ? 2 : 0) + 5 - neighbours(x);
            }))
            return;
        // Set when a hero was really tried and neither the blow nor the spell worked. Following
        // the leader after a choice needs this as well as the result of choose.
        bool ended = false;
        const bool closing = choose(s, [&](Hero* x) {
            if (strike(x)) return CHOICE_STOP;
            if (blocked()) return CHOICE_DROP;
            if (cast(x)) return CHOICE_STOP;
            ended = true;
            return CHOICE_CLOSING;
        });
        if (!closing || !ended) return;  // a best score of 0 stops without the closing
    }
    // Also reached when no hero is in range; the single-hero path returns before it.
    if (!isLeader() && leaderCommands()) followLeader(6);
}
