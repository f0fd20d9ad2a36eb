// A world for hero tests: a live server with small numeric tables, a fake clock, an open region
// and players whose clients' messages are kept and split by their layouts.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/clock/FakeClock.h"
#include "server/heroes/Hero.h"
#include "server/net/ServedClient.h"
#include "server/world/GameServer.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"
#include "tests/support/CapturingSender.h"
#include "tests/support/WorldFixture.h"

// One message as its receiver reads it: ints and texts in their own order.
struct HeroMsg {
    int type = 0;
    std::vector<int> ints;
    std::vector<std::string> texts;
    bool operator==(const HeroMsg& o) const { return type == o.type && ints == o.ints && texts == o.texts; }
};
std::ostream& operator<<(std::ostream& os, const HeroMsg& m);

// Splits a message stream; an unknown type ends it with a test failure.
std::vector<HeroMsg> splitHeroMessages(const std::vector<unsigned char>& stream);
std::vector<int> typesOf(const std::vector<HeroMsg>& msgs);
// How many messages of the type there are; the first of them, or null.
int countOf(const std::vector<HeroMsg>& msgs, int type);
const HeroMsg* findMsg(const std::vector<HeroMsg>& msgs, int type);

// A client message: the type byte, then ints (and a text where given) in order.
std::vector<unsigned char> clientMsg(int type, std::initializer_list<int> ints);

struct HeroPlayer {
    HeroPlayer(Region* region, int clientId, int x, int y);
    // What the client received since the last call.
    std::vector<HeroMsg> received();
    // Hands the hero to its client, as entering the world does, so that the client's messages
    // reach it; the client owns it from then on.
    Hero& play();
    // The client's messages go through its dispatcher.
    void send(const std::vector<unsigned char>& bytes);
    CapturingSender sent;
    ServedClient client;
    std::unique_ptr<Hero> hero;
};

class HeroFixture : public ::testing::Test {
protected:
    static constexpr int WIDTH = 40;
    static constexpr int HEIGHT = 40;

    HeroFixture();
    ~HeroFixture() override;

    GameServer& server() { return world.server(); }
    void setCharacter(int characterClass, int column, int value);
    void setSpell(int spell, int column, int value);
    void setMonster(int type, int column, int value);
    // A hero with a client in the region, alive; every client's messages so far are cleared.
    HeroPlayer& addPlayer(int x, int y, int characterClass = CLASS_KNIGHT);

    WorldFixture world;
    FakeClock clock{100000};
    ShapeMap map{WIDTH * HEIGHT, WIDTH, 3};
    std::unique_ptr<Region> region;
    std::vector<std::unique_ptr<HeroPlayer>> players;
};
