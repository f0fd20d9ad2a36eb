// The monsters spawned by one monster source: their leader, the item they guard and the killer
// of the member killed last. The group relays events from one member to the brains of the
// others; it decides nothing itself. The source owns its group; the group never owns monsters.
// World thread only.
#pragma once

#include "qel/foundation/List.h"

class Entity;
class Monster;
class Region;
class Treasure;

class AI_Group {
public:
    explicit AI_Group(Region* region) : region_(region) {}
    virtual ~AI_Group() = default;
    AI_Group(const AI_Group&) = delete;
    AI_Group& operator=(const AI_Group&) = delete;

    Region* getRegion() const { return region_; }
    void setGuardedTreasure(Treasure* item) { guardedTreasure_ = item; }
    Treasure* getGuardedTreasure() const { return guardedTreasure_; }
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

private:
    template <class Tell>
    void eachMember(Tell tell) const;

    Region* region_;
    PtrList members_;
    Monster* leader_ = nullptr;
    Treasure* guardedTreasure_ = nullptr;
    int groupTargetId_ = 0;
};
