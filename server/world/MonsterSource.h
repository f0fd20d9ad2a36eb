// Monster sources: the places of a map that spawn its monsters, and the types (from the
// monster-source table) that say what they spawn. Spawning is built on these classes; the map
// load and the region need only what is here.
#pragma once

#include "server/world/Location.h"

class MonsterType;

// What a source of one key spawns: for each of 30 level entries up to three kinds of monster with
// a count each, and how many minutes after a dead wave the next may come.
class MonsterSourceType {
public:
    static constexpr int ENTRIES = 30;
    static constexpr int KINDS = 3;
    // A level of 30 draws a random entry for every wave.
    static constexpr int RANDOM_LEVEL = 30;

    MonsterSourceType() = default;
    virtual ~MonsterSourceType() = default;

    // Outside entry 0..29 or kind 0..2 the setter does nothing and the getter gives count 0 and
    // the shared empty monster type.
    void setEntry(int entry, int kind, MonsterType* type, int count);
    MonsterType* getEntry(int entry, int kind, int& count) const;
    int getRespawnMinutes() const { return respawnMinutes_; }
    void setRespawnMinutes(int minutes) { respawnMinutes_ = minutes; }
    // The level entry the sources of this type use (0..29), or RANDOM_LEVEL.
    int getLevel() const { return level_; }
    void setLevel(int level) { level_ = level; }

private:
    MonsterType* types_[ENTRIES][KINDS] = {};
    int counts_[ENTRIES][KINDS] = {};
    int respawnMinutes_ = 1000;
    int level_ = 0;
};

class MonsterSource {
public:
    MonsterSource(MonsterSourceType* type, const Location& location) : type_(type), location_(location) {}
    virtual ~MonsterSource() = default;
    MonsterSource(const MonsterSource&) = delete;
    MonsterSource& operator=(const MonsterSource&) = delete;

    MonsterSourceType* getType() const { return type_; }
    const Location& getLocation() const { return location_; }

private:
    MonsterSourceType* type_;  // not owned
    Location location_;
};
