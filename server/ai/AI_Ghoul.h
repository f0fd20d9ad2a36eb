// The ghoul: a scavenger that avoids a fair fight. It collects treasure lying away from home,
// backs away from heroes that come near, turns on them only after three retreats in a row or
// when they stand next to it, and helps its leader once the leader is in melee; the leader
// attacks the weakest hero within 4 cells and calls the whole group.
#pragma once

#include "server/ai/AI_Monster.h"

class AI_Ghoul : public AI_Monster {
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
    void onTreasureEvent(int* count) override;
    void onHeroAppeared(Hero* hero) override { normalRules(hero); }
    void onHeroMoved(Hero* hero) override { normalRules(hero); }
    void onHeroStopped(Hero* hero) override { normalRules(hero); }
    void onMoveFinished() override;
    void onSpawned() override;
    void onMeleeDamage(Entity* attacker, int amount) override;
    void onMissileDamage(Entity* attacker, int amount) override;
    void onMagicDamage(Entity* caster, int amount) override;

    // A stray treasure within 10 when it carries none: 1 when found and not taken at once.
    int fetchStrayIfFree();
    // Joins the leader's melee (1), else follows it to within 5 when follow is set (0).
    int assistLeader(int follow);
    // Whether it will fight the entity: always.
    int willFight(Entity* entity);
    // The answer to a hero's appearance, step or stop.
    void normalRules(Hero* hero);

    int retreatCount = 0;

private:
    // Away from the heroes within 30 until three retreats, then at what stands next to it;
    // false when there was no hero to retreat from.
    bool retreatStep(int code);
};
