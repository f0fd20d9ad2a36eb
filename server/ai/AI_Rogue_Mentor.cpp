/*
 * Keeps its distance and casts, striking in the event handlers only when the opponent is at most
 * one cell away. Missile and spell events are noted separately and then share answerFromAfar.
 * Walks away from a shooter or caster keep their reason, so onMoveFinished can resume against the
 * same side. With one hero about, normalRules keeps off before attacking; with more it scores
 * them, favouring other mentors and then mages.
 */
#include "server/ai/AI_Rogue_Mentor.h"

#include "server/world/Monster.h"

namespace {
constexpr int ALLIES[] = {144, 145, 146, 148};  // the casting rogues
constexpr int HEAL_SPELL = 236;
}  // namespace

void AI_Rogue_Mentor::onMeleeAttacked(Entity* attacker) {
    standardMelee(attacker);
}

void AI_Rogue_Mentor::onTargeted(Entity* attacker) {
    noteMissileAttacker(attacker);
    answerFromAfar(attacker);
}

void AI_Rogue_Mentor::onSpellCastAt(Entity* caster) {
    noteSpellCaster(caster);
    answerFromAfar(caster);
}

void AI_Rogue_Mentor::answerFromAfar(Entity* e) {
    if (guard(e)) return;
    const int d = distance(e);
    if (d <= 1 && strike(e)) return;
    cast(e);
    // Runs whether or not the cast succeeded, and still uses the distance measured before it.
    sightOrClose(e, d, PATH_FROM_SHOOTER, PATH_RANGED_APPROACH, 5);
}

void AI_Rogue_Mentor::onHelpCall(Entity* enemy, Monster* caller) {
    rogueHelp(enemy, caller, CLASS_MENTOR, ALLIES, HELP_FIGHT);
}

void AI_Rogue_Mentor::onMoveFinished() {
    if (walkEnded()) return;
    if (pathReason_ != PATH_FROM_SHOOTER && pathReason_ != PATH_FROM_CASTER) {
        rules();
        return;
    }
    Entity* a = turnOn(pathReason_ == PATH_FROM_SHOOTER);
    if (!a) return;
    const int d = distance(a);
    if (d <= 1 && strike(a)) return;
    cast(a);
    if (!sight(a)) return;
    awayAndCast(a, d + 4, pathReason_);
}

void AI_Rogue_Mentor::onMissileDamage(Entity* attacker, int amount) {
    (void)amount;
    if (guard(attacker)) return;
    const int d = distance(attacker);
    if (d <= 1 && strike(attacker)) return;
    cast(attacker);
    awayAndCast(attacker, d + 4, PATH_FROM_SHOOTER);
}

void AI_Rogue_Mentor::onMagicDamage(Entity* caster, int amount) {
    (void)amount;
    if (guard(caster)) return;
    const int d = distance(caster);
    if (!busy()) {
        // Here a strike needs distance 0, not 1 as in the other handlers. From 3 cells the mentor
        // asks for 7, casts and runs the rules. Both paths, unless a strike lands, and the busy
        // case then reach magicTail, with d + 2 = 5 in that example.
        if (d == 0) {
            if (strike(caster)) return;
        } else {
            away(caster, d + 4, PATH_FROM_CASTER);
            cast(caster);
            rules();
        }
    }
    magicTail(caster, d + 2);
}

void AI_Rogue_Mentor::normalRules() {
    // The order gives treasure precedence: when tidy(20) reports true, heroes are not even
    // gathered.
    if (held() || tidy(20) || busy()) return;
    Scores s;
    heroesIn(s, 30);
    if (s.count == 1) {
        Hero* h = s.heroes[0];
        if (guardEntity(h) || isDeadHero(h)) return;
        keepOffFrom(h, HEAL_SPELL, PATH_IDLE);
        if (!strike(h)) cast(h);
        return;
    }
    if (s.count < 2) return;
    if (score(s, [this](Hero* x, int d) {
            const int c = characterClass(x);
            int t = (isTarget(x) ? 5 : 0) + 12 - d;
            // A mentor gets a flat 12 instead of a classTerm result, so one that is the current
            // target at 4 cells scores 5 + 12 - 4 + 12 = 25.
            if (c == CLASS_MENTOR)
                t += 12;
            else if (c == CLASS_FIRE_MAGE || c == CLASS_EARTH_MAGE || c == CLASS_AIR_MAGE)
                t += classTerm(x, 6, 1);
            return t;
        }))
        return;
    choose(s, [this](Hero* x) {
        // The strike is tried before the blocked() test, so a block rules out only the cast.
        if (strike(x)) return CHOICE_STOP;
        if (blocked()) return CHOICE_DROP;
        cast(x);
        return CHOICE_STOP;
    });
}
