/*
 * Runs a monster that works in pairs, where one partner guards home and the other stays close to
 * it. The pair is held together only by a shared number in auxValue_, with 0 for unpaired, and
 * auxFlag_ tells the guardian from the follower; both are set in pairUp, on spawning and again
 * when a partner dies. Event handlers note the attacker, then try to strike, cast or move, and
 * mostly fall back on the periodic rules. Walks carry a reason code that onMoveFinished uses to
 * resume what the walk was for.
 */
#include "server/ai/AI_Hammet.h"

#include "server/ai/GroupRoles.h"
#include "server/world/Monster.h"
#include "server/world/Region.h"

namespace {
constexpr int HAMMET = 130;
constexpr int GUARDED_CELLS = 8;
constexpr int PARTNER_CELLS = 2;
}  // namespace

AI_Hammet* AI_Hammet::brainOf(Monster* m) {
    return m ? dynamic_cast<AI_Hammet*>(m->getBrain()) : nullptr;
}

void AI_Hammet::onMeleeAttacked(Entity* attacker) {
    standardMelee(attacker);
}

void AI_Hammet::onTargeted(Entity* attacker) {
    noteMissileAttacker(attacker);
    if (guard(attacker)) return;
    const int d = distance(attacker);
    if (!sight(attacker)) {
        // The distance asked for is four more than the present one, so 6 becomes 10. The reason
        // code makes onMoveFinished turn on the attacker when the walk ends.
        away(attacker, d + 4, PATH_FROM_SHOOTER);
        rules();
        return;
    }
    if (strike(attacker)) {
        rules();
        return;
    }
    close(attacker, PATH_APPROACH, 1);
    if (blocked()) return;
    cast(attacker);
    rules();
}

void AI_Hammet::onSpellCastAt(Entity* caster) {
    noteSpellCaster(caster);
    closeAndRules(caster);
}

void AI_Hammet::pairUp(int graphic) {
    Monster* p = firstKin<AI_Hammet>(HAMMET, [](Monster*, AI_Hammet& b) { return b.pairNumber() == 0; });
    if (!p) return;
    AI_Hammet* partner = brainOf(p);
    const int n = GroupRoles::shared().takePairNumber();
    partner->auxValue_ = n;
    auxValue_ = n;
    // The partner wins ties: with graphic 4 passed in, a partner of graphic 4 or more guards, and
    // one of 3 leaves the guarding to this hammet.
    const bool partnerGuards = p->getGraphicId() >= graphic;
    partner->auxFlag_ = partnerGuards ? 1 : 0;
    auxFlag_ = partnerGuards ? 0 : 1;
}

void AI_Hammet::onSpawned() {
    auxValue_ = 0;
    // A hammet spawned alone keeps number 0, which lets one that spawns later choose it as
    // partner.
    if (group_ && group_->memberCount() > 1 && body_) pairUp(body_->getGraphicId());
    rules();
}

void AI_Hammet::onGroupMemberKilled(Monster* victim) {
    if (!victim || guard(victim)) return;
    AI_Hammet* was = brainOf(victim);
    if (!was || was->pairNumber() != pairNumber()) return;
    auxValue_ = 0;
    // The new partner is compared with the victim's graphic id, not with this hammet's own.
    pairUp(victim->getGraphicId());
}

void AI_Hammet::onHelpCall(Entity* enemy, Monster* caller) {
    if (guard(enemy)) return;
    // Any caller's value counts, whatever its kind.
    AI_Monster* theirs = caller ? caller->getBrain() : nullptr;
    // A call from the partner is answered even in the middle of a fight; other calls wait for the
    // busy test below. Number 0 is excluded because unpaired monsters would otherwise match each
    // other.
    if (pairNumber() != 0 && theirs && theirs->getAuxValue() == pairNumber()) fight(enemy);
    if (busy()) return;
    fight(enemy);
}

void AI_Hammet::onHeroNearby(Hero* hero) {
    if (!hero || guard(hero)) return;
    if (isMeleeTarget(hero)) {
        if (!body_->isAdjacentTo(hero)) engage(hero, 8);
        rules();
        return;
    }
    if (!isGuardian()) {
        rules();
        return;
    }
    const Location& at = hero->getLocation();
    // Measured from home, not from where the hammet stands. A hero 8 cells from home is struck at;
    // at 9 the hammet can only cast or go on to its rules.
    if (Region::distance(home_.getX(), home_.getY(), at.getX(), at.getY()) <= GUARDED_CELLS) {
        strike(hero);
        return;
    }
    if (!blocked() && note("cast", castIfInRange(hero))) return;
    rules();
}

void AI_Hammet::onMoveFinished() {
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
    if (!a || !sight(a)) return;
    away(a, distance(a) + 4, PATH_FROM_SHOOTER);
    if (strike(a) || blocked()) return;
    cast(a);
}

void AI_Hammet::onMissileDamage(Entity* attacker, int amount) {
    (void)amount;
    if (guard(attacker)) return;
    away(attacker, distance(attacker) + 4, PATH_FROM_SHOOTER);
    if (strike(attacker) || blocked()) return;
    cast(attacker);
}

void AI_Hammet::normalRules() {
    if (held()) return;
    // Comes before the busy test, so the follower closes up to its partner even when the rest of
    // the rules are skipped.
    if (!isGuardian() && pairNumber() != 0) {
        const int n = pairNumber();
        if (Monster* partner =
                firstKin<AI_Hammet>(HAMMET, [n](Monster*, AI_Hammet& b) { return b.pairNumber() == n; }))
            close(partner, PATH_IDLE, PARTNER_CELLS);
    }
    if (busy()) return;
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
            const int k = neighbours(x);
            // A current target at distance 5 with wound 6 and 2 neighbours, neither slower nor a
            // missile attacker, scores 3 + 4 + 7 + 4 = 18. Distances of 12 or more add nothing,
            // and 4 or more neighbours add nothing either.
            return wound(x) / 2 + (isTarget(x) ? 4 : 0) + (slower(x) ? 2 : 0) + 12 - (d < 12 ? d : 12) +
                   (group_ && group_->isMissileAttacker(x) ? 3 : 0) + (k < 4 ? 2 * k : 0);
        }))
        return;
    choose(s, [this](Hero* x) {
        if (strike(x)) return CHOICE_STOP;
        if (blocked()) return CHOICE_DROP;
        // The result of the cast is ignored: the choice ends here even when the cast fails.
        cast(x);
        return CHOICE_STOP;
    });
}
