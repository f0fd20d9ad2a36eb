/*
 * Runs a pack whose members recognise a chief through auxFlag_. Spawning and the death of a chief
 * start an election, and normalRules has the others close up to the chief before looking at
 * heroes. A chief's call for help gets a stronger answer than another scevan's. Against opponents
 * the distance decides between strike and cast, and only retreats from a shooter are resumed when
 * a walk ends.
 */
#include "server/ai/AI_Scevan.h"

#include "server/world/Monster.h"

namespace {
constexpr int SCEVAN = 136;
constexpr int ELECTION_CELLS = 19;
constexpr int NEAR_SHOOTER = 2;
}  // namespace

AI_Scevan* AI_Scevan::brainOf(Monster* m) {
    // Null for a missing monster and also for one whose brain is of another type, so callers can
    // test just the result.
    return m ? dynamic_cast<AI_Scevan*>(m->getBrain()) : nullptr;
}

void AI_Scevan::onMeleeAttacked(Entity* attacker) {
    standardMelee(attacker);
}

void AI_Scevan::onTargeted(Entity* attacker) {
    noteMissileAttacker(attacker);
    if (guard(attacker)) return;
    const int d = distance(attacker);
    if (d <= NEAR_SHOOTER ? strike(attacker) : cast(attacker)) return;
    sightOrClose(attacker, d, PATH_FROM_SHOOTER, PATH_APPROACH, 1);
}

void AI_Scevan::onSpellCastAt(Entity* caster) {
    noteSpellCaster(caster);
    closeAndRules(caster);
}

void AI_Scevan::elect(Monster* chief) {
    forEachKin<AI_Scevan>(SCEVAN, [&](Monster* m, AI_Scevan& b) {
        // Distance is taken from this body, not from the chief, so the electorate depends on which
        // scevan runs the election.
        if (m->distanceTo(body_) > ELECTION_CELLS) return false;
        if (!chief) {
            chief = m;
            b.auxFlag_ = 1;
        } else if (tierOf(m) > tierOf(chief)) {
            // Only a strictly higher tier takes over: with tiers 2, 3, 3 the first is elected, the
            // second replaces it and the third changes nothing. The old flag is cleared before
            // chief moves on, and brainOf(chief) is used unchecked, so a chief passed in must have
            // a scevan brain.
            b.auxFlag_ = 1;
            brainOf(chief)->auxFlag_ = 0;
            chief = m;
        }
        return false;
    });
}

void AI_Scevan::onSpawned() {
    auxValue_ = 1;
    if (group_ && group_->memberCount() > 1) {
        // A chief already in range is the starting point and keeps its place against equal tiers.
        // If none is found, the election starts with null.
        elect(firstKin<AI_Scevan>(SCEVAN, [this](Monster* m, AI_Scevan& b) {
            return m->distanceTo(body_) <= ELECTION_CELLS && b.isChief();
        }));
    }
    rules();
}

void AI_Scevan::onGroupMemberKilled(Monster* victim) {
    if (!victim || guard(victim)) return;
    AI_Scevan* was = brainOf(victim);
    if (!was || !was->isChief() || !group_ || group_->memberCount() <= 1) return;
    elect(nullptr);
}

void AI_Scevan::onHelpCall(Entity* enemy, Monster* caller) {
    if (guard(enemy) || !isKind(caller, {SCEVAN})) return;
    AI_Scevan* theirs = brainOf(caller);
    // A chief's call is tried even while busy, with melee before ranged. If both fail, or the
    // caller is no chief, a busy scevan does nothing more.
    if (theirs && theirs->isChief() && (melee(enemy) || ranged(enemy))) return;
    if (busy()) return;
    fight(enemy);
}

void AI_Scevan::onMoveFinished() {
    if (walkEnded()) return;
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
    if ((d <= NEAR_SHOOTER ? strike(a) : cast(a)) || !sight(a)) return;
    away(a, d + 4, PATH_FROM_SHOOTER);
}

void AI_Scevan::onMissileDamage(Entity* attacker, int amount) {
    (void)amount;
    if (guard(attacker)) return;
    const int d = distance(attacker);
    if (d <= NEAR_SHOOTER ? strike(attacker) : cast(attacker)) return;
    away(attacker, d + 4, PATH_FROM_SHOOTER);
}

void AI_Scevan::normalRules() {
    if (heldOrBusy()) return;
    if (!isChief()) {
        Monster* chief = firstKin<AI_Scevan>(SCEVAN, [this](Monster* m, AI_Scevan& b) {
            return m->distanceTo(body_) <= ELECTION_CELLS && b.isChief();
        });
        // Does not end the turn: the hero search below still follows.
        if (chief) close(chief, PATH_IDLE, 4);
    }
    Scores s;
    heroesIn(s, 30);
    if (s.count == 1) {
        Hero* h = s.heroes[0];
        if (guardEntity(h) || isDeadHero(h)) return;
        if (!flight(h, PATH_IDLE)) close(h, PATH_APPROACH, 1);
        strike(h);
        return;
    }
    if (s.count < 2) return;
    if (score(s, [this](Hero* x, int d) {
            // With wound 3, a known enemy, distance 7 and 3 neighbours, the sum is 6 + 10 + 2 + 6
            // = 24, as (12 - 7) / 2 rounds down. Distance adds nothing from 11 cells on, and a
            // fourth neighbour removes the crowd bonus altogether.
            const int k = neighbours(x);
            return 2 * wound(x) + (group_ && group_->isKnownEnemy(x) ? 10 : 0) + (isTarget(x) ? 5 : 0) +
                   (slower(x) ? 3 : 0) + (12 - (d < 12 ? d : 12)) / 2 + (k < 4 ? 2 * k : 0);
        }))
        return;
    choose(s, [this](Hero* x) { return strike(x) ? CHOICE_STOP : CHOICE_DROP; });
}
