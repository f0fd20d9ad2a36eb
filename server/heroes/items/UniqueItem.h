// Unique items: named items with fixed modifiers, defined in "table\uniqueItems.txt" and placed
// by number. The definitions form one process-wide list in file order, filled once when the
// world starts and grown by addUniqueItem; resetUniqueItems empties it (tests).
#pragma once

#include <cstdio>

#include "qel/foundation/QEL_String.h"

class UniqueItem {
public:
    // Reads one record into this definition (after resetting it); valid tells whether the
    // record was complete.
    void read(FILE* f);
    // The item kind and, where the graphic names one, the subtype; callers preset subtype.
    void kindFromGraphic(int& tType, int& subtype) const;

    int valid = 0;
    int number = 0;
    int graphic = 0;
    QEL_String name;
    int strength = 0;
    int dexterity = 0;
    int accuracy = 0;
    int defense = 0;
    int willPower = 0;
    int concentration = 0;
    int mana = 0;
    int damage = 0;
    int theft = 0;
};

// Reads the file into the list up to its first incomplete record; a file that cannot be
// opened leaves the list unchanged.
void loadUniqueItems(const char* path);
// The first definition with that number, or null.
const UniqueItem* findUniqueItem(int number);
// Appends a definition numbered one above the highest in the list (1 for an empty list) and
// returns its number. Only the list in memory changes.
int addUniqueItem(int graphic, const QEL_String& name, int strength, int dexterity, int accuracy, int defense,
                  int willPower, int concentration, int mana, int damage, int theft);
int uniqueItemCount();
// How many of the definitions addUniqueItem added (since the last reset).
int addedUniqueItemCount();
void resetUniqueItems();
