/*
 * Reads skill definitions from a keyword text file, gives each a checksum key, and keeps skills in
 * two process-wide lists, one loaded and one received. The reading constructor takes lines up to a
 * complete description block and then computes the key, so a valid skill from a file has its key.
 * The lookup functions pick a list by selector, and addReceived fills the received one. sendMsg
 * writes the definition field by field, without the description.
 */
#include "qel/foundation/Skill.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "qel/foundation/KeywordReader.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"

namespace {

using SkillList = std::vector<std::unique_ptr<CSkill>>;

SkillList& loadedTable() {
    static SkillList list;
    return list;
}

SkillList& receivedList() {
    static SkillList list;
    return list;
}

SkillList& chosenList(int selector) {
    return selector == CSkill::RECEIVED ? receivedList() : loadedTable();
}

struct Word {
    const char* text;
    std::size_t compared;  // characters compared, as the table files have always been read
    int value;
};

// Compares the word after a type keyword; leaves field unchanged when none matches.
template <std::size_t N>
void matchWord(const std::string& line, std::size_t pos, const Word (&words)[N], int& field) {
    // compare throws std::out_of_range for a start beyond the end: a bare "MAJOR_TYPE" has 10
    // characters while pos is 11.
    if (pos > line.size()) return;  // the keyword ends the file's last line
    for (const Word& w : words) {
        if (line.compare(pos, w.compared, w.text, w.compared) == 0) {
            field = w.value;
            return;
        }
    }
}

const Word MAJOR_WORDS[] = {{"PSKILL", 6, CSkill::PSKILL}, {"MSKILL", 6, CSkill::MSKILL}};
// Six letters decide for DEFENSE and ABILITY, so a word that starts with "DEFENS" gives DEFENSE
// whatever follows.
const Word MINOR_WORDS[] = {{"ATTACK", 6, CSkill::ATTACK},
                            {"DEFENSE", 6, CSkill::DEFENSE},
                            {"ABILITY", 6, CSkill::ABILITY},
                            {"POWER", 5, CSkill::POWER}};
const Word SUB_WORDS[] = {{"TOHIT", 5, CSkill::TOHIT},       {"DAMAGE", 6, CSkill::DAMAGE},
                          {"PARRY", 5, CSkill::PARRY},       {"DODGE", 5, CSkill::DODGE},
                          {"CAPACITY", 8, CSkill::CAPACITY}, {"COST", 4, CSkill::COST},
                          {"STRENGTH", 8, CSkill::STRENGTH}, {"DURATION", 8, CSkill::DURATION}};

}  // namespace

CSkill::CSkill(KeywordReader& reader) {
    static const char* const CLASS_KEYS[CLASS_COUNT] = {"CLASS1", "CLASS2", "CLASS3", "CLASS4",
                                                        "CLASS5", "CLASS6", "CLASS7", "CLASS8"};
    // Keyword, number position and field of the plain number lines.
    struct NumberKey {
        const char* keyword;
        // Index just behind the separator, keyword length + 1: 6 for the five letters of LEVEL.
        std::size_t pos;
        int CSkill::*field;
    };
    static const NumberKey NUMBER_KEYS[] = {{"LEVEL", 6, &CSkill::level},
                                            {"SPELL_TYPE", 11, &CSkill::spellType},
                                            {"MONSTER_TYPE", 13, &CSkill::monsterType},
                                            {"WEAPON_TYPE", 12, &CSkill::weaponType},
                                            {"WEAPON_CLASS", 13, &CSkill::weaponClass},
                                            {"SKILL_MULT", 11, &CSkill::multiplier}};

    std::string line;
    std::string text;
    while (reader.readLine(line)) {
        if (lineStartsWith(line, "SKILL#")) {
            // Unlike the other number lines, a SKILL# line without a readable number ends the
            // record as incomplete.
            if (!readNumberAt(line, 6, skillNumber)) return;
            continue;
        }
        if (lineStartsWith(line, "SNAME")) {
            // The name enters the key, so a change to which characters are kept here would change
            // the keys of existing skills.
            if (readTextAt(line, 5, text)) name = QEL_String(text.c_str());
            continue;
        }
        if (lineStartsWith(line, "MAJOR_TYPE")) {
            matchWord(line, 11, MAJOR_WORDS, majorType);
            continue;
        }
        if (lineStartsWith(line, "MINOR_TYPE")) {
            matchWord(line, 11, MINOR_WORDS, minorType);
            continue;
        }
        if (lineStartsWith(line, "SUB_TYPE")) {
            matchWord(line, 9, SUB_WORDS, subType);
            continue;
        }
        bool matched = false;
        for (int i = 0; i < CLASS_COUNT && !matched; ++i) {
            if (lineStartsWith(line, CLASS_KEYS[i])) {
                readNumberAt(line, 6, classAllowed[i]);
                matched = true;
            }
        }
        for (const NumberKey& k : NUMBER_KEYS) {
            if (matched) break;
            if (lineStartsWith(line, k.keyword)) {
                readNumberAt(line, k.pos, this->*k.field);
                matched = true;
            }
        }
        if (matched) continue;
        // The description closes the record, so the other lines have to come before it. The key is
        // computed here, once the fields it sums are final.
        if (lineStartsWith(line, "START_TEXT")) {
            std::string block;
            bool complete = reader.readTextBlock(block);
            description = QEL_String(block.c_str());
            if (!complete) return;
            computeKey();
            valid = 1;
            return;
        }
    }
}

bool CSkill::operator==(const CSkill& o) const {
    for (int i = 0; i < CLASS_COUNT; ++i) {
        if (classAllowed[i] != o.classAllowed[i]) return false;
    }
    return name == o.name && key == o.key && skillNumber == o.skillNumber && majorType == o.majorType &&
           minorType == o.minorType && subType == o.subType && level == o.level &&
           description == o.description && spellType == o.spellType && monsterType == o.monsterType &&
           weaponType == o.weaponType && weaponClass == o.weaponClass && multiplier == o.multiplier;
}

// Adds the name's bytes and nine numbers. For the name "AB" (65 + 66), types 0, 2 and 6, level 3,
// multiplier 10 and 999 in the other four, the key is 131 + 21 + 3996 = 4148. Skill number, class
// flags and description are left out, so skills that differ only there share a key.
void CSkill::computeKey() {
    // Two's-complement wrap-around, as the stored keys were computed.
    uint32_t sum = 0;
    for (const char* p = name.getText(); *p != '\0'; ++p) {
        // The cast to signed char gives the same sum whether plain char is signed or not: byte
        // 0xE9 adds -23.
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    }
    const int parts[] = {majorType, minorType,   subType,    level,      multiplier,
                         spellType, monsterType, weaponType, weaponClass};
    for (int v : parts) sum += static_cast<uint32_t>(v);
    key = static_cast<int32_t>(sum);
}

// The order of the pushes is the message layout, with the class flags between subType and level.
// The stored key is sent as it is, so computeKey must run first after a field it sums has changed.
void CSkill::sendMsg(MsgBuffer& buffer) const {
    buffer.hold();
    buffer.putByte(MsgType::SKILL_RECORD);
    buffer.pushString(name);
    buffer.pushInt(skillNumber);
    buffer.pushInt(key);
    buffer.pushInt(majorType);
    buffer.pushInt(minorType);
    buffer.pushInt(subType);
    for (int flag : classAllowed) buffer.pushInt(flag);
    buffer.pushInt(level);
    buffer.pushInt(spellType);
    buffer.pushInt(monsterType);
    buffer.pushInt(weaponType);
    buffer.pushInt(weaponClass);
    buffer.pushInt(multiplier);
    buffer.release();
}

void CSkill::loadTable(const char* fileName) {
    FILE* file = openTableFile(fileName);
    if (file == nullptr) {
        char text[1100];
        std::snprintf(text, sizeof text, "Failed to open %s\n", fileName);
        showTableNotice(text, "Error");
        return;
    }
    KeywordReader reader(file);
    // The end of the file and an incomplete record both yield a skill that is not valid; the loop
    // stops at either, and the unique_ptr frees that last object.
    for (;;) {
        auto skill = std::make_unique<CSkill>(reader);
        if (!skill->isValid()) break;
        loadedTable().push_back(std::move(skill));
    }
    std::fclose(file);
}

int CSkill::count(int selector) {
    return static_cast<int>(chosenList(selector).size());
}

// The list keeps ownership; the pointer survives later additions, since only the unique_ptrs move,
// and ends with clearLists.
CSkill* CSkill::at(int index, int selector) {
    SkillList& list = chosenList(selector);
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[index].get();
}

int CSkill::indexOfKey(int key, int selector) {
    SkillList& list = chosenList(selector);
    for (std::size_t i = 0; i < list.size(); ++i) {
        // When several skills share a key, the first in the list is found.
        if (list[i]->hasKey(key)) return static_cast<int>(i);
    }
    // Negative, so passing it on to at gives null.
    return -99;
}

void CSkill::addReceived(std::unique_ptr<CSkill> skill) {
    // A null skill is dropped, because indexOfKey dereferences the entries without a check.
    if (skill) receivedList().push_back(std::move(skill));
}

void CSkill::clearLists() {
    loadedTable().clear();
    receivedList().clear();
}
