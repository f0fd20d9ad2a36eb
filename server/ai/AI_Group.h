// The monsters spawned by one monster source: their leader, the item they guard and the killer
// of the member killed last. The guarded item and the group know of each other: whichever goes
// first, the other forgets it. The group relays events from one member to the brains of the
// others; it decides nothing itself. The source owns its group; the group never owns monsters.
// World thread only.
#pragma once

#include <vector>

#include "qel/foundation/List.h"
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
    Monster* getLeader() const { return leader_; }
    // Sprite id of the killer of the member killed last; 0 until then.
    int getGroupTarget() const { return groupTargetId_; }

    // Appends a member; it leads when there is no leader or it outranks the leader.
    void addMember(Monster* member);
    // Every other member's brain hears of it; a new leader is elected when the leader left.
    void removeMember(Monster* member);
    // The killer becomes the group target; every living member's brain hears of the victim.
    void memberKilled(Entity* killer, Monster* victim);
    // The guarded item was put down: the living leader first, then the other living members.
    void treasureDropped(Treasure* item);
    // The guarded item was taken by taker: the living members other than the leader first, then
    // the living leader. The taker is passed in, because a gold pile merged whole has no holder.
    void treasureTaken(Treasure* item, Entity* taker);

private:
    template <class Tell>
    void eachMember(Tell tell) const;

    Region* region_;
    PtrList members_;
    Monster* leader_ = nullptr;
    Treasure* guardedTreasure_ = nullptr;
    std::vector<Treasure*> guarding_;  // items naming the group as guard group, not owned
    int groupTargetId_ = 0;
};
