/*
 * Controls a fighter that closes in on heroes, supports its leader and gathers treasure between
 * fights. Most events first order an approach to the enemy and then try an attack; some go on to
 * the full decision. That decision scores the heroes within 30 cells and falls back on treasure
 * when no attack succeeds. Finished walks are continued according to the reason they were started
 * with.
 */
#include "server/ai/AI_Goblin.h"

#include "server/ai/AI_Group.h"
#include "server/heroes/Hero.h"
#include "server/world/Monster.h"

namespace {
constexpr int MAX_HEROES = 10;
constexpr int PATH_FROM_CASTER = 21;
}  // namespace

int AI_Goblin::fetchNearbyIfFree() {
    if (!body_ || body_->isCarryingTreasure()) return 0;
    Treasure* item = body_->findNearestTreasure(10);
    if (!item) return 0;
    // A result of 1 means a fetch is under way and the caller should stop; 0 covers both nothing
    // found and fetchTreasure giving 1.
    return fetchTreasure(item) == 1 ? 0 : 1;
}

// Returns 0 when the guard forbids a reaction, so callers can tell that from an approach that was
// ordered.
int AI_Goblin::closeIn(Entity* entity) {
    if (spellGuard(entity)) return 0;
    keepDistance(entity, PATH_ADJACENT_HERO, 1);
    return 1;
}

int AI_Goblin::assistLeader(int follow) {
    Monster* leader = group_ ? group_->getLeader() : nullptr;
    if (!leader || leader == body_) return 0;
    if (leader->isMeleeAttacking()) {
        if (Entity* target = leader->getMeleeTarget()) {
            // A forbidden target also cancels following the leader, as this returns before the
            // last step.
            if (closeIn(target) == 0) return 0;
            keepDistance(target, PATH_ADJACENT_HERO, 1);
            if (attackOrApproach(target, PATH_ADJACENT_HERO)) return 1;
            if (!body_->getSpellBlock() && castIfInRange(target)) return 1;
        }
    }
    if (follow) followLeader(5);
    return 0;
}

void AI_Goblin::onMeleeAttacked(Entity* attacker) {
    noteMeleeAttacker(attacker);
    if (spellGuard(attacker) || syncMeleeState() == 1) return;
    closeIn(attacker);
    // The ranged attack is tried only if the melee engagement fails and no spell block is set.
    if (!engage(attacker, PATH_ADJACENT_HERO) && !body_->getSpellBlock()) engageRanged(attacker, 5);
}

void AI_Goblin::onSpellCastAt(Entity* caster) {
    noteMissileAttacker(caster);
    keepDistance(caster, PATH_ADJACENT_HERO, 1);
    attackOrApproach(caster, PATH_ADJACENT_HERO);
}

void AI_Goblin::onMeleeTargetLost(Entity* target) {
    noteLostTarget(target);
    if (isMeleeTarget(target)) engage(target, PATH_ADJACENT_HERO);
}

void AI_Goblin::onHelpCall(Entity* enemy, Monster* caller) {
    (void)caller;
    if (spellGuard(enemy) || closeIn(enemy) == 0) return;
    keepDistance(enemy, PATH_ADJACENT_HERO, 1);
    if (syncMeleeState() == 1) return;
    if (!engage(enemy, PATH_ADJACENT_HERO) && !body_->getSpellBlock()) engageRanged(enemy, 5);
}

void AI_Goblin::onEntityDied(Entity* entity) {
    // The old state has to be saved first, as forgetting the entity can end the melee. Only a
    // change from melee to idle sends the goblin to its leader, and a treasure fetch that has
    // started comes before that.
    const int before = state_;
    forgetEntity(entity);
    if (fetchNearbyIfFree() == 0 && before == BRAIN_MELEE && state_ == BRAIN_IDLE) assistLeader(1);
}

void AI_Goblin::onEntityGone(Entity* entity) {
    const int before = state_;
    forgetEntity(entity);
    if (before == BRAIN_MELEE && state_ == BRAIN_IDLE) assistLeader(1);
}

void AI_Goblin::onMeleeDamage(Entity* attacker, int amount) {
    (void)amount;
    // A held goblin does not react, nor does one hit by the entity it is set to ignore.
    if (!body_ || !attacker || body_->getHoldFlag() || attacker->getSpriteId() == body_->getIgnoredEntity())
        return;
    if (body_->getFleeSteps() > 0) {
        // Walks away and keeps its flee steps: the next full guard clears them.
        Entity* const from[1] = {attacker};
        moveAwayFrom(1, from, body_->getFleeSteps(), PATH_IDLE);
        return;
    }
    closeIn(attacker);
    normalRules();
}

void AI_Goblin::onMissileDamage(Entity* attacker, int amount) {
    (void)amount;
    keepDistance(attacker, PATH_ADJACENT_HERO, 1);
    attackOrApproach(attacker, PATH_ADJACENT_HERO);
    normalRules();
}

void AI_Goblin::onMagicDamage(Entity* caster, int amount) {
    (void)amount;
    if (spellGuard(caster)) return;
    const int d = caster->distanceTo(body_);
    if (syncMeleeState() == 0) {
        // Outside melee the distance picks the answer: below 5 cells an attack that ends the
        // reaction, up to 8 an approach, and beyond that a spell if none is blocked. A failed
        // attack at close range also leads to the approach.
        if (d < 5 && attackOrApproach(caster, PATH_ADJACENT_HERO)) return;
        if (d <= 8)
            keepDistance(caster, PATH_ADJACENT_HERO, 1);
        else if (!body_->getSpellBlock())
            castIfInRange(caster);
    }
    Entity* const from[1] = {caster};
    // Hit from 6 cells off, it asks for 8. The code has no case of its own in onMoveFinished, so
    // that walk ends with the goblin idle.
    moveAwayFrom(1, from, d + 2, PATH_FROM_CASTER);
    normalRules();
}

void AI_Goblin::onHeroNearby(Hero* hero) {
    if (!hero || spellGuard(hero)) return;
    // While walking it adjusts its spacing and puts off treasure, leader and target choice.
    if (state_ == BRAIN_WALKING) {
        keepDistance(hero, PATH_ADJACENT_HERO, 1);
        return;
    }
    if (fetchNearbyIfFree() == 1) return;
    if (isMeleeTarget(hero)) {
        if (!body_->isAdjacentTo(hero)) {
            keepDistance(hero, PATH_ADJACENT_HERO, 1);
            engage(hero, PATH_ADJACENT_HERO);
        }
        return;
    }
    if (syncMeleeState() == 0 && assistLeader(1) == 1) return;
    Hero* near[MAX_HEROES];
    // The count alone matters here: somebody within 4 cells means spacing from the hero of this
    // event, while an empty circle leads to the wider search.
    if (body_->heroesInRange(near, 4, MAX_HEROES) > 0)
        keepDistance(hero, PATH_ADJACENT_HERO, 1);
    else
        normalRules();
}

void AI_Goblin::normalRules() {
    if (!body_ || body_->getHoldFlag() || syncMeleeState() == 1) return;
    Hero* heroes[MAX_HEROES];
    const int n = body_->heroesInRange(heroes, 30, MAX_HEROES);
    if (n == 1) {
        Hero* h = heroes[0];
        // With a single hero, a guard or a dead hero ends the decision before the treasure step.
        if (spellGuardEntity(h) || h->isDead()) return;
        keepDistance(h, PATH_ADJACENT_HERO, 1);
        attackOrApproach(h, PATH_ADJACENT_HERO);
        return;
    }
    if (n >= 2) {
        int score[MAX_HEROES] = {};
        for (int i = 0; i < n; i++) {
            Hero* x = heroes[i];
            // One guarded hero ends the whole decision, not just that hero's scoring.
            if (spellGuardEntity(x)) return;
            int b = 0, weight = 0;
            switch (x->getCharacterClass()) {
                case CLASS_KNIGHT:
                    b = 12, weight = 3;
                    break;
                case CLASS_PALADIN:
                case CLASS_REAVER:
                case CLASS_ELF:
                    b = 6, weight = 1;
                    break;
                default:
                    break;
            }
            int ids[4];
            const int k = x->adjacentOccupants(ids);
            // A knight 3 cells off with two neighbours scores 9 + 12 + 6 = 27, ahead of an elf who
            // is the current target at 1 cell with one neighbour, at 5 + 11 + 6 + 1 = 23. Three
            // neighbours of a knight add 9, but four add nothing.
            score[i] = (body_->getTargetId() == x->getSpriteId() ? 5 : 0) + 12 - x->distanceTo(body_) + b +
                       (k < 4 ? k * weight : 0);
        }
        // Tries heroes from the highest score down, the earlier one winning a tie. A failed try
        // sets the score to 0, so each round uses up one nonzero score and the loop must end.
        // Scores can be negative: a hero of another class 20 cells off with no bonus has -8 and is
        // not reached once a 0 is the best left.
        for (;;) {
            int best = 0;
            for (int i = 1; i < n; i++)
                if (score[i] > score[best]) best = i;
            if (score[best] == 0) break;
            if (!heroes[best]->isDead() && attackOrApproach(heroes[best], PATH_ADJACENT_HERO)) return;
            score[best] = 0;
        }
    }
    // Reached with no heroes in range or after the scored attacks fail. A load is carried to
    // within 3 cells of home and dropped there before the next search.
    if (!body_->isCarryingTreasure()) {
        fetchStrayTreasure(18);
    } else if (distanceFromHome() > 3) {
        returnHome(3);
    } else {
        body_->dropCarriedTreasure();
        fetchStrayTreasure(18);
    }
}

void AI_Goblin::onMoveFinished() {
    // Unlike a free goblin, a held one keeps its state and target, because this test comes before
    // the reset.
    if (!body_ || body_->getHoldFlag()) return;
    state_ = BRAIN_IDLE;
    targetId_ = 0;
    // The hero may have vanished during the walk, so the id is resolved again and may give null.
    Entity* target = lookUp(pathTargetId_);
    switch (pathReason_) {
        case PATH_ADJACENT_HERO:
            if (!target || spellGuardEntity(target)) return;
            if (!target->isDead()) {
                keepDistance(target, PATH_ADJACENT_HERO, 1);
                if (!attackOrApproach(target, PATH_ADJACENT_HERO)) {
                    assistLeader(1);
                    keepDistance(target, PATH_ADJACENT_HERO, 1);
                }
            }
            // Runs after the attack whether or not it succeeded, and also when the target is dead.
            fetchNearbyIfFree();
            return;
        case 8:
        case 9:
        case 16:
            if (target) keepDistance(target, PATH_ADJACENT_HERO, 1);
            fetchNearbyIfFree();
            return;
        case PATH_TREASURE: {
            if (body_->isCarryingTreasure()) return;
            const int found = fetchNearestTreasure(20);
            // Nothing found within 20 cells, or an item picked up at once, leaves it free to
            // support its leader.
            if (found == 0 || body_->isCarryingTreasure()) assistLeader(1);
            return;
        }
        default:
            return;
    }
}
