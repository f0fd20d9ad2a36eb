#include "server/ai/AI_Monster.h"

#include <new>

#include "server/ai/AI_Group.h"
#include "server/world/Monster.h"

AI_Monster::AI_Monster(Monster* body, AI_Group* group)
    : body_(body), group_(group), home_(body ? body->getLocation() : Location()) {}

Treasure* AI_Monster::getGuardTarget() const {
    return guardsTreasure_ && group_ ? group_->getGuardedTreasure() : nullptr;
}

AI_Monster* createBrain(Monster* body, int type, AI_Group* group) {
    (void)type;
    return new (std::nothrow) AI_Monster(body, group);
}
