// Skill definitions of "table\skills.txt". A skill's identity is its key, a checksum of its
// definition: characters keep keys in their skill slots and character files, so the key rule
// must stay exactly as it is. The server keeps the loaded table; the client keeps the
// definitions it received in a second list.
#pragma once

#include <memory>
#include <vector>

#include "qel/foundation/QEL_String.h"

class KeywordReader;
class MsgBuffer;

class CSkill {
public:
    // majorType
    static constexpr int PSKILL = 0;
    static constexpr int MSKILL = 1;
    // minorType
    static constexpr int ATTACK = 2;
    static constexpr int DEFENSE = 3;
    static constexpr int ABILITY = 4;
    static constexpr int POWER = 5;
    // subType
    static constexpr int TOHIT = 6;
    static constexpr int DAMAGE = 7;
    static constexpr int PARRY = 8;
    static constexpr int DODGE = 9;
    static constexpr int CAPACITY = 10;
    static constexpr int COST = 11;
    static constexpr int STRENGTH = 12;
    static constexpr int DURATION = 13;
    // spellType, monsterType, weaponType, weaponClass without a value
    static constexpr int NONE = 999;
    // List selector of the received definitions (the character 'c'); any other value selects
    // the loaded table.
    static constexpr int RECEIVED = 99;
    static constexpr int CLASS_COUNT = 8;

    CSkill() = default;
    // Reads one record from the current position of a skills file; isValid() tells whether it
    // was complete.
    explicit CSkill(KeywordReader& reader);

    // Every definition field; valid is not compared.
    bool operator==(const CSkill& other) const;

    void computeKey();
    bool hasKey(int value) const { return key == value; }
    int isValid() const { return valid; }

    // Appends one SKILL_RECORD between hold and release, so that a run of records leaves in
    // batches; the caller ends the run with MsgBuffer::send.
    void sendMsg(MsgBuffer& buffer) const;

    // Appends every complete record of the file to the loaded table.
    static void loadTable(const char* fileName);
    static int count(int selector);
    // Null for an index outside 0 .. count - 1.
    static CSkill* at(int index, int selector);
    // -99 when no skill of the list has that key.
    static int indexOfKey(int key, int selector);
    // The received list takes ownership.
    static void addReceived(std::unique_ptr<CSkill> skill);
    // Empties both lists (tests, and a fresh start of the program state).
    static void clearLists();

    QEL_String name;
    int key = 0;
    int skillNumber = 0;
    int majorType = 0;
    int minorType = 0;
    int subType = 0;
    int classAllowed[CLASS_COUNT] = {};
    int level = 0;
    int spellType = 0;
    int monsterType = 0;
    int weaponType = 0;
    int weaponClass = 0;
    int multiplier = 0;
    QEL_String description;
    int valid = 0;
};
