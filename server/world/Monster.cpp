#include "server/world/Monster.h"

#include "server/ai/AI_Monster.h"

Monster::Monster(const Location& location) : Entity(location) {}

Monster::~Monster() {
    delete brain_;
}

void Monster::setBrain(AI_Monster* brain) {
    if (brain == brain_) return;
    delete brain_;
    brain_ = brain;
}

int Monster::takeTreasure(Treasure* item) {
    carried_ = item;
    return 1;
}

int Monster::releaseTreasure(Treasure* item) {
    if (carried_ == item) carried_ = nullptr;
    return 1;
}

int Monster::addGold(Treasure* item) {
    if (item) takeTreasure(item);
    return 0;
}
