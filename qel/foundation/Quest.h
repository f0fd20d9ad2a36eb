// Quests: the base record sent to clients and the special quests that the operator writes in
// "table\specialQuests.txt". A quest travels as one QUEST_RECORD; a special quest's start text
// follows it in TEXT_LINE pieces.
#pragma once

#include <memory>

#include "qel/foundation/QEL_String.h"

class KeywordReader;
class MsgBuffer;
struct MsgReadCursor;

class Quest {
public:
    Quest() = default;
    // Callers delete special quests through the base.
    virtual ~Quest() = default;

    // Appends one QUEST_RECORD with the given offer mode (0 offered, 999 already held) and sends it.
    virtual void sendMsg(MsgBuffer& buffer, int offerMode);
    virtual void reset() {}

    QEL_String itemName;
    QEL_String requiredItemName;
    int itemGraphic = 0;
    QEL_String successText;
    QEL_String clue1;
    QEL_String clue2;
    QEL_String clue3;
    QEL_String giverName;
    QEL_String takerName;
    int levelReward = 0;
    int minLevel = 0;
    int offerMode = 0;
    int link = 0;
    int plain = 1;
    int questNumber = -1;
    int param1 = 1;
    int param2 = 1;
    int param3 = 1;
    int reward = 100;
    int param4 = -1;
    int param5 = 1;
    int param6 = 1;
    int param7 = 1;

protected:
    // The message's fields; mapName is empty for a plain quest.
    void pushRecord(MsgBuffer& buffer, const QEL_String& mapName) const;
};

class SpecialQuest : public Quest {
public:
    SpecialQuest();
    // Reads one record from the current position of a special-quests file; isValid() tells
    // whether it was complete (read up to its SUCCESS_END_TEXT line).
    explicit SpecialQuest(KeywordReader& reader);

    // QUEST_RECORD with the map name, sent, then the start text as TEXT_LINE pieces of kind 1.
    void sendMsg(MsgBuffer& buffer, int offerMode) override;
    void reset() override {}

    void setStartText(const QEL_String& text) { startText = text; }
    void setMapName(const QEL_String& name) { mapName = name; }
    void setValid(int value) { valid = value; }
    int isValid() const { return valid; }

    // Compares the start text and the map name only.
    bool operator==(const SpecialQuest& other) const;

    QEL_String startText;
    QEL_String mapName;
    int valid = 0;
};

// Appends every complete record of the file to the special-quest list; a file that cannot be
// opened leaves the list as it is.
void loadSpecialQuests(const char* fileName);
// The quest at index, its questNumber set to the index; null outside 0 .. count - 1.
SpecialQuest* getSpecialQuest(int index);
int specialQuestCount();
// Empties the list (tests).
void clearSpecialQuests();

// Reads a QUEST_RECORD (cursor at its type byte) into a new special quest (valid, empty start
// text); null, with the reader's diagnostic, when a field is malformed.
std::unique_ptr<SpecialQuest> readQuestMsg(MsgReadCursor& cursor);
