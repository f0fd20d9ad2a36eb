// The monster-source type table: one MonsterSourceType per key of "table\mon95.dat", indexed by
// the key's letters, with the monster counts scaled by the monster multiplier once, when the
// world starts and the table is read.
#pragma once

#include <memory>
#include <vector>

#include "qel/foundation/QEL_String.h"
#include "server/world/MonsterSource.h"

constexpr const char* MONSTER_SOURCE_FILE = "table\\mon95.dat";

class MonsterSourceTypes {
public:
    // Below every key index: three letters give at most 26 × 729 + 26 × 27 + 26.
    static constexpr int MAX_INDEX = 19682;
    // Longest monster name of a record; the rest of a longer name is cut.
    static constexpr int MAX_NAME = 39;

    MonsterSourceTypes() = default;
    // Reads the table file now, with the counts scaled by multiplier.
    MonsterSourceTypes(const char* fileName, int multiplier);
    MonsterSourceTypes(const MonsterSourceTypes&) = delete;
    MonsterSourceTypes& operator=(const MonsterSourceTypes&) = delete;

    // a = 1 .. z = 26; two letters l1 × 27 + l2, three l1 × 729 + l2 × 27 + l3; characters after
    // the third do not count. -1 for an empty key, any of the first three characters outside
    // a..z, or a level outside 0..30 (the level is only checked).
    static int keyIndex(const QEL_String& key, int level);
    // The entry at index, or null (also outside the table).
    MonsterSourceType* getType(int index) const;
    // The type a map record names, or null.
    MonsterSourceType* find(const QEL_String& key, int level) const { return getType(keyIndex(key, level)); }
    int getMultiplier() const { return multiplier_; }
    void setMultiplier(int percent) { multiplier_ = percent; }
    // (count × m + 50) / 100 with m the multiplier held to 100..500.
    int scaledCount(int count) const;

    // Reads the file into the table, scaling with the present multiplier. A damaged file keeps
    // the records read before the damage. Monster names are looked up in the monster names
    // table, so that is loaded first.
    void load(const char* fileName);

private:
    std::vector<std::unique_ptr<MonsterSourceType>> types_;
    int multiplier_ = 100;
};
