/*
 * Chooses between strike and spell by distance, with the damage and finished walk handlers passing
 * their limits to shared helpers. A walk started against a shooter or caster returns to that
 * opponent through its reason; other walks end in the rules. normalRules attacks a lone hero both
 * before and after closing in, scores two or more, and looks for treasure last.
 */
#include "server/ai/AI_Rogue_Paladin.h"

#include "server/world/Monster.h"

namespace {
constexpr int ALLIES[] = {143, 147, 149, 150};
}

void AI_Rogue_Paladin::onMeleeAttacked(Entity* attacker) {
    standardMelee(attacker);
}

void AI_Rogue_Paladin::onTargeted(Entity* attacker) {
    noteMissileAttacker(attacker);
    if (guard(attacker)) return;
    const int d = distance(attacker);
    // One attempt only: a strike up to 6 cells, a cast from 7. If it fails, the other is not tried
    // here.
    if (d <= 6 ? strike(attacker) : cast(attacker)) return;
    // Without sight the paladin closes in and skips the cast. With sight it also closes, then
    // casts, and a block in between ends the handler before the rules.
    if (!sight(attacker)) {
        close(attacker, PATH_APPROACH, 1);
        rules();
        return;
    }
    close(attacker, PATH_APPROACH, 1);
    if (blocked()) return;
    cast(attacker);
    rules();
}

void AI_Rogue_Paladin::onSpellCastAt(Entity* caster) {
    noteMissileAttacker(caster);
    closeAndRules(caster);
}

void AI_Rogue_Paladin::onHelpCall(Entity* enemy, Monster* caller) {
    rogueHelp(enemy, caller, CLASS_PALADIN, ALLIES, HELP_FIGHT);
}

void AI_Rogue_Paladin::onMoveFinished() {
    if (walkEnded()) return;
    if (pathReason_ != PATH_FROM_SHOOTER && pathReason_ != PATH_FROM_CASTER) {
        rules();
        return;
    }
    const bool shooter = pathReason_ == PATH_FROM_SHOOTER;
    // A caster may be 8 cells away for the near case, a shooter 6. Handing on pathReason_ keeps a
    // further retreat tied to the same opponent.
    if (Entity* a = turnOn(shooter)) strikeNearCastFar(a, shooter ? 6 : 8, true, pathReason_, true);
}

void AI_Rogue_Paladin::onMissileDamage(Entity* attacker, int amount) {
    (void)amount;
    if (!guard(attacker)) strikeNearCastFar(attacker, 6, true, PATH_FROM_SHOOTER, false);
}

void AI_Rogue_Paladin::onMagicDamage(Entity* caster, int amount) {
    (void)amount;
    strikeOrCastAtCaster(caster, 8, true);
}

void AI_Rogue_Paladin::normalRules() {
    if (heldOrBusy()) return;
    Scores s;
    heroesIn(s, 30);
    if (s.count == 1) {
        Hero* h = s.heroes[0];
        if (guardEntity(h) || isDeadHero(h)) return;
        if (!strike(h)) cast(h);
        close(h, PATH_APPROACH, 1);
        // A second attempt, because closing in may have brought the hero within reach after the
        // first strike failed.
        strike(h);
        return;
    }
    if (s.count >= 2) {
        if (score(s, [this](Hero* x, int d) {
                const int c = characterClass(x);
                int t = (isTarget(x) ? 5 : 0) + 12 - d;
                if (c == CLASS_PALADIN)
                    t += classTerm(x, 12, 3);
                else if (c == CLASS_KNIGHT || c == CLASS_REAVER || c == CLASS_ELF)
                    t += classTerm(x, 6, 1);
                return t;
            }))
            return;
        if (!choose(s, [this](Hero* x) {
                if (strike(x)) return CHOICE_STOP;
                if (blocked()) return CHOICE_DROP;
                // A failed cast is answered with CHOICE_CLOSING rather than a drop, which keeps it
                // distinct from the blocked case above.
                return cast(x) ? CHOICE_STOP : CHOICE_CLOSING;
            }))
            return;
    }
    // Reached when no hero was found, or when choose returned true for several.
    tidy(18);
}
