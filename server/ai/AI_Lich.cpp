/*
 * Reactions and turn rules of a monster brain, built from the helpers of its base class. Reactions
 * to a caster share one pattern: a guard test may end them, a strike is tried within two cells,
 * and otherwise the lich moves and casts. Its retreats carry PATH_FROM_CASTER, which
 * onMoveFinished recognises to keep the retreat going. The turn rules try treasure first, then
 * flight with gold, and then branch on one hero or several.
 */
#include "server/ai/AI_Lich.h"

#include "qel/foundation/Random.h"
#include "server/ai/AI_Group.h"
#include "server/world/Monster.h"

namespace {
constexpr int CHANCE = 70;  // each guard test is passed over this often in a hundred
constexpr int HEAL_SPELL = 236;
constexpr int FLEE_CODE = 9;
}  // namespace

void AI_Lich::onMeleeAttacked(Entity* attacker) {
    standardMelee(attacker, CHANCE);
}

void AI_Lich::onTargeted(Entity* attacker) {
    noteMissileAttacker(attacker);
    rules();
}

void AI_Lich::onSpellCastAt(Entity* caster) {
    noteSpellCaster(caster);
    if (guard(caster, CHANCE)) return;
    const int d = distance(caster);
    if (d <= 2 && strike(caster)) return;
    if (!sight(caster))
        away(caster, d + 4, PATH_FROM_CASTER);
    else
        close(caster, PATH_APPROACH, 1);
    if (blocked()) return;
    cast(caster);
    rules();
}

void AI_Lich::onHelpCall(Entity* enemy, Monster* caller) {
    if (guard(enemy, CHANCE) || gold(body_)) return;
    if (gold(enemy)) {
        fight(enemy);
        return;
    }
    if (isKind(caller, {132}) && gold(caller)) fight(enemy);
}

void AI_Lich::onMoveFinished() {
    if (walkEnded()) return;
    if (pathReason_ == PATH_APPROACH) {
        if (distanceFromHome() > 18)
            returnHome(9);
        else
            attackAdjacentHero();
        return;
    }
    if (pathReason_ != PATH_FROM_CASTER) {
        rules();
        return;
    }
    // A finished retreat may lead straight into the next: with the attacker still in sight at 6
    // cells and no strike made, the new retreat asks for 10.
    Entity* a = turnOn(false, CHANCE);
    if (!a) return;
    const int d = distance(a);
    if ((d <= 2 && strike(a)) || !sight(a)) return;
    awayAndCast(a, d + 4, PATH_FROM_CASTER);
}

void AI_Lich::onMagicDamage(Entity* caster, int amount) {
    (void)amount;
    if (guard(caster, CHANCE)) return;
    const int d = distance(caster);
    if (d <= 2 && strike(caster)) return;
    awayAndCast(caster, d + 4, PATH_FROM_CASTER);
}

int AI_Lich::isClosingIn(Hero* hero, int d) {
    if (!body_ || !hero) return 0;
    // The memo stays at its larger distance while the hero approaches: with 9 stored, 8 and then 7
    // both answer 1. A return to 9 or more, or a different hero, overwrites it.
    if (body_->getApproachMemoEntity() == hero && body_->getApproachMemoDistance() > d) return 1;
    body_->setApproachMemo(hero, d);
    return 0;
}

void AI_Lich::normalRules() {
    if (heldOrBusy()) return;
    Scores s;
    if (!body_->isCarryingTreasure() && heroesIn(s, 5) == 0 && fetchStrayTreasure(14) == 1) return;
    heroesIn(s, 30);
    const int g = gold(body_);
    if (s.count > 0 && g != 0) {
        // The last two digits of the gold, capped at 50, raise the chance of flight. 130 gold
        // gives p = 30 and flight on a roll above 40; 175 gives 50 and a roll above 20; 200 gives
        // 0 and a roll above 70.
        const int p = g % 100 < 50 ? g % 100 : 50;
        if (QEL_Random::range(1, 100) > 70 - p) {
            // The heroes are copied because moveAwayFrom takes an array of Entity pointers, and an
            // array of Hero pointers does not convert to one.
            Entity* from[MAX_HEROES];
            for (int i = 0; i < s.count; i++) from[i] = s.heroes[i];
            note("flee", moveAwayFrom(s.count, from, 5, FLEE_CODE), 5, FLEE_CODE);
            return;
        }
    }
    if (s.count == 1) {
        Hero* h = s.heroes[0];
        if (guardEntity(h, CHANCE)) return;
        if (!isDeadHero(h)) {
            selfHeal(HEAL_SPELL);
            const int d = distance(h);
            // isClosingIn runs only at 7 cells or less, so a hero farther off leaves the memo
            // untouched.
            if ((d > 7 || isClosingIn(h, d)) && cast(h)) return;
            if (gold(h)) {
                if (!strike(h)) cast(h);
                return;
            }
            if (group_ && group_->isSpellCaster(h)) {
                if (!strike(h) && !blocked()) cast(h);
                return;
            }
        }
        homeBeyond(18, 8);
        return;
    }
    if (s.count >= 2) {
        if (score(
                s,
                [this](Hero* x, int d) {
                    (void)d;
                    const int k = neighbours(x);
                    // A target with gold and three neighbours scores 11 + 3 + 6 = 20; four or more
                    // neighbours add nothing.
                    return (gold(x) ? 11 : 0) + (isTarget(x) ? 3 : 0) +
                           (group_ && group_->isSpellCaster(x) ? 5 : 0) + (k < 4 ? 2 * k : 0);
                },
                true, CHANCE))
            return;
        if (!choose(s, [this](Hero* x) {
                const int d = distance(x);
                if ((d > 7 || isClosingIn(x, d)) && cast(x)) return CHOICE_STOP;
                if (strike(x)) return CHOICE_STOP;
                if (blocked()) return CHOICE_DROP;
                return cast(x) ? CHOICE_STOP : CHOICE_CLOSING;
            }))
            return;
    }
    homeBeyond(18, 8);
}
