// The goblin: a hoarder and a pack fighter. It carries treasure lying away from home back to
// within 3 cells of home, closes in on heroes and attacks the one that scores highest (knights
// first, then paladins, reavers and elves, its target, near heroes and heroes among others),
// and joins its leader's fights.
#pragma once

#include "server/ai/AI_Monster.h"

class AI_Goblin : public AI_Monster {
public:
    using AI_Monster::AI_Monster;

    void onMeleeAttacked(Entity* attacker) override;
    void onTargeted(Entity* attacker) override { (void)attacker; }
    void onSpellCastAt(Entity* caster) override;
    void onMeleeTargetLost(Entity* target) override;
    void onTargetLost(Entity* target) override { (void)target; }
    void onGroupMemberAttacked(Entity* attacker, PtrList* nearbyEnemies, int* count) override {
        (void)attacker, (void)nearbyEnemies, (void)count;
    }
    void onGroupMemberTargeted(Entity* attacker, PtrList* nearbyEnemies, int* count) override {
        (void)attacker, (void)nearbyEnemies, (void)count;
    }
    void onGroupMemberKilled(Monster* victim) override { (void)victim; }
    void onHelpCall(Entity* enemy, Monster* caller) override;
    void onEntityDied(Entity* entity) override;
    void onEntityGone(Entity* entity) override;
    void onTreasureTaken(Entity* holder, int* count) override { (void)holder, (void)count; }
    void onTreasureEvent(int* count) override {
        (void)count;
        fetchNearbyIfFree();
    }
    void onHeroAppeared(Hero* hero) override { onHeroNearby(hero); }
    void onHeroMoved(Hero* hero) override { onHeroNearby(hero); }
    void onHeroStopped(Hero* hero) override { onHeroNearby(hero); }
    void onMoveFinished() override;
    void onSpawned() override { fetchNearestTreasure(20); }
    void onMeleeDamage(Entity* attacker, int amount) override;
    void onMissileDamage(Entity* attacker, int amount) override;
    void onMagicDamage(Entity* caster, int amount) override;

    // The nearest treasure within 10 when it carries none: 1 when found and not taken at once.
    int fetchNearbyIfFree();
    // The spell-state guard on the entity (0), else one cell off it (1).
    int closeIn(Entity* entity);
    // Joins the leader's melee (1), else follows it to within 5 when follow is set (0).
    int assistLeader(int follow);
    void onHeroNearby(Hero* hero);
    // The periodic decision: the best-scoring hero within 30, else the treasure.
    void normalRules();

    // Kept, never read by its decisions.
    int reservedA = 0;
    int reservedB = 0;
};
