// The common base of the figures that live in a region, heroes and monsters: for now their
// identity (the sprite id) and their cell. Movement, combat and the messages about figures are
// built on this base.
#pragma once

#include "qel/foundation/TimeReq.h"
#include "server/world/Location.h"

class ServedClient;

class Entity : public QEL_Callback {
public:
    // Takes the next sprite id.
    Entity();
    ~Entity() override = default;
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    void callback(int code) override { (void)code; }

    // Unique for this server run; 0 means no entity wherever ids are stored.
    int getSpriteId() const { return spriteId_; }
    const Location& getLocation() const { return location_; }
    Location& getLocation() { return location_; }

    // The served client of a hero; null for monsters and heroes without one.
    virtual ServedClient* getClient() const { return nullptr; }
    // Steps of the path still to walk: a walking figure does not block path windows.
    virtual int pathStepsLeft() const { return 0; }

    // Sprite ids: one process-wide counter from 1, never reused. The next id to hand out;
    // resetSpriteIds starts again at 1 (tests only).
    static int peekNextSpriteId();
    static void resetSpriteIds();

protected:
    Location location_;

private:
    int spriteId_;
};
