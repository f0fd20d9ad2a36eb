/*
 * Keeps short lists of sprite ids in vectors, newest at the front, searched from end to end.
 * AttackerSets moves an entity between its four lists by removing it from the other three before
 * pushing it onto the chosen one.
 */
#include "server/ai/EntitySet.h"

#include <algorithm>

#include "server/world/Entity.h"
#include "server/world/Region.h"

// A capacity of zero or less becomes 1, so the id just pushed always survives the trim.
EntitySet::EntitySet(int capacity) : capacity_(std::max(1, capacity)) {
    ids_.reserve(capacity_);
}

void EntitySet::pushFront(const Entity* entity) {
    if (!entity) return;
    const int id = entity->getSpriteId();
    ids_.erase(std::remove(ids_.begin(), ids_.end(), id), ids_.end());
    ids_.insert(ids_.begin(), id);
    // With capacity 4 and ids 7 5 3 2, pushing 3 gives 3 7 5 2, while pushing 9 gives 9 7 5 3.
    if (getCount() > capacity_) ids_.resize(capacity_);
}

void EntitySet::remove(const Entity* entity) {
    if (entity) ids_.erase(std::remove(ids_.begin(), ids_.end(), entity->getSpriteId()), ids_.end());
}

bool EntitySet::contains(const Entity* entity) const {
    return entity && containsId(entity->getSpriteId());
}

bool EntitySet::containsId(int spriteId) const {
    return std::find(ids_.begin(), ids_.end(), spriteId) != ids_.end();
}

Entity* EntitySet::first(const Region* region) const {
    // Older ids are not tried when the front one can't be found.
    if (ids_.empty() || !region || ids_.front() <= 0) return nullptr;
    return region->findEntity(ids_.front());
}

void AttackerSets::record(EntitySet& set, const Entity* entity) {
    if (!entity) return;
    for (EntitySet* s : {&melee, &missile, &spell, &lost})
        if (s != &set) s->remove(entity);
    set.pushFront(entity);
}

void AttackerSets::forget(const Entity* entity) {
    for (EntitySet* s : {&melee, &missile, &spell, &lost}) s->remove(entity);
}

bool AttackerSets::containsAny(const Entity* entity) const {
    return melee.contains(entity) || missile.contains(entity) || spell.contains(entity) ||
           lost.contains(entity);
}
