/*
 * Picks between blows and spells by distance: a caster within 2 cells may be struck, and one
 * farther off gets a spell. If neither works, the reaction depends on the event and on the line of
 * sight, and may be an approach or a longer retreat. The full decision strikes first, and with
 * several heroes it ranks them by score.
 */
#include "server/ai/AI_Elemental.h"

#include "server/ai/AI_Group.h"
#include "server/world/Monster.h"

void AI_Elemental::onMeleeAttacked(Entity* attacker) {
    standardMelee(attacker);
}

void AI_Elemental::onTargeted(Entity* attacker) {
    noteMissileAttacker(attacker);
    closeAndRules(attacker);
}

void AI_Elemental::onSpellCastAt(Entity* caster) {
    noteSpellCaster(caster);
    if (guard(caster)) return;
    const int d = distance(caster);
    if (d <= 2 && strikeOrCast(caster)) return;
    if (cast(caster)) return;
    if (!sight(caster)) {
        // Out of sight of the caster it backs off, asking for 14 cells when it stands at 10, and
        // then decides afresh.
        away(caster, d + 4, PATH_FROM_CASTER);
        rules();
        return;
    }
    closeAndRules(caster);
}

void AI_Elemental::onHelpCall(Entity* enemy, Monster* caller) {
    if (guard(enemy) || busy()) return;
    // Kind 123 is answered without further tests. Another caller needs a higher tier value than
    // this monster and an enemy that passes the distance test.
    if (!isKind(caller, {123}) && (tierOf(caller) <= tierOf(body_) || tooFarForTier(enemy, caller, 0, true)))
        return;
    fight(enemy);
}

void AI_Elemental::onMoveFinished() {
    if (walkEnded()) return;
    if (pathReason_ != PATH_FROM_CASTER) {
        rules();
        return;
    }
    Entity* a = turnOn(true);
    if (!a) return;
    const int d = distance(a);
    // It stays where it is when an attack succeeds or the caster is out of sight; the retreat is
    // for a visible caster it could not attack.
    if ((d <= 2 && strike(a)) || cast(a) || !sight(a)) return;
    away(a, d + 4, PATH_FROM_CASTER);
}

void AI_Elemental::onMagicDamage(Entity* caster, int amount) {
    (void)amount;
    if (guard(caster)) return;
    if ((distance(caster) <= 2 && strike(caster)) || cast(caster)) return;
    close(caster, PATH_APPROACH, 1);
}

void AI_Elemental::normalRules() {
    if (heldOrBusy()) return;
    Scores s;
    heroesIn(s, 30);
    if (s.count == 1) {
        Hero* h = s.heroes[0];
        if (guardEntity(h) || isDeadHero(h)) return;
        flight(h, PATH_IDLE);
        if (strike(h)) return;
        close(h, PATH_APPROACH, 1);
        cast(h);
        return;
    }
    if (s.count < 2) return;
    if (score(s, [this](Hero* x, int d) {
            const int c = characterClass(x);
            int t = (isTarget(x) ? 5 : 0) + (group_ && group_->isMissileAttacker(x) ? 5 : 0);
            if (c == CLASS_ELF || c == CLASS_MREM) t += 6;
            // An elf 8 cells off with no neighbours scores 6 + 4 + 7 = 17, ahead of a current
            // target 2 cells off with one neighbour, at 5 + 10 = 15.
            return t + 12 - d + (neighbours(x) == 0 ? 7 : 0);
        }))
        return;
    choose(s, [this](Hero* x) {
        if (strike(x)) return CHOICE_STOP;
        if (blocked()) return CHOICE_DROP;
        cast(x);
        return CHOICE_STOP;
    });
}
