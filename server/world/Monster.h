// A monster of a region. Its brain, combat values and messages are built on this class; the
// region and the region clean-up need only what is here.
#pragma once

#include "server/world/Entity.h"

class Hero;
class Treasure;

class Monster : public Entity {
public:
    Monster() = default;
    ~Monster() override = default;

    // The item the monster carries, or null.
    Treasure* getCarriedTreasure() const { return carried_; }
    void setCarriedTreasure(Treasure* item) { carried_ = item; }

    // Shows the monster to the hero's client; nothing for a hero without a client.
    virtual void sendAppearanceTo(Hero* hero) { (void)hero; }

private:
    Treasure* carried_ = nullptr;
};
