// A monster of a region: an entity driven by its brain. Its statistics, events and messages are
// built on this class; what is here is what the region, the clean-up and the brains' seam need.
#pragma once

#include "server/world/Entity.h"

class AI_Monster;
class Hero;
class Treasure;

class Monster : public Entity {
public:
    explicit Monster(const Location& location = Location());
    // Deletes the brain.
    ~Monster() override;

    // The brain, owned; setBrain deletes the one it replaces.
    AI_Monster* getBrain() const { return brain_; }
    void setBrain(AI_Monster* brain);

    // The item the monster carries, or null (one at a time).
    Treasure* getCarriedTreasure() const { return carried_; }
    void setCarriedTreasure(Treasure* item) { carried_ = item; }

    // Spell states the brains read: while the hold flag is set the brain ignores its events; the
    // brain ignores attacks by the ignored entity (-1: none), flees that many cells and casts no
    // spell while the block is set.
    int getHoldFlag() const { return holdFlag_; }
    void setHoldFlag(int flag) { holdFlag_ = flag; }
    int getIgnoredEntity() const { return ignoredEntity_; }
    void setIgnoredEntity(int spriteId) { ignoredEntity_ = spriteId; }
    int getFleeSteps() const { return fleeSteps_; }
    void setFleeSteps(int steps) { fleeSteps_ = steps; }
    int getSpellBlock() const { return spellBlock_; }
    void setSpellBlock(int block) { spellBlock_ = block; }

    // This monster should lead its group rather than the other. The ranking by figure comes
    // with the monster types; until then the first member keeps the lead.
    bool outranks(const Monster& other) const { return (void)other, false; }

    // Shows the monster to the hero's client; nothing for a hero without a client.
    virtual void sendAppearanceTo(Hero* hero) { (void)hero; }

    Monster* asMonster() override { return this; }
    int takeTreasure(Treasure* item) override;
    int releaseTreasure(Treasure* item) override;
    int addGold(Treasure* item) override;
    int pickUpGold(Treasure*) override { return 0; }
    int addSpellGem(Treasure* item) override { return addGold(item); }
    int missileDamage(Entity*) override { return 0; }
    int secondarySpellDamage(Entity*) override { return 0; }
    int missileDamageEstimate(Entity*) override { return 0; }
    int spellDamageEstimate(Entity*) override { return 0; }
    int getBodyPoints() override { return bodyPoints_; }
    int getMaxBodyPoints() override { return bodyPoints_; }

    // Values of the monster's type; none is loaded into the monster yet, so they are 0.
    int spellToHit(Entity*) override { return 0; }
    int meleeDamage(Entity*) override { return 0; }
    int meleeDamageEstimate(Entity*) override { return 0; }
    int spellDamage(Entity*) override { return 0; }
    int takeDamage(int) override { return 0; }
    int getAccuracy() override { return 0; }
    int getDefense() override { return 0; }
    int getStrength() override { return 0; }
    int getConcentration() override { return 0; }
    int getDexterity() override { return 0; }
    int getWillPower() override { return 0; }
    int getSpellNumber() override { return 0; }
    int getSpellGraphic() override { return 0; }

private:
    AI_Monster* brain_ = nullptr;
    Treasure* carried_ = nullptr;
    int holdFlag_ = 0;
    int fleeSteps_ = 0;
    int ignoredEntity_ = -1;
    int spellBlock_ = 0;
};
