// Names of the monster types, from "table/monsters.txt": pairs of a number n (1 or more) and a
// one-word name that fill the record of type n - 1. Monsters keep pointers to their records, so
// records are never moved or removed while the server runs.
#pragma once

#include "qel/foundation/QEL_String.h"

class MonsterType {
public:
    const QEL_String& getName() const { return name; }

    QEL_String name;  // lower case, blanks for underscores
    int type = 0;     // index in the table
};

// Highest monster number a names file may give; a larger one is skipped with a diagnostic, so a
// damaged file cannot make the table grow without bound.
constexpr int MAX_MONSTER_TYPES = 10000;
// Longest name of a names file; the rest of a longer word is dropped.
constexpr int MAX_MONSTER_NAME = 99;

// Reads the file into the global table; a file that cannot be opened leaves it as it is.
constexpr const char* MONSTER_NAMES_FILE = "table/monsters.txt";
void loadMonsterTypes(const char* fileName = MONSTER_NAMES_FILE);
// The first record in type order whose name equals name taken in lower case; null when none.
MonsterType* findMonsterType(const char* name);
int monsterTypeCount();
// Null outside 0 .. count - 1.
MonsterType* monsterTypeAt(int type);
// Empties the table (tests only: monsters may hold pointers into it).
void clearMonsterTypes();
