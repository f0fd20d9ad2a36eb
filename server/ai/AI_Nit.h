// The nit: nits guard their home. They attack heroes within 4 cells of it (one at random), and
// heroes within 12 that their group knows as enemies, call the whole group when attacked, walk
// home when they strayed, and bring treasure back to within 10 cells of home.
#pragma once

#include "server/ai/AI_Monster.h"

class AI_Nit : public AI_Monster {
public:
    using AI_Monster::AI_Monster;

    void onMeleeAttacked(Entity* attacker) override;
    void onTargeted(Entity* attacker) override { (void)attacker; }
    void onMeleeTargetLost(Entity* target) override { (void)target; }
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
    void onTreasureEvent(int* count) override { (void)count; }
    void onHeroAppeared(Hero* hero) override { onHeroNearby(hero); }
    void onHeroMoved(Hero* hero) override { onHeroNearby(hero); }
    void onHeroStopped(Hero* hero) override { onHeroNearby(hero); }
    void onMoveFinished() override;
    void onSpawned() override;
    void onMeleeDamage(Entity* attacker, int amount) override { (void)attacker, (void)amount; }
    void onMissileDamage(Entity* attacker, int amount) override { (void)attacker, (void)amount; }
    void onMagicDamage(Entity* caster, int amount) override { (void)caster, (void)amount; }

    // The guarding decision, at the end of a walk with code 0.
    void normalRules();
    void onHeroNearby(Hero* hero);
    // The approach memo holds this hero at a greater distance: 1 (kept); else (hero, d) is
    // recorded and the answer is 0.
    int isClosingIn(Hero* hero, int d);

private:
    // engage, else (spell block off) the ranged attack; 1 when either started.
    int fight(Entity* e);
};
