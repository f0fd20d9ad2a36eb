// A player's figure. Its character, stats, items and messages are built on this class; the
// region and the map handlers need only what is here.
#pragma once

#include "server/world/Entity.h"

class Hero : public Entity {
public:
    explicit Hero(ServedClient* client = nullptr) : client_(client) {}
    ~Hero() override = default;

    ServedClient* getClient() const override { return client_; }
    void setClient(ServedClient* client) { client_ = client; }

private:
    ServedClient* client_;
};
