// A player's figure. Its character, stats, items and messages are built on this class; the
// region, the map handlers and the entity messages need only what is here.
#pragma once

#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/QEL_String.h"
#include "server/net/ServedClient.h"
#include "server/world/Entity.h"

class Hero : public Entity {
public:
    explicit Hero(ServedClient* client = nullptr, const Location& location = Location())
        : Entity(location), client_(client) {
        entityType_ = 1;
        playerFlag_ = 1;
    }
    ~Hero() override = default;

    ServedClient* getClient() const override { return client_; }
    void setClient(ServedClient* client) { client_ = client; }
    const QEL_String& getName() const { return name_; }
    void setName(const QEL_String& name) { name_ = name; }

    // SPRITE_APPEAR about another entity to this hero's client: the figure's head (sprite id,
    // cell, graphic, variant); the hero and monster details follow with their own classes.
    void sendEntity(Entity* entity) {
        if (!client_ || !entity) return;
        MsgBuffer& buffer = *client_->msgBuffer();
        buffer.putByte(MsgType::SPRITE_APPEAR);
        for (int v : {entity->getSpriteId(), entity->getLocation().getX(), entity->getLocation().getY(),
                      entity->getSpriteGraphic(), entity->getSpriteVariant()})
            buffer.pushInt(v);
        buffer.send();
    }

    Hero* asHero() override { return this; }
    int getBodyPoints() override { return bodyPoints_; }
    int getMaxBodyPoints() override { return bodyPoints_; }
    int getSpellNumber() override { return 0; }
    int getSpellGraphic() override { return 0; }
    // The hero's statistics and items are not kept here yet.
    int spellToHit(Entity*) override { return 0; }
    int meleeDamage(Entity*) override { return 0; }
    int meleeDamageEstimate(Entity*) override { return 0; }
    int missileDamage(Entity*) override { return 0; }
    int spellDamage(Entity*) override { return 0; }
    int secondarySpellDamage(Entity*) override { return 0; }
    int missileDamageEstimate(Entity*) override { return 0; }
    int spellDamageEstimate(Entity*) override { return 0; }
    int takeDamage(int) override { return 0; }
    int takeTreasure(Treasure*) override { return 0; }
    int releaseTreasure(Treasure*) override { return 0; }
    int addGold(Treasure*) override { return 0; }
    int pickUpGold(Treasure*) override { return 0; }
    int addSpellGem(Treasure*) override { return 0; }
    int getAccuracy() override { return 0; }
    int getDefense() override { return 0; }
    int getStrength() override { return 0; }
    int getConcentration() override { return 0; }
    int getDexterity() override { return 0; }
    int getWillPower() override { return 0; }

private:
    ServedClient* client_;
    QEL_String name_ = "Default";
};
