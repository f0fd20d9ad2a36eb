/*
 * Drives a monster that prefers to strike or cast within 40 cells and lets half of its guard tests
 * pass by chance. Reactions to spells try a strike first, then a cast, and then close in, retreat
 * or decide again. normalRules() handles a lone hero directly, scores two or more, and turns to
 * stray treasure when no hero is left to choose.
 */
#include "server/ai/AI_Vampire.h"

#include "server/world/Monster.h"

namespace {
constexpr int CHANCE = 50;  // each guard test is passed over this often in a hundred
constexpr int HEAL_SPELL = 236;
constexpr int FIRST_TYPE = 68;
}  // namespace

void AI_Vampire::onMeleeAttacked(Entity* attacker) {
    standardMelee(attacker, CHANCE);
}

void AI_Vampire::onTargeted(Entity* attacker) {
    noteMissileAttacker(attacker);
    closeAndRules(attacker);
}

void AI_Vampire::onSpellCastAt(Entity* caster) {
    noteSpellCaster(caster);
    if (guard(caster, CHANCE)) return;
    const int d = distance(caster);
    if (d <= 40 && strike(caster)) return;
    // The cast's answer is not used: the approach below follows whether or not it started.
    if (d <= 40) cast(caster);
    if (!sight(caster)) return;
    closeAndRules(caster);
}

void AI_Vampire::onHelpCall(Entity* enemy, Monster* caller) {
    if (guard(enemy, CHANCE)) return;
    if (isKind(caller, {139})) {
        ranged(enemy);
        melee(enemy);
    } else {
        fight(enemy);
    }
}

void AI_Vampire::onMoveFinished() {
    if (walkEnded()) return;
    // Only a retreat from a caster turns back on that caster; other walks end in a plain decision.
    if (pathReason_ != PATH_FROM_CASTER) {
        rules();
        return;
    }
    Entity* a = turnOn(false, CHANCE);
    if (!a) return;
    const int d = distance(a);
    if (d <= 40 && strike(a)) return;
    if (d <= 40) cast(a);
    if (!sight(a)) return;
    // Retreating with the same code brings the next walk end back to this turn, for as long as the
    // strike fails and the caster stays in sight.
    away(a, d + 4, PATH_FROM_CASTER);
}

void AI_Vampire::onMagicDamage(Entity* caster, int amount) {
    (void)amount;
    if (guard(caster, CHANCE)) return;
    const int d = distance(caster);
    if (d <= 40 && strike(caster)) return;
    if (d <= 40) cast(caster);
    rules();
}

void AI_Vampire::normalRules() {
    if (held()) return;
    const int rank = body_ ? typeTier(body_->getMonsterType()) - typeTier(FIRST_TYPE) : 0;
    if (busy()) return;
    Scores s;
    heroesIn(s, 40);
    if (s.count == 1) {
        Hero* h = s.heroes[0];
        if (guardEntity(h, CHANCE) || isDeadHero(h)) return;
        selfHeal(HEAL_SPELL);
        flight(h, PATH_IDLE);
        if (strike(h)) return;
        close(h, PATH_APPROACH, 1);
        cast(h);
        return;
    }
    if (s.count >= 2) {
        if (score(
                s,
                [this, rank](Hero* x, int d) {
                    int t = 0;
                    const int c = characterClass(x), k = neighbours(x);
                    const bool caster = c == CLASS_FIRE_MAGE || c == CLASS_EARTH_MAGE ||
                                        c == CLASS_AIR_MAGE || c == CLASS_MENTOR;
                    // The current target is spared the deduction for healthy casters, which grows
                    // with the rank above the first type.
                    if (isTarget(x))
                        t += 5;
                    else if (rank != 0 && caster && x->getMaxBodyPoints() > 0 &&
                             static_cast<double>(x->getBodyPoints()) / x->getMaxBodyPoints() > 0.5)
                        t -= 2 * rank;
                    // Isolated heroes score best: no neighbours add 25, then 16, 9, 4 and 0 from
                    // four on. The target at 6 cells with one neighbour gets 5 + 2 + 16 = 23.
                    return t + (12 - d) / 3 + (k < 4 ? (5 - k) * (5 - k) : 0);
                },
                true, CHANCE))
            return;
        if (!choose(s, [this](Hero* x) {
                if (cast(x)) {
                    // The strike follows a successful cast as an extra, and the choice stops
                    // whatever it answers.
                    strike(x);
                    return CHOICE_STOP;
                }
                return strike(x) ? CHOICE_STOP : CHOICE_DROP;
            }))
            return;
    }
    if (body_ && !body_->isCarryingTreasure()) fetchStrayTreasure(5);
}
