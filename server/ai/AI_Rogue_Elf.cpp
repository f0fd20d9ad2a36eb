/*
 * Mixes strikes and spells according to distance. The order of attempts sits in shoot(), which the
 * targeting, missile damage and finished walk handlers call with their own limits. When it reports
 * no strike, they look for sight, close in or draw away, and a retreat reason on that walk lets
 * onMoveFinished take up the same fight again. Magic damage has its own sequence, and normalRules
 * picks a hero when treasure and earlier business leave room.
 */
#include "server/ai/AI_Rogue_Elf.h"

#include "server/world/Monster.h"

namespace {
constexpr int ALLIES[] = {143, 147, 149, 150};
}

void AI_Rogue_Elf::onMeleeAttacked(Entity* attacker) {
    noteMeleeAttacker(attacker);
    if (guard(attacker) || busy()) return;
    ranged(attacker);
    melee(attacker);
    help(attacker);
}

void AI_Rogue_Elf::onTargeted(Entity* attacker) {
    noteMissileAttacker(attacker);
    if (guard(attacker)) return;
    const int d = distance(attacker);
    if (shoot(attacker, d, 2, 8)) return;
    sightOrClose(attacker, d, PATH_FROM_SHOOTER, PATH_APPROACH, 1);
}

void AI_Rogue_Elf::onSpellCastAt(Entity* caster) {
    noteSpellCaster(caster);
    // Left uninitialised, so near[0] may be read only after the count has proved to be above zero.
    // That hero need not be the caster, who is only noted here.
    Hero* near[MAX_HEROES];
    // With no hero this near there is nothing to measure against: only the decision.
    if (body_ && body_->heroesInRange(near, 5, MAX_HEROES) > 0 && !flight(near[0], PATH_IDLE))
        close(near[0], PATH_APPROACH, 1);
    rules();
}

void AI_Rogue_Elf::onHelpCall(Entity* enemy, Monster* caller) {
    rogueHelp(enemy, caller, CLASS_ELF, ALLIES, HELP_RANGED_THEN_MELEE);
}

void AI_Rogue_Elf::onMoveFinished() {
    if (walkEnded()) return;
    if (pathReason_ != PATH_FROM_SHOOTER && pathReason_ != PATH_FROM_CASTER) {
        rules();
        return;
    }
    const bool shooter = pathReason_ == PATH_FROM_SHOOTER;
    Entity* a = turnOn(shooter);
    if (!a) return;
    const int d = distance(a);
    // A shooter gets the limits 2 and 8, a caster 1 and 6. Without a strike and without sight the
    // walk is not renewed.
    if (shoot(a, d, shooter ? 2 : 1, shooter ? 8 : 6) || !sight(a)) return;
    // Passing the same reason on makes the end of the next walk come back to this branch.
    awayAndCast(a, d + 4, pathReason_);
}

void AI_Rogue_Elf::onMissileDamage(Entity* attacker, int amount) {
    (void)amount;
    if (guard(attacker)) return;
    const int d = distance(attacker);
    if (shoot(attacker, d, 2, 8)) return;
    awayAndCast(attacker, d + 4, PATH_FROM_SHOOTER);
}

void AI_Rogue_Elf::onMagicDamage(Entity* caster, int amount) {
    (void)amount;
    if (guard(caster)) return;
    const int d = distance(caster);
    if (!busy()) {
        if (d < 2 && strike(caster)) return;
        cast(caster);
        // d is still the distance at the time of the hit. At 1 the strike is tried before and
        // after the cast, at 4 only after it, and at 6 the elf asks for a retreat to 10, casts
        // again and runs the rules.
        if (d < 6) {
            if (strike(caster)) return;
        } else {
            away(caster, d + 4, PATH_FROM_CASTER);
            cast(caster);
            rules();
        }
    }
    magicTail(caster, d + 2);
}

int AI_Rogue_Elf::shoot(Entity* e, int d, int closeCells, int midCells) {
    // With limits 2 and 8, a distance of 2 gives strike, cast, strike; 5 gives cast, strike; 9
    // gives the cast alone. A cast never counts in the result, so callers go on to their walk
    // after it.
    if (d <= closeCells && strike(e)) return 1;
    cast(e);
    return d <= midCells && strike(e) ? 1 : 0;
}

void AI_Rogue_Elf::normalRules() {
    if (held() || tidy(18) || busy()) return;
    Scores s;
    heroesIn(s, 30);
    if (s.count == 1) {
        Hero* h = s.heroes[0];
        if (guardEntity(h) || isDeadHero(h)) return;
        if (!flight(h, PATH_IDLE)) close(h, PATH_APPROACH, 1);
        cast(h);
        strike(h);
        return;
    }
    if (s.count < 2) return;
    if (score(s, [this](Hero* x, int d) {
            const int c = characterClass(x);
            int t = (isTarget(x) ? 5 : 0) + 12 - d;
            if (c == CLASS_ELF)
                t += classTerm(x, 12, 3);
            else if (c == CLASS_KNIGHT || c == CLASS_PALADIN || c == CLASS_REAVER)
                t += classTerm(x, 6, 1);
            return t;
        }))
        return;
    choose(s, [this](Hero* x) {
        cast(x);
        return strike(x) ? CHOICE_STOP : CHOICE_DROP;
    });
}
