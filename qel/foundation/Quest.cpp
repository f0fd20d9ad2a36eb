/*
 * Turns the records of a special-quests text file into a process-wide list, and converts quests to
 * and from their network message. Loading builds one SpecialQuest at a time; the reading
 * constructor marks it valid only at the end of its success text, and the loader stops at the
 * first one that is not. pushRecord and readQuestMsg are the two ends of one message layout, so a
 * field added or moved in one must change the same way in the other. The start text is outside
 * that layout and is sent after the record.
 */
#include "qel/foundation/Quest.h"

#include <cstdio>
#include <string>
#include <vector>

#include "qel/foundation/KeywordReader.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"

namespace {

std::vector<std::unique_ptr<SpecialQuest>>& questList() {
    static std::vector<std::unique_ptr<SpecialQuest>> list;
    return list;
}

}  // namespace

void Quest::pushRecord(MsgBuffer& buffer, const QEL_String& mapName) const {
    buffer.putByte(MsgType::QUEST_RECORD);
    buffer.pushInt(offerMode);
    buffer.pushInt(link);
    buffer.pushInt(plain);
    buffer.pushInt(param1);
    buffer.pushInt(param2);
    buffer.pushInt(param3);
    buffer.pushInt(reward);
    buffer.pushInt(questNumber);
    buffer.pushInt(param4);
    buffer.pushInt(param5);
    buffer.pushInt(param6);
    buffer.pushInt(param7);
    buffer.pushString(itemName);
    buffer.pushString(requiredItemName);
    buffer.pushInt(itemGraphic);
    buffer.pushString(giverName);
    buffer.pushString(takerName);
    buffer.pushInt(levelReward);
    buffer.pushInt(minLevel);
    buffer.pushString(mapName);
    buffer.pushString(successText);
}

// The mode is stored first because pushRecord takes it from offerMode, so the quest keeps the mode
// of its last send.
void Quest::sendMsg(MsgBuffer& buffer, int mode) {
    offerMode = mode;
    pushRecord(buffer, QEL_String());
    buffer.send();
}

SpecialQuest::SpecialQuest() {
    plain = 0;
    param3 = 1000;
}

// The default constructor runs first, so a key that the file leaves out keeps its default, such as
// 100 for reward. Lines that match no keyword are skipped.
SpecialQuest::SpecialQuest(KeywordReader& reader) : SpecialQuest() {
    struct TextKey {
        const char* keyword;
        QEL_String SpecialQuest::*field;
    };
    struct NumberKey {
        const char* keyword;
        int SpecialQuest::*field;
    };
    // In the order the lines are matched; QUEST# and the two text blocks are handled apart.
    static const NumberKey REWARD_KEY = {"REWARD", &SpecialQuest::reward};
    static const TextKey ITEM_KEYS[] = {{"ITEM_NAME", &SpecialQuest::itemName},
                                        {"REQ_ITEM_NAME", &SpecialQuest::requiredItemName}};
    static const NumberKey GRAPHIC_KEY = {"ITEM_GRAPHIC", &SpecialQuest::itemGraphic};
    static const TextKey NPC_KEYS[] = {{"TAKER_NAME", &SpecialQuest::takerName},
                                       {"GIVER_NAME", &SpecialQuest::giverName}};
    static const NumberKey LEVEL_KEYS[] = {{"MIN_LEVEL", &SpecialQuest::minLevel},
                                           {"LVL_REWARD", &SpecialQuest::levelReward}};
    static const TextKey LATER_KEYS[] = {{"CLUE1", &SpecialQuest::clue1},
                                         {"CLUE2", &SpecialQuest::clue2},
                                         {"CLUE3", &SpecialQuest::clue3},
                                         {"MAP_NAME", &SpecialQuest::mapName}};

    std::string line;
    std::string text;
    // True means that the keyword matched, even when no number could be read, so the line is not
    // tried against other keys.
    auto number = [&](const NumberKey& k) {
        if (!lineStartsWith(line, k.keyword)) return false;
        readNumberAt(line, std::char_traits<char>::length(k.keyword), this->*k.field);
        return true;
    };
    // Text starts one character further, past the separator: in "ITEM_NAME Sword" the keyword has
    // 9 characters and the text is read from index 10. When readTextAt fails, the field keeps its
    // value.
    auto textValue = [&](const TextKey& k) {
        if (!lineStartsWith(line, k.keyword)) return false;
        if (readTextAt(line, std::char_traits<char>::length(k.keyword) + 1, text)) {
            this->*k.field = QEL_String(text.c_str());
        }
        return true;
    };
    auto anyText = [&](const auto& keys) {
        for (const TextKey& k : keys) {
            if (textValue(k)) return true;
        }
        return false;
    };
    auto anyNumber = [&](const auto& keys) {
        for (const NumberKey& k : keys) {
            if (number(k)) return true;
        }
        return false;
    };

    bool numbered = false;
    while (reader.readLine(line)) {
        if (lineStartsWith(line, "QUEST#")) {
            // A second QUEST# line means this record never got its success text: reading on
            // would fold the next quest into this one, so the record stays incomplete.
            if (numbered || !readNumberAt(line, 6, questNumber)) return;
            numbered = true;
            continue;
        }
        if (number(REWARD_KEY) || anyText(ITEM_KEYS) || number(GRAPHIC_KEY) || anyText(NPC_KEYS) ||
            anyNumber(LEVEL_KEYS) || anyText(LATER_KEYS)) {
            continue;
        }
        if (lineStartsWith(line, "START_TEXT")) {
            std::string block(startText.getText());
            bool complete = reader.readTextBlock(block, "END_TEXT");
            startText = QEL_String(block.c_str());
            if (!complete) return;
            continue;
        }
        // This block closes the record, so the quest's other lines have to come before it; the
        // next record is read from behind it.
        if (lineStartsWith(line, "SUCCESS_START_TEXT")) {
            std::string block(successText.getText());
            bool complete = reader.readTextBlock(block, "SUCCESS_END_TEXT");
            successText = QEL_String(block.c_str());
            if (complete) valid = 1;
            return;
        }
    }
}

void SpecialQuest::sendMsg(MsgBuffer& buffer, int mode) {
    offerMode = mode;
    pushRecord(buffer, mapName);
    buffer.send();
    buffer.sendLongText(1, startText);
}

// A quest rebuilt by readQuestMsg differs from a sent quest that has a start text until that text
// is filled in too.
bool SpecialQuest::operator==(const SpecialQuest& other) const {
    return startText == other.startText && mapName == other.mapName;
}

void loadSpecialQuests(const char* fileName) {
    FILE* file = openTableFile(fileName);
    if (file == nullptr) return;
    KeywordReader reader(file);
    // At the end of the file the constructor yields a quest that is not valid, which ends the
    // loop; an incomplete record ends it the same way. Quests are appended, so loading a file
    // twice lists them twice.
    for (;;) {
        auto quest = std::make_unique<SpecialQuest>(reader);
        if (!quest->isValid()) break;
        questList().push_back(std::move(quest));
    }
    std::fclose(file);
}

// The list keeps ownership. The pointer survives further loading, since a growing vector moves
// only the unique_ptrs, and ends with clearSpecialQuests.
SpecialQuest* getSpecialQuest(int index) {
    auto& list = questList();
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    SpecialQuest* quest = list[index].get();
    // The position replaces the number from the QUEST# line: the first quest gets 0 even if the
    // file says 7.
    quest->questNumber = index;
    return quest;
}

int specialQuestCount() {
    return static_cast<int>(questList().size());
}

void clearSpecialQuests() {
    questList().clear();
}

std::unique_ptr<SpecialQuest> readQuestMsg(MsgReadCursor& cursor) {
    auto quest = std::make_unique<SpecialQuest>();
    SpecialQuest& q = *quest;
    int type = 0;
    // The integers right behind the type byte, in the order pushRecord writes them; the later ones
    // stand between strings and are read below.
    int* const leadingInts[] = {&q.offerMode, &q.link,        &q.plain,  &q.param1, &q.param2, &q.param3,
                                &q.reward,    &q.questNumber, &q.param4, &q.param5, &q.param6, &q.param7};
    if (!readByte(cursor, type)) return nullptr;
    for (int* field : leadingInts) {
        if (!readInt(cursor, *field)) return nullptr;
    }
    // Evaluation runs left to right and stops at the first failure, so the fields are read in
    // message order; a half-filled quest is freed on return.
    if (!readString(cursor, q.itemName) || !readString(cursor, q.requiredItemName) ||
        !readInt(cursor, q.itemGraphic) || !readString(cursor, q.giverName) ||
        !readString(cursor, q.takerName) || !readInt(cursor, q.levelReward) || !readInt(cursor, q.minLevel) ||
        !readString(cursor, q.mapName) || !readString(cursor, q.successText)) {
        return nullptr;
    }
    q.valid = 1;
    return quest;
}
