// Monster sources: the places of a map that spawn its monsters, and the types (from the
// monster-source table) that say what they spawn. Spawning is built on these classes; the map
// load and the region need only what is here.
#pragma once

#include "server/world/Location.h"

class Monster;

class MonsterSourceType {
public:
    MonsterSourceType() = default;
    virtual ~MonsterSourceType() = default;
    // The level the type spawns at (0..30).
    int getLevel() const { return level_; }
    void setLevel(int level) { level_ = level; }

private:
    int level_ = 0;
};

class MonsterSource {
public:
    MonsterSource(MonsterSourceType* type, const Location& location) : type_(type), location_(location) {}
    virtual ~MonsterSource() = default;
    MonsterSource(const MonsterSource&) = delete;
    MonsterSource& operator=(const MonsterSource&) = delete;

    MonsterSourceType* getType() const { return type_; }
    // A monster of the source's kind 0..2 went (its destructor says so). Spawning keeps its
    // counts here; until then there is nothing to keep.
    virtual void monsterGone(Monster* monster, int kind) { (void)monster, (void)kind; }
    const Location& getLocation() const { return location_; }

private:
    MonsterSourceType* type_;  // not owned
    Location location_;
};
