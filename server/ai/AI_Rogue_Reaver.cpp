/*
 * Picks a strike or a spell by distance, with a long strike limit against shooters and a shorter
 * one against casters. Those limits go to shared helpers from the damage and finished walk
 * handlers, and the walk's reason tells the latter which opponent to turn on. normalRules looks
 * for treasure first, then closes with a lone hero or ranks several, preferring by class before
 * choosing one to attack.
 */
#include "server/ai/AI_Rogue_Reaver.h"

#include "server/ai/AI_Group.h"
#include "server/heroes/Hero.h"
#include "server/world/Monster.h"

namespace {

constexpr int STRIKE_DISTANCE = 10;  // nearer: a strike; farther: a spell
constexpr int MAGIC_STRIKE = 5;      // the same against a caster
constexpr int RETREAT_SLACK = 4;     // cells beyond the attacker's distance
constexpr int MAGIC_TAIL_SLACK = 2;
constexpr int SEARCH = 30;
constexpr int TREASURE_RANGE = 18;
constexpr int ALLIES[] = {143, 147, 149, 150};  // the elf, knight, paladin and reaver rogues

}  // namespace

void AI_Rogue_Reaver::onMeleeAttacked(Entity* attacker) {
    standardMelee(attacker);
}

void AI_Rogue_Reaver::onTargeted(Entity* attacker) {
    noteMissileAttacker(attacker);
    if (guard(attacker)) return;
    const int d = distance(attacker);
    // At exactly 10 cells it still strikes; from 11 it casts. A failure of the one chosen leads to
    // sight or closing, not to the other.
    if (d <= STRIKE_DISTANCE ? strike(attacker) : cast(attacker)) return;
    sightOrClose(attacker, d, PATH_FROM_SHOOTER, PATH_APPROACH, 1);
}

void AI_Rogue_Reaver::onSpellCastAt(Entity* caster) {
    noteMissileAttacker(caster);
    closeAndRules(caster);
}

void AI_Rogue_Reaver::onHelpCall(Entity* enemy, Monster* caller) {
    rogueHelp(enemy, caller, CLASS_REAVER, ALLIES, HELP_FIGHT);
}

void AI_Rogue_Reaver::onMoveFinished() {
    if (walkEnded()) return;
    if (pathReason_ != PATH_FROM_SHOOTER && pathReason_ != PATH_FROM_CASTER) {
        rules();
        return;
    }
    const bool shooter = pathReason_ == PATH_FROM_SHOOTER;
    // The reason sets the limit: an opponent 8 cells away counts as near if it is a shooter and as
    // far if it is a caster.
    if (Entity* a = turnOn(shooter))
        strikeNearCastFar(a, shooter ? STRIKE_DISTANCE : MAGIC_STRIKE, false, pathReason_, true);
}

void AI_Rogue_Reaver::onMissileDamage(Entity* attacker, int amount) {
    (void)amount;
    if (!guard(attacker)) strikeNearCastFar(attacker, STRIKE_DISTANCE, false, PATH_FROM_SHOOTER, false);
}

void AI_Rogue_Reaver::onMagicDamage(Entity* caster, int amount) {
    (void)amount;
    strikeOrCastAtCaster(caster, MAGIC_STRIKE, false);
}

void AI_Rogue_Reaver::normalRules() {
    // tidy stands before the hero search, so a true result from it ends the turn with no hero
    // considered.
    if (held() || tidy(TREASURE_RANGE) || busy()) return;
    Scores s;
    heroesIn(s, SEARCH);
    if (s.count == 1) {
        Hero* h = s.heroes[0];
        if (guardEntity(h) || isDeadHero(h)) return;
        if (!flight(h, PATH_IDLE)) close(h, PATH_APPROACH, 1);
        if (!strike(h)) cast(h);
        // Closing and striking are repeated after the first attack, so a hero out of reach at
        // first gets another attempt in the same turn. The cast does not prevent this.
        close(h, PATH_APPROACH, 1);
        strike(h);
        return;
    }
    if (s.count < 2) return;
    const bool stopped = score(s, [this](Hero* x, int d) {
        // The current target at 9 cells starts with 5 + 12 - 9 = 8, and another hero at 4 cells
        // with 8 as well, so the class term can settle it.
        int terms = (isTarget(x) ? 5 : 0) + 12 - d;
        const int c = characterClass(x);
        if (c == CLASS_KNIGHT || c == CLASS_PALADIN || c == CLASS_ELF)
            terms += classTerm(x, 6, 1);
        else if (c == CLASS_REAVER)
            terms += classTerm(x, 12, 3);
        return terms;
    });
    // A true result means the turn is over, and choose must not run on these scores.
    if (stopped) return;
    choose(s, [this](Hero* x) {
        if (strike(x)) return CHOICE_STOP;
        // Tested after the strike, so a blocked reaver may still strike but drops the hero instead
        // of casting.
        if (blocked()) return CHOICE_DROP;
        cast(x);
        return CHOICE_STOP;
    });
}
