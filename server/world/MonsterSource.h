// Monster sources: the places of a map that spawn its monsters, and the types (from the
// monster-source table) that say what they spawn. A source spawns a wave whenever its timer
// fires and none of its monsters lives; the wave forms one group, which may guard an item lying
// near the source. World thread only.
#pragma once

#include "qel/foundation/TimeReq.h"
#include "server/heroes/items/ItemTypes.h"
#include "server/world/Location.h"

class AI_Group;
class Monster;
class MonsterType;
class Treasure;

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

class MonsterSource : public QEL_Callback, public TreasureGuard {
public:
    // Tries of the free-cell search around the source, for each monster and for the drop.
    static constexpr int FREE_CELL_TRIES = 20;

    // The first check is due at once when the type respawns within 1..999 minutes; otherwise the
    // source never spawns. The group guards the first item within 2 columns and 4 rows.
    MonsterSource(MonsterSourceType* type, const Location& location);
    // Cancels the check and deletes the group (the region deletes the monsters first).
    ~MonsterSource() override;
    MonsterSource(const MonsterSource&) = delete;
    MonsterSource& operator=(const MonsterSource&) = delete;

    // The respawn check: a wave when no monster of the source lives, then the next check one
    // period later.
    void callback(int code) override;
    // count monsters of the type as kind 0..2 on free cells around the source; kind 0 also
    // drops an item near the source.
    void spawn(MonsterType* type, int kind, int count);
    // A monster of the source went (its destructor says so).
    void monsterGone(Monster* monster, int kind);
    void guardedTreasureGone(Treasure* item) override;

    MonsterSourceType* getType() const { return type_; }
    const Location& getLocation() const { return location_; }
    int liveCount(int kind) const { return kind >= 0 && kind < MonsterSourceType::KINDS ? live_[kind] : 0; }
    int getCurrentEntry() const { return currentEntry_; }
    Treasure* getGuardedTreasure() const { return guarded_; }
    AI_Group* getGroup() const { return group_; }
    const QEL_TimeReq& respawnRequest() const { return respawn_; }
    int respawnPeriodMs() const { return respawnPeriodMs_; }

private:
    Location location_;
    MonsterSourceType* type_;  // not owned
    QEL_TimeReq respawn_;
    int respawnPeriodMs_ = 0;
    int live_[MonsterSourceType::KINDS] = {};
    int currentEntry_ = 0;
    Treasure* guarded_ = nullptr;  // not owned; forgotten when the item leaves the world
    AI_Group* group_ = nullptr;    // owned
};
