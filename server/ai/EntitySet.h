// A small most-recent-first set of entities, kept by brains and groups: who attacked, shot, cast
// at or was lost as a target. It holds sprite ids, never pointers: an entity is looked up again in
// a region when it is read, so one that left the region or was deleted reads as absent.
// World thread only.
#pragma once

#include <vector>

class Entity;
class Region;

class EntitySet {
public:
    static constexpr int DEFAULT_CAPACITY = 4;

    explicit EntitySet(int capacity = DEFAULT_CAPACITY);

    // The entity comes first; the others keep their order without it, and the oldest drop out
    // beyond the capacity. A null entity is ignored.
    void pushFront(const Entity* entity);
    void remove(const Entity* entity);
    bool contains(const Entity* entity) const;
    bool containsId(int spriteId) const;
    // The most recent entity as the region finds it; null when the set is empty or that entity
    // is no longer there.
    Entity* first(const Region* region) const;
    int firstId() const { return ids_.empty() ? 0 : ids_.front(); }

    int getCount() const { return static_cast<int>(ids_.size()); }
    int getCapacity() const { return capacity_; }
    // Sprite ids, most recent first.
    const std::vector<int>& ids() const { return ids_; }
    void clear() { ids_.clear(); }

private:
    int capacity_;
    std::vector<int> ids_;
};

// The four sets of a brain or of a group: who attacked in melee, who shot, who cast a spell, and
// the targets lost. An entity is in at most one of them at a time.
struct AttackerSets {
    EntitySet melee;
    EntitySet missile;
    EntitySet spell;
    EntitySet lost;

    // The entity comes first in set (one of the four) and leaves the other three.
    void record(EntitySet& set, const Entity* entity);
    // Out of all four.
    void forget(const Entity* entity);
    bool containsAny(const Entity* entity) const;
};
