#include "server/world/Entity.h"

namespace {
int nextSpriteId = 1;
}

Entity::Entity() : spriteId_(nextSpriteId++) {}

int Entity::peekNextSpriteId() {
    return nextSpriteId;
}

void Entity::resetSpriteIds() {
    nextSpriteId = 1;
}
