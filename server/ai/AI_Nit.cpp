/*
 * Keeps a monster fighting around its home and walks it back when it strays. Blows, help calls and
 * hero movements start an attack or a walk; the walk's reason then picks the follow-up in
 * onMoveFinished, where reason 0 leads to the guarding pass normalRules. Both that pass and the
 * reaction to a moving hero measure the hero's distance from home, not from the monster.
 */
#include "server/ai/AI_Nit.h"

#include "qel/foundation/Random.h"
#include "server/ai/AI_Group.h"
#include "server/heroes/Hero.h"
#include "server/world/Monster.h"
#include "server/world/Region.h"

namespace {
constexpr int MAX_HEROES = 10;
constexpr int GUARDED_CELLS = 4;
constexpr int ATTACKED_NEAR_HOME = 10;
constexpr int KNOWN_NEAR_HOME = 12;
}  // namespace

// A walk started by the ranged attempt carries code 5, for which onMoveFinished starts nothing, so
// the brain is then idle until another event.
int AI_Nit::fight(Entity* e) {
    if (engage(e, PATH_ADJACENT_HERO)) return 1;
    return !body_->getSpellBlock() && engageRanged(e, 5) ? 1 : 0;
}

// The memo keeps the greater distance while the hero comes nearer: with 9 stored, 7 answers 1 and
// leaves 9, whereas 9 or 12 is stored and answers 0.
int AI_Nit::isClosingIn(Hero* hero, int d) {
    if (!body_ || !hero) return 0;
    if (body_->getApproachMemoEntity() == hero && body_->getApproachMemoDistance() > d) return 1;
    body_->setApproachMemo(hero, d);
    return 0;
}

void AI_Nit::onMeleeAttacked(Entity* attacker) {
    noteMeleeAttacker(attacker);
    if (spellGuard(attacker) || syncMeleeState() == 1) return;
    fight(attacker);
    if (group_) group_->callForHelp(attacker, body_);
}

void AI_Nit::onHelpCall(Entity* enemy, Monster* caller) {
    (void)caller;
    if (spellGuard(enemy) || syncMeleeState() == 1 || isFetchingTreasure()) return;
    Hero* heroes[MAX_HEROES];
    const int n = body_->heroesInRange(heroes, 30, MAX_HEROES);
    if (attackOrApproach(enemy, PATH_ADJACENT_HERO)) {
        if (n == 0 || isClosingIn(heroes[0], heroes[0]->distanceTo(body_)) == 0) return;
    }
    if (!body_->getSpellBlock()) castIfInRange(enemy);
}

void AI_Nit::onEntityDied(Entity* entity) {
    // forgetEntity ends an attack on the entity, so the state is saved before it; only a drop from
    // melee to idle starts the search for a new enemy.
    const int before = state_;
    forgetEntity(entity);
    if (before == BRAIN_MELEE && state_ == BRAIN_IDLE) attackNearby(0, PATH_ADJACENT_HERO, true);
}

void AI_Nit::onEntityGone(Entity* entity) {
    onEntityDied(entity);
}

void AI_Nit::onSpawned() {
    fetchNearestTreasure(group_ && group_->memberCount() > 1 ? 7 : 20);
}

void AI_Nit::onHeroNearby(Hero* hero) {
    if (!hero || spellGuard(hero)) return;
    keepDistance(hero, PATH_ADJACENT_HERO, 1);
    if (isMeleeTarget(hero)) {
        if (!body_->isAdjacentTo(hero)) engage(hero, PATH_SEEN_HERO);
        return;
    }
    const Location& at = hero->getLocation();
    const int h = Region::distance(home_.getX(), home_.getY(), at.getX(), at.getY());
    if (h <= ATTACKED_NEAR_HOME) {
        if (attackOrApproach(hero, PATH_ADJACENT_HERO)) return;
        if (!body_->getSpellBlock() && engageRanged(hero, 5)) return;
    }
    // Heroes at 11 or 12 cells, and nearer ones against whom nothing started above, are fought
    // only when the group knows them.
    if (h > KNOWN_NEAR_HOME) return;
    if (group_ && group_->isKnownEnemy(hero)) fight(hero);
}

void AI_Nit::normalRules() {
    const int dh = distanceFromHome();
    if (!body_ || body_->getHoldFlag()) return;
    if (body_->isCarryingTreasure()) {
        if (dh > ATTACKED_NEAR_HOME) {
            if (returnHome(4) && body_->isMoving()) return;
        } else {
            body_->dropCarriedTreasure();
        }
    }
    if (isFetchingTreasure()) return;
    Hero* near[MAX_HEROES];
    const int n = body_->heroesNear(near, home_.getX(), home_.getY(), GUARDED_CELLS, MAX_HEROES);
    // A hero within 4 cells of home keeps even a strayed nit from simply walking back: it goes on
    // to fight him.
    if (dh > KNOWN_NEAR_HOME && n == 0) {
        returnHome(6);
        return;
    }
    if (n > 0) {
        Hero* it = near[QEL_Random::range(0, n - 1)];
        if (spellGuardEntity(it)) return;
        if (fight(it)) return;
    }
    Hero* known[MAX_HEROES];
    const int k = body_->heroesNear(known, home_.getX(), home_.getY(), KNOWN_NEAR_HOME, MAX_HEROES);
    // The first known hero ends the pass even if fight starts nothing, and so does a spell guard
    // that answers for an unknown hero.
    for (int i = 0; i < k; i++) {
        if (spellGuardEntity(known[i])) return;
        if (group_ && group_->isKnownEnemy(known[i])) {
            fight(known[i]);
            return;
        }
    }
}

void AI_Nit::onMoveFinished() {
    // A held body returns before the reset, so state and target stay as they were.
    if (!body_ || body_->getHoldFlag()) return;
    state_ = BRAIN_IDLE;
    targetId_ = 0;
    Entity* target = lookUp(pathTargetId_);
    switch (pathReason_) {
        case PATH_IDLE:
            normalRules();
            return;
        case PATH_ADJACENT_HERO:
            if (target && attackOrApproach(target, PATH_ADJACENT_HERO)) return;
            returnHome(target ? 4 : 6);
            return;
        case 8:
        case 9:
        case 16:
            if (!target) {
                returnHome(6);
                return;
            }
            if (!attackOrApproach(target, PATH_ADJACENT_HERO)) attackNearby(1, pathReason_, true);
            return;
        case PATH_TREASURE:
            fetchNearestTreasure(2);
            returnHome(4);
            return;
        default:
            return;
    }
}
