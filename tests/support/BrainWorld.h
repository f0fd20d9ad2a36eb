// A world for brain tests, without a world thread: a built server (its path finder and numeric
// tables), a fake clock that moves only through after(), scripted draws, an open map with walls,
// heroes (class, body points, gold), treasures on the ground and one group of monsters that
// join it as a monster source's do (group, brain, guarded treasure, onSpawned). The brain of
// the monster's type is the default; a test may give its own.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/clock/FakeClock.h"
#include "server/ai/AI_Group.h"
#include "server/ai/AI_Monster.h"
#include "server/heroes/Hero.h"
#include "server/world/Monster.h"
#include "server/world/MonsterNames.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"
#include "tests/support/ScriptedRandom.h"
#include "tests/support/WorldFixture.h"

class Treasure;

class BrainWorld {
public:
    static constexpr int WIDTH = 60;
    static constexpr int HEIGHT = 60;
    static constexpr int TYPE_ROWS = 111;
    using BrainMaker = std::function<AI_Monster*(Monster*, AI_Group*)>;

    BrainWorld();
    ~BrainWorld();
    BrainWorld(const BrainWorld&) = delete;
    BrainWorld& operator=(const BrainWorld&) = delete;

    GameServer& server() { return fixture.server(); }
    // A Monsters table cell of a type (4 body points, 5 dexterity, 6 strength, 11 spell...).
    void setMonster(int type, int column, int value);
    // Unwalkable for paths and for the outward searches alike.
    void wall(int x, int y);
    // A monster of the type on (x, y) in the group, with its type's brain or makeBrain's.
    Monster* addMonster(int type, int x, int y, const BrainMaker& makeBrain = {});
    // The monster leaves the group, as its source would have it, and is deleted.
    void removeMonster(Monster* monster);
    // A living hero without a client on (x, y).
    Hero* addHero(int x, int y, int characterClass = CLASS_KNIGHT, int bodyPoints = 100, int gold = 0);
    // The hero leaves the region and is deleted.
    void removeHero(Hero* hero);
    // A gold pile on the ground of (x, y); the region owns it.
    Treasure* addTreasure(int x, int y, int amount = 10);
    // The group guards the item from now on (set before the monsters join, as a source does).
    void guard(Treasure* item) { group.setGuardedTreasure(item); }

    // Moves the clock on by ms and runs what fell due; in slices, so that walks step through.
    void after(uint32_t ms, uint32_t slice = 50);

    // n steps from (x, y) along the diamond axes (stepX, stepY in -1..1): (1, 0) is a diagonal
    // neighbour, so n such steps are n cells away.
    static void stepAlong(int& x, int& y, int stepX, int stepY, int n);

    static AI_Monster* brainOf(Monster* m) { return m ? m->getBrain() : nullptr; }

    WorldFixture fixture;
    FakeClock clock{100000};
    ScriptedRandom random{ScriptedRandom::WhenEmpty::Low};
    ShapeMap map{WIDTH * HEIGHT, WIDTH, 3};
    std::unique_ptr<Region> region;
    std::unique_ptr<AI_Group> group_;
    AI_Group& group;
    std::vector<Monster*> monsters;  // owned by the region
    std::vector<Hero*> heroes;       // owned here until removed

private:
    std::deque<MonsterType> types_;
};
