// The character file: one plain file per character slot of an account, every integer 32-bit
// big-endian, every string in the plain-file form of QEL_String. There is no magic number; the
// version sits in the middle of the record, and files of version 120 or less have no second and
// third marked place.
//
// CharacterRecord is the file's content field by field. Reading fills one whole record before
// anything reaches a hero, so that a hero is built from a file that was read to its end: counts
// are bounded (a damaged file is refused, never followed for billions of entries) and every
// item read is owned by the record until it is handed over.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/AtomicFile.h"
#include "qel/foundation/QEL_String.h"

class Treasure;

struct MarkedPlaceRecord {
    QEL_String map;
    int x = -1;
    int y = -1;
};

struct CharacterRecord {
    static constexpr int EQUIPMENT = 11;  // ring 1, ring 2, helm, necklace, cloak, armor, weapon,
                                          // missile weapon, belt, boots, shield
    static constexpr int BACKPACK = 36;
    static constexpr int SKILLS = 200;
    static constexpr int CLIENT_VALUES = 6;
    static constexpr int MARKS = 3;
    // Bound of the counts a file may give (spellbook entries, found quest items).
    static constexpr int LIST_LIMIT = 1000;
    // Files of this version or less have one marked place.
    static constexpr int SINGLE_MARK_VERSION = 120;

    CharacterRecord();
    ~CharacterRecord();
    CharacterRecord(const CharacterRecord&) = delete;
    CharacterRecord& operator=(const CharacterRecord&) = delete;

    QEL_String name;
    QEL_String familyName;
    int heroClass = 0;
    int graphic = 0;
    int gender = 0;
    // Base values: Body, Mana, Strength, Concentration, Dexterity, Accuracy, Defense, Will Power,
    // Number of Spells, Magic Skill.
    int base[10] = {};
    int maxSpells = 0;
    int magicSkillPerSpell = 0;
    int level = 0;
    int kills = 0;
    int experience = 0;
    int levelsUp = 0;
    int pendingPoints = 0;
    int nextLevel = 0;
    int activeHand = 0;
    int familyFlag = 0;
    int creationChoice = 0;
    int playerKills = 0;
    MarkedPlaceRecord marks[MARKS];
    int clientValues[CLIENT_VALUES] = {};
    int version = 0;
    int skills[SKILLS][2] = {};  // skill id, skill level
    int questFlag = 0;           // 1 with a current quest
    int questNumber = 0;
    // Items: owned by the record when it was read (ownsItems), borrowed from a hero when the
    // record was made for writing. Null where a slot is empty.
    Treasure* equipment[EQUIPMENT] = {};
    Treasure* backpack[BACKPACK] = {};
    // The spellbook from its first entry to its last (the file stores it the other way round).
    std::vector<Treasure*> spellbook;
    std::vector<QEL_String> foundQuestItems;
    bool ownsItems = false;

    // Takes an owned item out of the record (the caller owns it then).
    Treasure* release(Treasure*& slot);
    // Destroys the owned items still held.
    void destroyItems();
};

// Writes the whole record with the given version in its version field. False when any write
// failed.
bool writeCharacterRecord(FILE* f, const CharacterRecord& record, int version);

// Reads a whole record. withItems false reads past the items and keeps none (listing). False,
// with a diagnostic naming what, when the file is damaged beyond use (a count out of bounds);
// a file that ends early gives what was read, the rest as zero and empty.
bool readCharacterRecord(FILE* f, CharacterRecord& record, bool withItems, const char* what);

// The record of a file by its full path. False when it cannot be opened or is damaged.
bool readCharacterFile(const std::string& path, CharacterRecord& record, bool withItems);
// Replaces the file by its full path atomically (temporary file, sync, rename), with the mode
// (AtomicFile's). True only when the new file is in place; otherwise the old one is untouched.
bool writeCharacterFile(const std::string& path, const CharacterRecord& record, int version,
                        int mode = AtomicFile::KEEP_MODE);
