/*
 * Combines heavy strikes with spells, and treats casters differently from shooters: against a
 * caster the spell comes first and the strike limit is 6, against a shooter the strike comes first
 * and the limit is 4. When neither settles it, the giant closes in or draws away, and the reason
 * on a retreat leads onMoveFinished back to that side. normalRules heals before facing a lone
 * hero, scores several, and otherwise considers going home.
 */
#include "server/ai/AI_Stone_Giant.h"

#include "server/world/Monster.h"

namespace {
constexpr int HEAL_SPELL = 236;
}

void AI_Stone_Giant::onMeleeAttacked(Entity* attacker) {
    standardMelee(attacker);
}

void AI_Stone_Giant::onTargeted(Entity* attacker) {
    noteMissileAttacker(attacker);
    if (guard(attacker)) return;
    const int d = distance(attacker);
    if (d <= 4 && strike(attacker)) return;
    sightOrClose(attacker, d, PATH_FROM_SHOOTER, PATH_APPROACH, 1);
}

void AI_Stone_Giant::onSpellCastAt(Entity* caster) {
    noteSpellCaster(caster);
    if (guard(caster)) return;
    const int d = distance(caster);
    // The cast does not end the handler: a strike may follow it, judged by the distance measured
    // before.
    cast(caster);
    if (d <= 6 && strike(caster)) return;
    sightOrClose(caster, d, PATH_FROM_SHOOTER, PATH_APPROACH, 1);
}

void AI_Stone_Giant::onHelpCall(Entity* enemy, Monster* caller) {
    if (guard(enemy) || busy()) return;
    // These kinds get full support at once, without the distance and tier tests below.
    if (isKind(caller, {127, 128, 129})) {
        fight(enemy);
        return;
    }
    if (tooFarForTier(enemy, caller, 30, false)) return;
    // A higher tier adds a ranged attempt, but melee follows for every caller that gets this far.
    if (tierOf(caller) > tierOf(body_)) ranged(enemy);
    melee(enemy);
}

void AI_Stone_Giant::onMoveFinished() {
    if (walkEnded()) return;
    if (pathReason_ != PATH_FROM_SHOOTER && pathReason_ != PATH_FROM_CASTER) {
        rules();
        return;
    }
    const bool shooter = pathReason_ == PATH_FROM_SHOOTER;
    Entity* a = turnOn(shooter);
    if (!a) return;
    const int d = distance(a);
    // Only a caster gets this opening spell; for a shooter the first attempt is the strike.
    if (!shooter) cast(a);
    if ((d <= (shooter ? 4 : 6) && strike(a)) || !sight(a)) return;
    awayAndCast(a, d + 4, pathReason_);
}

void AI_Stone_Giant::onMissileDamage(Entity* attacker, int amount) {
    (void)amount;
    if (guard(attacker)) return;
    const int d = distance(attacker);
    if (d <= 4 && strike(attacker)) return;
    awayAndCast(attacker, d + 4, PATH_FROM_SHOOTER);
}

void AI_Stone_Giant::onMagicDamage(Entity* caster, int amount) {
    (void)amount;
    if (guard(caster)) return;
    const int d = distance(caster);
    cast(caster);
    if (d <= 6 && strike(caster)) return;
    awayAndCast(caster, d + 4, PATH_FROM_CASTER);
}

void AI_Stone_Giant::normalRules() {
    if (heldOrBusy()) return;
    Scores s;
    heroesIn(s, 30);
    if (s.count == 1) {
        Hero* h = s.heroes[0];
        if (guardEntity(h) || isDeadHero(h)) return;
        // Healing stands ahead of flight and attack, so it is tried before the giant commits to
        // either.
        selfHeal(HEAL_SPELL);
        if (!flight(h, PATH_IDLE)) close(h, PATH_APPROACH, 1);
        // The distance is measured anew after the move. At 6 cells a failed cast still leads on to
        // the strike, and a failed strike to one more cast.
        if (distance(h) > 5 && cast(h)) return;
        if (!strike(h)) cast(h);
        return;
    }
    if (s.count >= 2) {
        if (score(s, [this](Hero* x, int d) {
                const int c = characterClass(x), k = neighbours(x);
                int t = (isTarget(x) ? 5 : 0) + (c == CLASS_KNIGHT || c == CLASS_PALADIN ? 6 : 0);
                // A knight who is the target, with 9 body points, 5 cells away and with 2
                // neighbours, scores 11 + 4 + 3 + 4 = 22. Neighbours count 1 or 4 for one or two
                // and nothing otherwise. Past 13 cells the distance part goes below zero.
                return t + x->getBodyPoints() / 2 + (12 - d) / 2 + (k == 1 || k == 2 ? k * k : 0);
            }))
            return;
        if (!choose(s, [this](Hero* x) {
                // A successful cast ends the choice even if the strike after it fails; a failed
                // one leaves the strike to decide.
                if (cast(x)) {
                    strike(x);
                    return CHOICE_STOP;
                }
                return strike(x) ? CHOICE_STOP : CHOICE_DROP;
            }))
            return;
    }
    homeBeyond(18, 10);
}
