// The monster brain: what the world, the heroes, the items and the message handlers tell a
// monster about what happened. A brain drives its body (the monster) and belongs to the group of
// the monster's source. This base class answers every event by doing nothing; the brains of the
// monster types derive from it and decide. World thread only.
#pragma once

#include "server/world/Location.h"

class AI_Group;
class Entity;
class Hero;
class Monster;
class PtrList;
class Treasure;

class AI_Monster {
public:
    // The brain of body in group; the body's location now becomes its home.
    AI_Monster(Monster* body, AI_Group* group);
    virtual ~AI_Monster() = default;
    AI_Monster(const AI_Monster&) = delete;
    AI_Monster& operator=(const AI_Monster&) = delete;

    Monster* getBody() const { return body_; }
    AI_Group* getGroup() const { return group_; }
    const Location& getHome() const { return home_; }
    // The item the monster's source guards, or null; set once, right after the brain is made.
    // The brain reaches it through its group, which is told when the item leaves the world, so
    // the answer is null from then on.
    void setGuardTarget(Treasure* item) { guardsTreasure_ = item != nullptr; }
    Treasure* getGuardTarget() const;

    // Events. The monster lives unless said otherwise.
    // A hero attacked it in melee.
    virtual void onMeleeAttacked(Entity* attacker) { (void)attacker; }
    // A hero started a missile attack on it.
    virtual void onTargeted(Entity* attacker) { (void)attacker; }
    // It is the target of a spell.
    virtual void onSpellCastAt(Entity* caster) { (void)caster; }
    // Its melee target is no longer next to it when the blow is due.
    virtual void onMeleeTargetLost(Entity* target) { (void)target; }
    virtual void onTargetLost(Entity* target) { (void)target; }
    virtual void onRangedTargetLost(Entity* target) { (void)target; }
    // Relayed by the group: another member was attacked, shot at or cast at; nearbyEnemies holds
    // the enemies around it and count the group's running count of members told.
    virtual void onGroupMemberAttacked(Entity* attacker, PtrList* nearbyEnemies, int* count) {
        (void)attacker, (void)nearbyEnemies, (void)count;
    }
    virtual void onGroupMemberTargeted(Entity* attacker, PtrList* nearbyEnemies, int* count) {
        (void)attacker, (void)nearbyEnemies, (void)count;
    }
    virtual void onGroupMemberSpellCastAt(Entity* caster, PtrList* nearbyEnemies, int* count) {
        (void)caster, (void)nearbyEnemies, (void)count;
    }
    // A member was killed; the group target is its killer.
    virtual void onGroupMemberKilled(Monster* victim) { (void)victim; }
    virtual void onHelpCall(Entity* enemy, Monster* caller) { (void)enemy, (void)caller; }
    // An entity of the region died: the brain forgets it.
    virtual void onEntityDied(Entity* entity) { (void)entity; }
    virtual void onEntityGone(Entity* entity) { (void)entity; }
    // A member left the group.
    virtual void onGroupMemberRemoved(Monster* member) { (void)member; }
    // The guarded item was taken by holder, or put down again.
    virtual void onTreasureTaken(Entity* holder, int* count) { (void)holder, (void)count; }
    virtual void onTreasureEvent(int* count) { (void)count; }
    // A hero came into view, took a step or started walking, or stopped walking.
    virtual void onHeroAppeared(Hero* hero) { (void)hero; }
    virtual void onHeroMoved(Hero* hero) { (void)hero; }
    virtual void onHeroStopped(Hero* hero) { (void)hero; }
    // The body's path has ended.
    virtual void onMoveFinished() {}
    // The brain's first decision, once after spawning.
    virtual void onSpawned() {}
    // The monster survived a hit of that kind (magic: a negative amount raised its body points).
    virtual void onMeleeDamage(Entity* attacker, int amount) { (void)attacker, (void)amount; }
    virtual void onMissileDamage(Entity* attacker, int amount) { (void)attacker, (void)amount; }
    virtual void onMagicDamage(Entity* caster, int amount) { (void)caster, (void)amount; }

    // Idle wandering, asked for by the periodic monster passes; the base brain stays put.
    virtual void wander() {}

private:
    Monster* body_;    // not owned
    AI_Group* group_;  // not owned: the source owns its group
    Location home_;
    bool guardsTreasure_ = false;
};

// A new brain for body by its monster type number, in group. Every type gets the base brain
// until the brains of the types exist. The caller stores it in the monster (Monster::setBrain).
AI_Monster* createBrain(Monster* body, int type, AI_Group* group);
