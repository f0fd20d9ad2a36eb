// The kobold: a pack that shares out its enemies. When a member is attacked, each member told
// takes a role from the running count: the first the attacker, the second the weakest enemy
// near the attacked member, the others the enemies in turn. Only the leader calls for help and
// only its calls are answered; the leader of a pack of more than two keeps 2 steps off. The
// guarded treasure's holder is attacked by every kobold told, and the treasure put down again
// is taken by the first told.
#pragma once

#include "server/ai/AI_Monster.h"

class AI_Kobold : public AI_Monster {
public:
    using AI_Monster::AI_Monster;

    void onMeleeAttacked(Entity* attacker) override;
    void onTargeted(Entity* attacker) override { (void)attacker; }
    void onMeleeTargetLost(Entity* target) override;
    void onTargetLost(Entity* target) override { (void)target; }
    void onGroupMemberAttacked(Entity* attacker, PtrList* nearbyEnemies, int* count) override;
    void onGroupMemberTargeted(Entity* attacker, PtrList* nearbyEnemies, int* count) override {
        (void)attacker, (void)nearbyEnemies, (void)count;
    }
    void onGroupMemberKilled(Monster* victim) override;
    void onHelpCall(Entity* enemy, Monster* caller) override;
    void onEntityDied(Entity* entity) override;
    void onEntityGone(Entity* entity) override;
    void onTreasureTaken(Entity* holder, int* count) override;
    void onTreasureEvent(int* count) override;
    void onHeroAppeared(Hero* hero) override { onHeroMoved(hero); }
    void onHeroMoved(Hero* hero) override;
    void onHeroStopped(Hero* hero) override { onHeroMoved(hero); }
    void onMoveFinished() override;
    void onSpawned() override { fetchNearestTreasure(10); }
    void onMeleeDamage(Entity* attacker, int amount) override { (void)attacker, (void)amount; }
    void onMissileDamage(Entity* attacker, int amount) override { (void)attacker, (void)amount; }
    // The one operation the kobold adds: nothing.
    virtual void onReserved() {}

private:
    // The leader of a group of more than two.
    bool isPackLeader() const;
    bool idleOrWalking() const { return state_ == BRAIN_IDLE || state_ == BRAIN_WALKING; }
    void forgotten(Entity* entity, int before, int code);
};
