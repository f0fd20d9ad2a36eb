/*
 * Drives a pack monster that divides enemies and treasure among its members through the running
 * count the group passes along. A kobold that is already occupied lowers the count, which hands
 * its role to the next one told. The leader of a larger pack takes its own branch in most handlers
 * and keeps its distance instead of joining in. Walks end in onMoveFinished, where the reason code
 * given at the start selects the next step, so a new code needs a case there or the kobold simply
 * stays idle.
 */
#include "server/ai/AI_Kobold.h"

#include "qel/foundation/List.h"
#include "server/ai/AI_Group.h"
#include "server/heroes/Hero.h"
#include "server/world/Monster.h"

namespace {
constexpr int SIGHT_CELLS = 12;
constexpr int PACK = 2;  // more members than this make a pack whose leader stays out of melee
}  // namespace

bool AI_Kobold::isPackLeader() const {
    // A group of three has a pack leader; in a group of two the leader fights like the other.
    return group_ && group_->memberCount() > PACK && isLeader();
}

void AI_Kobold::onMeleeAttacked(Entity* attacker) {
    noteMeleeAttacker(attacker);
    if (spellGuard(attacker) || syncMeleeState() == 1) return;
    if (!engage(attacker, 3) && !body_->getSpellBlock()) engageRanged(attacker, 3);
    keepDistance(attacker, PATH_ADJACENT_HERO, 1);
    // Reaches the others through onHelpCall, which ignores callers other than the group's leader,
    // hence the test here.
    if (isLeader() && group_) group_->callForHelp(attacker, body_);
}

void AI_Kobold::onMeleeTargetLost(Entity* target) {
    noteLostTarget(target);
    if (isMeleeTarget(target)) engage(target, PATH_MELEE_TARGET);
}

void AI_Kobold::onGroupMemberAttacked(Entity* attacker, PtrList* nearbyEnemies, int* count) {
    if (spellGuard(attacker)) return;
    // The leader is told last, so it need not hand its role on by lowering the count.
    if (isPackLeader()) {
        keepDistance(attacker, PATH_IDLE, 2);
        return;
    }
    if (state_ == BRAIN_MELEE) {
        if (count) (*count)--;  // its role goes to the next member told
        return;
    }
    const int n = count ? *count : 1;
    bool engaged = false;
    if (n == 1 || !nearbyEnemies || nearbyEnemies->isEmpty()) {
        engaged = engage(attacker, 10) == 1;
    } else if (n == 2) {
        Entity* weakest = pickWeakestInMelee(*nearbyEnemies);
        if (!weakest) return;
        engaged = engage(weakest, 10) == 1;
        if (engaged) {
            // Moved to the tail so that later members, who draw from the head, get the other
            // enemies first. With X, Y, Z and Y the weakest, the list becomes X, Z, Y; the third
            // member takes X and the fourth Z.
            nearbyEnemies->remove(weakest);
            nearbyEnemies->addTail(weakest);
        }
    } else {
        auto* first = static_cast<Entity*>(nearbyEnemies->removeHead());
        if (!first) return;
        engaged = engage(first, 10) == 1;
        // Put back only when engaged, so the enemies go round in turn; one that could not be
        // engaged is not offered to later members.
        if (engaged) nearbyEnemies->addTail(first);
    }
    if (!engaged) attackNearby(0, 10, false);
}

void AI_Kobold::onGroupMemberKilled(Monster* victim) {
    if (spellGuard(victim) || state_ != BRAIN_IDLE) return;
    // The group stores the killer's sprite id before telling anyone. The lookup may find nobody,
    // and then ordinary members attack whatever is near while a pack leader does nothing.
    Entity* killer = group_ ? lookUp(group_->getGroupTarget()) : nullptr;
    if (killer) {
        if (isPackLeader()) {
            keepDistance(killer, PATH_ADJACENT_HERO, 1);
            return;
        }
        if (attackOrApproach(killer, PATH_GROUP_KILLER)) return;
    } else if (isPackLeader()) {
        return;
    }
    attackNearby(0, PATH_GROUP_KILLER, false);
}

void AI_Kobold::onHelpCall(Entity* enemy, Monster* caller) {
    if (spellGuard(enemy) || !group_ || caller != group_->getLeader()) return;
    if (attackOrApproach(enemy, 16)) return;
    keepDistance(enemy, PATH_ADJACENT_HERO, 1);
    if (!body_->getSpellBlock()) castIfInRange(enemy);
}

void AI_Kobold::forgotten(Entity* entity, int before, int code) {
    if (isPackLeader()) {
        keepDistance(entity, PATH_IDLE, 2);
        return;
    }
    // Looks for a new enemy only when forgetting this one ended a melee. The loss of some other
    // entity leaves a running fight alone.
    if (before == BRAIN_MELEE && state_ == BRAIN_IDLE) attackNearby(0, code, true);
}

void AI_Kobold::onEntityDied(Entity* entity) {
    // Saved first because forgetEntity can change the state, and forgotten compares the two.
    const int before = state_;
    forgetEntity(entity);
    forgotten(entity, before, PATH_TARGET_DIED);
}

void AI_Kobold::onEntityGone(Entity* entity) {
    const int before = state_;
    forgetEntity(entity);
    forgotten(entity, before, PATH_TARGET_GONE);
}

void AI_Kobold::onTreasureTaken(Entity* holder, int* count) {
    (void)count;
    if (!attackOrApproach(holder, 6) && !body_->getSpellBlock()) castIfInRange(holder);
}

void AI_Kobold::onTreasureEvent(int* count) {
    if (!idleOrWalking()) {
        if (count) (*count)--;
        return;
    }
    Treasure* target = nullptr;
    // The first free kobold told goes for the guarded item; later ones take the nearest treasure
    // within 15, provided they carry none. If the first is busy it lowers 1 to 0, and the next one
    // sees 1.
    if (count && *count == 1) {
        target = getGuardTarget();
    } else {
        if (body_->isCarryingTreasure()) return;
        target = body_->findNearestTreasure(15);
    }
    if (target) fetchTreasure(target);
}

void AI_Kobold::onHeroMoved(Hero* hero) {
    if (!hero || spellGuard(hero)) return;
    keepDistance(hero, PATH_ADJACENT_HERO, 1);
    // A pack leader already in melee falls through and may still pursue its own target below.
    if (isPackLeader() && idleOrWalking()) {
        if (body_->distanceTo(hero) < SIGHT_CELLS) keepDistance(hero, PATH_IDLE, 2);
        return;
    }
    if (isMeleeTarget(hero)) {
        if (!body_->isAdjacentTo(hero)) engage(hero, PATH_SEEN_HERO);
        return;
    }
    if (idleOrWalking() && body_->distanceTo(hero) < SIGHT_CELLS) engage(hero, PATH_SEEN_HERO);
}

void AI_Kobold::onMoveFinished() {
    // Reset before the hold check, so a held kobold also ends its walk idle and without a target.
    state_ = BRAIN_IDLE;
    targetId_ = 0;
    if (!body_ || body_->getHoldFlag()) return;
    // Copied so that the cases keep the finished walk's code even if an attack attempt below sets
    // a new one.
    const int code = pathReason_;
    switch (code) {
        case 0: {
            Hero* beside[4];
            if (body_->adjacentEntities(beside) > 0) {
                if (isPackLeader())
                    keepDistance(beside[0], PATH_ADJACENT_HERO, 1);
                else
                    attackOrApproach(beside[0], PATH_ADJACENT_HERO);
            } else if (!attackAdjacentHero()) {
                fetchNearestTreasure(10);
            }
            return;
        }
        case 6:
        case 8:
        case 9:
        case 16:
        case 17:
        case 18: {
            // These walks were aimed at one entity, so that entity is tried first and others
            // nearby only if it cannot be attacked. If it can no longer be found, the kobold stays
            // idle.
            Entity* target = lookUp(pathTargetId_);
            if (target && !attackOrApproach(target, 3)) attackNearby(1, code, code == PATH_TARGET_DIED);
            return;
        }
        case 3:
        case 4:
        case 7:
        case 10:
        case 11:
        case 13:
        case 14:
            attackNearby(0, code, false);
            return;
        case PATH_TREASURE:
            fetchNearestTreasure(5);
            return;
        default:
            return;
    }
}
