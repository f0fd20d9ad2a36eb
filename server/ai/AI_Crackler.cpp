/*
 * Drives a monster that orders an approach in nearly every reaction before it tries to attack.
 * Spells and magic damage from within 30 cells are answered with a cast first and a blow second,
 * while the full decision tries the blow first. A walk away from a caster is handled apart when it
 * ends, and other finished walks lead to the full decision.
 */
#include "server/ai/AI_Crackler.h"

#include "server/ai/AI_Group.h"
#include "server/world/Monster.h"

void AI_Crackler::onMeleeAttacked(Entity* attacker) {
    noteMeleeAttacker(attacker);
    if (guard(attacker) || busy()) return;
    close(attacker, PATH_APPROACH, 1);
    if (!melee(attacker)) {
        if (blocked()) return;
        ranged(attacker);
    }
    help(attacker);
}

void AI_Crackler::onTargeted(Entity* attacker) {
    noteMissileAttacker(attacker);
    closeAndRules(attacker);
}

void AI_Crackler::onSpellCastAt(Entity* caster) {
    noteSpellCaster(caster);
    if (guard(caster)) return;
    if (distance(caster) <= 30 && (cast(caster) || strike(caster))) return;
    // Without a line of sight it just approaches, and no new decision is made until a later event.
    if (!sight(caster)) {
        close(caster, PATH_APPROACH, 1);
        return;
    }
    closeAndRules(caster);
}

void AI_Crackler::onHelpCall(Entity* enemy, Monster* caller) {
    if (guard(enemy) || busy()) return;
    close(enemy, PATH_APPROACH, 1);
    if (!isKind(caller, {121})) {
        // A caller of another kind is answered when its tier value is above this monster's own and
        // the distance test passes. The approach above is ordered before this test, so it also
        // happens for calls that are then turned down.
        if (tierOf(caller) <= tierOf(body_) || tooFarForTier(enemy, caller, 0, true)) return;
    }
    if (melee(enemy) || blocked()) return;
    ranged(enemy);
}

void AI_Crackler::onMoveFinished() {
    if (walkEnded()) return;
    if (pathReason_ != PATH_FROM_CASTER) {
        rules();
        return;
    }
    Entity* a = turnOn(true);
    if (!a) return;
    const int d = distance(a);
    if (d <= 30 && (cast(a) || strike(a))) return;
    if (!sight(a)) return;
    // The same path reason brings the next finished walk back to this branch. From 12 cells off,
    // the distance asked for is 16.
    away(a, d + 4, PATH_FROM_CASTER);
}

void AI_Crackler::onMagicDamage(Entity* caster, int amount) {
    (void)amount;
    if (guard(caster)) return;
    close(caster, PATH_APPROACH, 1);
    if (distance(caster) <= 30 && (cast(caster) || strike(caster))) return;
    rules();
}

void AI_Crackler::onHeroNearby(Hero* hero) {
    close(hero, PATH_APPROACH, 1);
    rules();
}

void AI_Crackler::normalRules() {
    if (heldOrBusy()) return;
    Scores s;
    heroesIn(s, 30);
    if (s.count == 1) {
        Hero* h = s.heroes[0];
        if (guardEntity(h) || isDeadHero(h)) return;
        flight(h, PATH_IDLE);
        close(h, PATH_APPROACH, 1);
        if (strike(h)) return;
        if (blocked()) {
            close(h, PATH_APPROACH, 1);
            return;
        }
        cast(h);
        return;
    }
    if (s.count < 2) return;
    if (score(s, [this](Hero* x, int d) {
            const int c = characterClass(x), k = neighbours(x);
            int t = isTarget(x) ? 6 : 0;
            // A fire mage who is the current target, 5 cells off with two neighbours and no group
            // record, scores 6 + 7 + 3 + 2 = 18, as 7 / 2 rounds down to 3. Four or more
            // neighbours add nothing.
            if (c == CLASS_FIRE_MAGE || c == CLASS_EARTH_MAGE || c == CLASS_AIR_MAGE || c == CLASS_MENTOR)
                t += 7;
            if (group_) {
                if (group_->isMissileAttacker(x)) t += 5;
                if (group_->isSpellCaster(x)) t += 6;
                if (group_->isKnownEnemy(x)) t += 4;
            }
            return t + (12 - d) / 2 + (k < 4 ? k : 0);
        }))
        return;
    choose(s, [this](Hero* x) {
        if (strike(x)) return CHOICE_STOP;
        if (blocked()) return CHOICE_DROP;
        // The result of the cast is ignored, so a failed spell also ends the choice.
        cast(x);
        return CHOICE_STOP;
    });
}
