/*
 * Combines fighting with looking after treasure. Most reactions try a blow or spell at once, then
 * approach and cast again unless blocked. The full decision fights heroes within 30 cells and
 * turns to treasure or home when there is nobody to fight or the attack fails. Finished walks are
 * sorted by their reason, so an approach, a retreat and other walks continue differently.
 */
#include "server/ai/AI_Dragon.h"

#include "server/world/Monster.h"

void AI_Dragon::onMeleeAttacked(Entity* attacker) {
    standardMelee(attacker);
}

void AI_Dragon::onTargeted(Entity* attacker) {
    noteMissileAttacker(attacker);
    if (guard(attacker) || strikeOrCast(attacker) || !sight(attacker)) return;
    close(attacker, PATH_APPROACH, 1);
    if (blocked()) return;
    cast(attacker);
}

void AI_Dragon::onSpellCastAt(Entity* caster) {
    noteSpellCaster(caster);
    if (guard(caster) || strikeOrCast(caster) || !sight(caster)) return;
    close(caster, PATH_APPROACH, 1);
    if (blocked()) return;
    cast(caster);
}

void AI_Dragon::onHelpCall(Entity* enemy, Monster* caller) {
    if (guard(enemy) || gold(body_)) return;
    // An enemy that passes gold() is met with melee whoever called; for other enemies the caller
    // must be of kind 122.
    if (gold(enemy)) {
        melee(enemy);
        return;
    }
    if (isKind(caller, {122})) fight(enemy);
}

void AI_Dragon::onMoveFinished() {
    if (walkEnded()) return;
    if (pathReason_ == PATH_APPROACH) {
        // After an approach, a dragon more than 18 cells from home tries to go back first and
        // looks for an adjacent hero if returnHome does not give 1.
        if (distanceFromHome() > 18 && returnHome(9) == 1) return;
        attackAdjacentHero();
        return;
    }
    if (pathReason_ != PATH_FROM_SHOOTER && pathReason_ != PATH_FROM_CASTER) {
        rules();
        return;
    }
    Entity* a = turnOn(pathReason_ == PATH_FROM_SHOOTER);
    if (!a || strikeOrCast(a) || !sight(a)) return;
    // Passing the old reason on keeps the shooter and caster cases apart when this walk ends in
    // turn.
    away(a, distance(a) + 4, pathReason_);
    cast(a);
}

void AI_Dragon::onMissileDamage(Entity* attacker, int amount) {
    (void)amount;
    if (guard(attacker) || strikeOrCast(attacker)) return;
    close(attacker, PATH_APPROACH, 1);
    if (blocked()) return;
    cast(attacker);
}

void AI_Dragon::onMagicDamage(Entity* caster, int amount) {
    onMissileDamage(caster, amount);
}

void AI_Dragon::normalRules() {
    if (heldOrBusy()) return;
    Scores s;
    heroesIn(s, 30);
    auto closing = [this] {
        if (body_->isCarryingTreasure())
            returnHome(3);
        else
            fetchStrayTreasure(18);
    };
    if (s.count == 0) {
        tidy(18);
        return;
    }
    if (s.count == 1) {
        Hero* h = s.heroes[0];
        if (guardEntity(h)) return;
        // A dead hero skips the fight but still leads to the treasure step below.
        if (!isDeadHero(h)) {
            flight(h, PATH_IDLE);
            if (strike(h)) return;
            close(h, PATH_APPROACH, 1);
            if (blocked() || cast(h)) return;
        }
        closing();
        return;
    }
    if (score(s, [this](Hero* x, int d) {
            const int k = neighbours(x);
            // A gold() hero 10 cells off with no neighbours scores 18 + 2 = 20, ahead of a current
            // target 1 cell off with 5 + 11 = 16. Up to three neighbours add 2 each.
            return (gold(x) ? 18 : 0) + (isTarget(x) ? 5 : 0) + 12 - d + (k < 4 ? 2 * k : 0);
        }))
        return;
    if (choose(s, [this](Hero* x) {
            if (strike(x)) return CHOICE_STOP;
            if (blocked()) return CHOICE_DROP;
            return cast(x) ? CHOICE_STOP : CHOICE_CLOSING;
        }))
        homeBeyond(18, 5);
}
