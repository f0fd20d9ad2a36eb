/*
 * Balances scavenging, retreat and help for the leader. Hero events go through one shared
 * decision, which puts treasure first, then the current melee, then the leader's fight, and last
 * an attack or retreat from heroes within 4 cells. Each walk carries a reason code, and the
 * handler for finished walks uses it to choose the next step. The retreat counter links successive
 * walks.
 */
#include "server/ai/AI_Ghoul.h"

#include "server/ai/AI_Group.h"
#include "server/heroes/Hero.h"
#include "server/world/Monster.h"

namespace {
constexpr int MAX_HEROES = 10;
constexpr int TURNING_RETREATS = 3;
// Must stay equal to the case 9 label in onMoveFinished, which carries the retreat on.
constexpr int PATH_RETREAT = 9;
constexpr int PATH_FROM_CASTER = 21;
}  // namespace

int AI_Ghoul::willFight(Entity* entity) {
    (void)entity;
    // Since the answer is fixed, the calls that drop the result change nothing.
    return 1;
}

int AI_Ghoul::fetchStrayIfFree() {
    if (!body_ || body_->isCarryingTreasure()) return 0;
    Treasure* item = findStrayTreasure(10);
    if (!item) return 0;
    // The result is turned round: 1 from fetchTreasure becomes 0 here, so callers carry on as if
    // there were nothing to fetch.
    return fetchTreasure(item) == 1 ? 0 : 1;
}

int AI_Ghoul::assistLeader(int follow) {
    Monster* leader = group_ ? group_->getLeader() : nullptr;
    if (!leader || leader == body_) return 0;
    if (leader->isMeleeAttacking()) {
        if (Entity* target = leader->getMeleeTarget()) {
            willFight(target);
            // If the attack cannot be made, control falls through to following the leader.
            if (attackOrApproach(target, PATH_ADJACENT_HERO)) return 1;
        }
    }
    if (follow) followLeader(5);
    return 0;
}

void AI_Ghoul::onMeleeAttacked(Entity* attacker) {
    noteMeleeAttacker(attacker);
    if (spellGuard(attacker) || syncMeleeState() == 1) return;
    willFight(attacker);
    engage(attacker, PATH_ADJACENT_HERO);
}

void AI_Ghoul::onSpellCastAt(Entity* caster) {
    noteSpellCaster(caster);
    if (spellGuard(caster)) return;
    // Measured before any movement is ordered, so the range test and the retreat below both use
    // the distance at the time of the spell.
    const int d = caster->distanceTo(body_);
    keepDistance(caster, PATH_ADJACENT_HERO, 1);
    if (d <= 30 && attackOrApproach(caster, PATH_ADJACENT_HERO)) return;
    if (!body_->getSpellBlock() && castIfInRange(caster)) return;
    if (body_->hasLineOfSight(caster)) {
        keepDistance(caster, PATH_ADJACENT_HERO, 1);
    } else {
        Entity* from[1] = {caster};
        // From 12 cells away this asks for 16; onMoveFinished then looks up the caster through the
        // group.
        moveAwayFrom(1, from, d + 4, PATH_FROM_CASTER);
    }
}

void AI_Ghoul::onMeleeTargetLost(Entity* target) {
    noteLostTarget(target);
    if (spellGuard(target)) return;
    // The loss may concern an earlier target, so it attacks again only if this one is still
    // current.
    if (isMeleeTarget(target)) engage(target, PATH_ADJACENT_HERO);
}

void AI_Ghoul::onHelpCall(Entity* enemy, Monster* caller) {
    (void)caller;
    if (spellGuard(enemy)) return;
    willFight(enemy);
    if (syncMeleeState() == 1) return;
    if (!engage(enemy, PATH_ADJACENT_HERO) && !body_->getSpellBlock()) engageRanged(enemy, 5);
}

void AI_Ghoul::onEntityDied(Entity* entity) {
    // Read before forgetEntity, which may change the state. Comparing the two shows whether this
    // very death ended the melee; a ghoul that was not fighting does not run to its leader.
    const int before = state_;
    forgetEntity(entity);
    if (fetchStrayIfFree() == 0 && before == BRAIN_MELEE && state_ == BRAIN_IDLE) assistLeader(1);
}

void AI_Ghoul::onEntityGone(Entity* entity) {
    const int before = state_;
    forgetEntity(entity);
    if (before == BRAIN_MELEE && state_ == BRAIN_IDLE) assistLeader(1);
}

void AI_Ghoul::onTreasureEvent(int* count) {
    (void)count;
    fetchStrayIfFree();
}

void AI_Ghoul::onSpawned() {
    fetchStrayTreasure(10);
}

void AI_Ghoul::onMeleeDamage(Entity* attacker, int amount) {
    (void)amount;
    if (!spellGuard(attacker)) willFight(attacker);
}

void AI_Ghoul::onMissileDamage(Entity* attacker, int amount) {
    (void)amount;
    noteMissileAttacker(attacker);
    if (!attacker || !body_) return;
    const int own = body_->getBodyPoints(), most = body_->getMaxBodyPoints();
    // With 19 of 40 points and a stronger attacker it flees 20 cells; at exactly 20 of 40 it does
    // not. Without the cast to double, any wound would count as below half.
    if (attacker->getBodyPoints() > own && most > 0 && static_cast<double>(own) / most < 0.5) {
        fetchNearestTreasure(20);
        Entity* from[1] = {attacker};
        moveAwayFrom(1, from, 20, PATH_IDLE);
        return;
    }
    keepDistance(attacker, PATH_ADJACENT_HERO, 1);
}

void AI_Ghoul::onMagicDamage(Entity* caster, int amount) {
    (void)amount;
    if (spellGuard(caster)) return;
    const int d = caster->distanceTo(body_);
    // The spell is the fallback when the caster is beyond 30 cells or the attack fails. The
    // spacing order below follows in both cases.
    if (!(d <= 30 && attackOrApproach(caster, PATH_ADJACENT_HERO)) && !body_->getSpellBlock())
        castIfInRange(caster);
    keepDistance(caster, PATH_ADJACENT_HERO, 1);
}

void AI_Ghoul::normalRules(Hero* hero) {
    // A ghoul already walking is left alone, so each hero step does not redirect it. Starting to
    // fetch a treasure also ends the decision.
    if (!hero || spellGuard(hero) || state_ == BRAIN_WALKING || fetchStrayIfFree() == 1) return;
    if (isMeleeTarget(hero)) {
        // Against its current target it acts only when they are no longer adjacent.
        if (!body_->isAdjacentTo(hero)) engage(hero, PATH_ADJACENT_HERO);
        return;
    }
    if (syncMeleeState() == 0 && assistLeader(1) == 1) return;
    Hero* near[MAX_HEROES];
    const int n = body_->heroesInRange(near, 4, MAX_HEROES);
    if (n == 0) return;
    Entity* list[MAX_HEROES];
    // An array of Hero pointers cannot be passed as an array of Entity pointers, so each one is
    // converted.
    for (int i = 0; i < n; i++) list[i] = near[i];
    Entity* weakest = pickWeakestInMelee(n, list);
    if (isLeader()) {
        if (weakest && willFight(weakest)) {
            engage(weakest, PATH_ADJACENT_HERO);
            if (group_) group_->callForHelp(weakest, body_);
        }
        return;
    }
    // A ghoul that is not the leader backs away from all the heroes found, not just the one that
    // caused the event.
    moveAwayFrom(n, list, 5, PATH_RETREAT);
}

bool AI_Ghoul::retreatStep(int code) {
    // With the counter at 0, 1 or 2 it backs off and adds one; at 3 it turns on an adjacent hero
    // or, with nobody beside it, goes to its leader. Finding no hero returns false and leaves the
    // counter alone.
    if (retreatCount < TURNING_RETREATS) {
        Hero* heroes[MAX_HEROES];
        const int n = body_->heroesInRange(heroes, 30, MAX_HEROES);
        if (n == 0) return false;
        Entity* list[MAX_HEROES];
        for (int i = 0; i < n; i++) list[i] = heroes[i];
        moveAwayFrom(n, list, 5, code);
        retreatCount++;
        return true;
    }
    Hero* beside[4];
    if (body_->adjacentEntities(beside) > 0) {
        if (!attackOrApproach(beside[0], code == PATH_ADJACENT_HERO ? PATH_ADJACENT_HERO : PATH_IDLE) &&
            !body_->getSpellBlock())
            castIfInRange(beside[0]);
    } else {
        assistLeader(1);
    }
    return true;
}

void AI_Ghoul::onMoveFinished() {
    // The walk is cleared before the hold test, so a held ghoul also ends up idle and without a
    // target.
    state_ = BRAIN_IDLE;
    targetId_ = 0;
    if (!body_ || body_->getHoldFlag()) return;
    // The count carries over only from walks that end with reason 0; another reason starts it
    // again.
    if (pathReason_ != 0) retreatCount = 0;
    switch (pathReason_) {
        case 0:
        case 8:
        case 9:
        case 16:
            if (fetchStrayIfFree() == 1) return;
            if (!retreatStep(pathReason_)) assistLeader(1);
            return;
        case 1: {
            if (body_->isCarryingTreasure()) {
                Monster* leader = group_ ? group_->getLeader() : nullptr;
                // While carrying treasure it joins a fight the leader is already in; otherwise it
                // keeps backing away with its load.
                Entity* target = leader && leader->isMeleeAttacking() ? leader->getMeleeTarget() : nullptr;
                if (target) {
                    if (spellGuard(target)) return;
                    if (willFight(target) && attackOrApproach(target, PATH_ADJACENT_HERO)) {
                        keepDistance(target, PATH_ADJACENT_HERO, 1);
                        return;
                    }
                }
                retreatStep(PATH_ADJACENT_HERO);
                return;
            }
            if (fetchStrayIfFree() == 1) return;
            // The target is looked up again by id because it may have gone or died during the
            // walk.
            Entity* target = lookUp(pathTargetId_);
            if (!(target && !target->isDead() && attackOrApproach(target, PATH_ADJACENT_HERO)))
                assistLeader(1);
            return;
        }
        case PATH_TREASURE:
            if (body_->isCarryingTreasure()) return;
            // It arrived without a load, so it searches again and goes to the leader if nothing is
            // found or the item is already in hand.
            if (fetchStrayTreasure(10) == 0 || body_->isCarryingTreasure()) assistLeader(1);
            return;
        case PATH_FROM_CASTER: {
            Entity* e = group_ ? group_->lastSpellCaster() : nullptr;
            if (!e || spellGuardEntity(e)) return;
            const int d = e->distanceTo(body_);
            if (d <= 30 && attackOrApproach(e, PATH_ADJACENT_HERO)) return;
            if (!body_->getSpellBlock() && castIfInRange(e)) return;
            if (body_->hasLineOfSight(e)) {
                Entity* from[1] = {e};
                // Reusing the reason repeats this step after each walk while the caster is visible
                // and cannot be attacked.
                moveAwayFrom(1, from, d + 4, PATH_FROM_CASTER);
            }
            return;
        }
        default:
            return;
    }
}
