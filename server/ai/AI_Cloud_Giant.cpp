/*
 * Decides how the giant answers being hit, shot at, cast at or called for help, and what it does
 * when a walk ends. Melee hits and help calls are answered at once, with a blow first and a ranged
 * attack as the fallback. The full decision looks at heroes within 30 cells and takes separate
 * paths for one hero and for several.
 */
#include "server/ai/AI_Cloud_Giant.h"

#include "platform/log/DiagGate.h"
#include "server/world/Monster.h"

namespace {
constexpr int HEAL_SPELL = 236;
// A line at every such decision: heroes bring them about, so they pass a gate.
DiagGate nearbySpellLines;
}  // namespace

void AI_Cloud_Giant::onMeleeAttacked(Entity* attacker) {
    noteMeleeAttacker(attacker);
    if (guard(attacker) || busy()) return;
    if (!melee(attacker)) {
        if (blocked()) return;
        ranged(attacker);
    }
    help(attacker);
}

void AI_Cloud_Giant::onTargeted(Entity* attacker) {
    noteMissileAttacker(attacker);
    closeAndRules(attacker);
}

void AI_Cloud_Giant::onSpellCastAt(Entity* caster) {
    noteSpellCaster(caster);
    closeAndRules(caster);
}

void AI_Cloud_Giant::onHelpCall(Entity* enemy, Monster* caller) {
    if (guard(enemy) || busy()) return;
    if (!isKind(caller, {129}) && tooFarForTier(enemy, caller, 30, false)) return;
    if (melee(enemy) || blocked()) return;
    ranged(enemy);
}

void AI_Cloud_Giant::onMoveFinished() {
    state_ = BRAIN_IDLE;
    targetId_ = 0;
    rules();
}

void AI_Cloud_Giant::normalRules() {
    if (heldOrBusy()) return;
    Scores s;
    heroesIn(s, 30);
    if (s.count == 1) {
        Hero* h = s.heroes[0];
        if (guardEntity(h)) return;
        // At 7 cells or more a spell goes first and ends the decision if it succeeds; at 6 or
        // fewer the giant goes on to heal and strike.
        if (distance(h) > 6 && cast(h)) return;
        flight(h, PATH_IDLE);
        if (isDeadHero(h)) return;
        selfHeal(HEAL_SPELL);
        if (strike(h)) return;
        close(h, PATH_APPROACH, 1);
        nearbySpellLines.out("(%d) normalRules - spell attacking nearby\n", body_->getSpriteId());
        cast(h);
        return;
    }
    if (s.count >= 2) {
        // A mentor who is the current target, has 30 body points, stands 5 cells off and has no
        // neighbours scores 5 + 8 + 15 + 12 - 5 + 10 = 45.
        if (score(s, [this](Hero* x, int d) {
                const int c = characterClass(x);
                int t = isTarget(x) ? 5 : 0;
                if (c == CLASS_FIRE_MAGE || c == CLASS_EARTH_MAGE || c == CLASS_AIR_MAGE) t += 6;
                if (c == CLASS_MENTOR) t += 8;
                return t + x->getBodyPoints() / 2 + 12 - d + (neighbours(x) == 0 ? 10 : 0);
            }))
            return;
        // Being blocked stops the choice here just as a blow or spell does; a hero is dropped when
        // all three tests fail.
        if (!choose(s, [this](Hero* x) {
                if (strike(x) || blocked() || cast(x)) return CHOICE_STOP;
                return CHOICE_DROP;
            }))
            return;
    }
    homeBeyond(15, 5);
}
