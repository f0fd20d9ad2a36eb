/*
 * Fights at close quarters: handlers try a strike inside a distance limit, keep the cast for far
 * opponents and otherwise walk. The reason given to a walk decides in onMoveFinished whether the
 * knight turns back on a shooter or caster or runs the rules. normalRules closes in on a lone
 * hero, ranks several by score, and turns to treasure last.
 */
#include "server/ai/AI_Rogue_Knight.h"

#include "server/world/Monster.h"

namespace {
constexpr int ALLIES[] = {143, 147, 149, 150};
}

void AI_Rogue_Knight::onMeleeAttacked(Entity* attacker) {
    standardMelee(attacker);
}

void AI_Rogue_Knight::onTargeted(Entity* attacker) {
    noteMissileAttacker(attacker);
    if (guard(attacker)) return;
    const int d = distance(attacker);
    if (d <= 4 && strike(attacker)) return;
    // At 5 or 6 cells neither the strike nor the cast applies, and the knight goes straight to
    // sight or closing. The cast's result is not checked, so the walk follows it as well.
    if (d > 6) cast(attacker);
    sightOrClose(attacker, d, PATH_FROM_SHOOTER, PATH_APPROACH, 1);
}

void AI_Rogue_Knight::onSpellCastAt(Entity* caster) {
    noteMissileAttacker(caster);
    closeAndRules(caster);
}

void AI_Rogue_Knight::onHelpCall(Entity* enemy, Monster* caller) {
    rogueHelp(enemy, caller, CLASS_KNIGHT, ALLIES, HELP_FIGHT);
}

void AI_Rogue_Knight::onMoveFinished() {
    if (walkEnded()) return;
    if (pathReason_ != PATH_FROM_SHOOTER && pathReason_ != PATH_FROM_CASTER) {
        rules();
        return;
    }
    const bool shooter = pathReason_ == PATH_FROM_SHOOTER;
    Entity* a = turnOn(shooter);
    if (!a) return;
    const int d = distance(a);
    // The strike limit is 4 for a shooter and 6 for a caster, while casting starts at 9 for both.
    // In between, only sight decides whether another retreat is worth starting.
    if (d <= (shooter ? 4 : 6) && strike(a)) return;
    if (d > 8) cast(a);
    if (!sight(a)) return;
    away(a, d + 4, pathReason_);
}

void AI_Rogue_Knight::onMissileDamage(Entity* attacker, int amount) {
    (void)amount;
    if (guard(attacker)) return;
    const int d = distance(attacker);
    if (d <= 6 && strike(attacker)) return;
    if (d > 8) cast(attacker);
    closeAndRules(attacker);
}

void AI_Rogue_Knight::onMagicDamage(Entity* caster, int amount) {
    (void)amount;
    if (guard(caster)) return;
    const int d = distance(caster);
    // Even a busy knight still asks to move off, but neither strikes nor casts first.
    if (busy()) {
        away(caster, d + 2, PATH_FROM_CASTER);
        return;
    }
    if (d < 5 && strike(caster)) return;
    if (d > 8) {
        cast(caster);
    } else {
        closeAndRules(caster);
    }
    // Follows both branches above; only a successful strike skips it. From 10 cells the knight
    // casts and then asks for 12.
    away(caster, d + 2, PATH_FROM_CASTER);
}

void AI_Rogue_Knight::normalRules() {
    if (heldOrBusy()) return;
    Scores s;
    heroesIn(s, 30);
    if (s.count == 1) {
        Hero* h = s.heroes[0];
        if (guardEntity(h) || isDeadHero(h)) return;
        close(h, PATH_APPROACH, 1);
        strike(h);
        return;
    }
    if (s.count >= 2) {
        if (score(s, [this](Hero* x, int d) {
                const int c = characterClass(x);
                int t = (isTarget(x) ? 5 : 0) + 12 - d;
                if (c == CLASS_KNIGHT)
                    t += classTerm(x, 12, 3);
                else if (c == CLASS_PALADIN || c == CLASS_REAVER || c == CLASS_ELF)
                    t += classTerm(x, 6, 1);
                return t;
            }))
            return;
        // A false result ends the turn. A true one falls through to the treasure step, which is
        // also where a turn with no heroes ends up.
        if (!choose(s, [this](Hero* x) { return strike(x) ? CHOICE_STOP : CHOICE_DROP; })) return;
    }
    tidy(18);
}
