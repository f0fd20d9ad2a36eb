// The monsters spawned by one monster source: their leader, the item they guard, the killer of
// the member killed last and who attacked, shot at, cast at or was lost by any member (each
// entity in at most one of those four sets, kept as sprite ids and looked up in the region). The guarded item
// and the group know of each other: whichever goes first, the other forgets it. The group relays events from
// one member to the brains of the others; it decides nothing itself. The source owns its group; the group
// never owns monsters. World thread only.
#pragma once

#include <vector>

#include "qel/foundation/List.h"
#include "server/ai/EntitySet.h"
#include "server/heroes/items/ItemTypes.h"

class Entity;
class Monster;
class Region;
class Treasure;

class AI_Group : public TreasureGuard {
public:
    explicit AI_Group(Region* region) : region_(region) {}
    ~AI_Group() override;
    AI_Group(const AI_Group&) = delete;
    AI_Group& operator=(const AI_Group&) = delete;

    Region* getRegion() const { return region_; }
    // The item the group guards (null: none); the item tells the group when it leaves the world.
    void setGuardedTreasure(Treasure* item);
    void guardedTreasureGone(Treasure* item) override;
    Treasure* getGuardedTreasure() const { return guardedTreasure_; }
    // An item names the group as its guard group (Treasure::setGuardGroup); the group leaves
    // every such item when it goes first.
    void guardingTreasure(Treasure* item);
    int memberCount() const { return members_.getCount(); }
    // The members in list order (Monster pointers).
    const PtrList& getMembers() const { return members_; }
    Monster* getLeader() const { return leader_; }
    // Sprite id of the killer of the member killed last; 0 until then.
    int getGroupTarget() const { return groupTargetId_; }

    // Appends a member; it leads when there is no leader or it outranks the leader.
    void addMember(Monster* member);
    // Every other member's brain hears of it; a new leader is elected when the leader left.
    void removeMember(Monster* member);
    // The killer becomes the group target; every living member's brain hears of the victim.
    void memberKilled(Entity* killer, Monster* victim);
    // An attack on member, relayed once per attacker and kind of attack until the attacker drops
    // out of that kind's set: the living members other than the member and the leader hear it
    // in list order, then the leader; every member passed counts, the dead too.
    void memberAttacked(Monster* member, Entity* attacker);
    void memberTargeted(Monster* member, Entity* attacker);
    void memberSpellCastAt(Monster* member, Entity* caster);
    // Recorded only; nobody is told.
    void memberLostTarget(Monster* member, Entity* target);
    // Every living member but the caller, the leader included, hears the call.
    void callForHelp(Entity* enemy, Monster* caller);
    // Out of all four sets.
    void forgetEntity(Entity* entity);

    bool isKnownEnemy(const Entity* entity) const;
    bool isMissileAttacker(const Entity* entity) const { return sets_.missile.contains(entity); }
    bool isSpellCaster(const Entity* entity) const { return sets_.spell.contains(entity); }
    // The most recent entry of each set as the region finds it, or null.
    Entity* lastMeleeAttacker() const { return sets_.melee.first(region_); }
    Entity* lastMissileAttacker() const { return sets_.missile.first(region_); }
    Entity* lastSpellCaster() const { return sets_.spell.first(region_); }
    Entity* lastLostTarget() const { return sets_.lost.first(region_); }
    const EntitySet& meleeAttackers() const { return sets_.melee; }
    const EntitySet& missileAttackers() const { return sets_.missile; }
    const EntitySet& spellCasters() const { return sets_.spell; }
    const EntitySet& lostTargets() const { return sets_.lost; }

    // The guarded item was put down: the living leader first, then the other living members; a
    // dead leader is not counted, a dead member is.
    void treasureDropped(Treasure* item);
    // The guarded item was taken by taker: the living members other than the leader first, then
    // the living leader. The taker is passed in, because a gold pile merged whole has no holder.
    void treasureTaken(Treasure* item, Entity* taker);

private:
    enum class AttackKind { Melee, Missile, Spell };

    template <class Tell>
    void eachMember(Tell tell) const;
    void relayAttack(Monster* member, Entity* attacker, AttackKind kind);

    Region* region_;
    PtrList members_;
    AttackerSets sets_;
    Monster* leader_ = nullptr;
    Treasure* guardedTreasure_ = nullptr;
    std::vector<Treasure*> guarding_;  // items naming the group as guard group, not owned
    int groupTargetId_ = 0;
};
