// The Quests page without the toolkit: its copy of "table\specialQuests.txt", the list of
// quests and the edits of the current one. The page reads the file with the world's own record
// reader, so it sees exactly the quests the world will serve, each record starting from the
// world's defaults. Save writes every quest, numbered 1 .. n by position, through AtomicFile.
//
// Names and clues are single lines on disk: their line breaks are removed. An assignment text
// with a line that begins with END_TEXT, or a completion text with one that begins with
// SUCCESS_END_TEXT, would end its block early and is refused with a box.
#pragma once

#include <string>
#include <vector>

#include "OrrinServer/PageControls.h"

namespace quest_ids {
constexpr int LIST = 1019, ITEM_NAME = 1010, MAP_NAME = 1011, REQ_ITEM_NAME = 1021, GIVER = 1008,
              TAKER = 1014, GRAPHIC = 1020, MIN_LEVEL = 1018, REWARD = 1009, LEVEL_REWARD = 1046,
              ASSIGN_TEXT = 1012, COMPLETE_TEXT = 1013, CLUE1 = 1015, CLUE2 = 1016, CLUE3 = 1017;
constexpr int CLUE_LIMIT = 200;
}  // namespace quest_ids

struct QuestEntry {
    std::string itemName = "Default Item";
    std::string mapName = "Startmap";
    std::string requiredItemName = "None";
    int itemGraphic = 0;
    int minLevel = 0;
    int levelReward = 0;  // 0 no, 1 yes
    std::string giverName = "No Giver";
    std::string takerName = "No Taker";
    int reward = 0;
    std::string assignText = "N/A";
    std::string completeText = "N/A";
    std::string clues[3] = {"No Clue1 yet", "No Clue2 yet", "No Clue3 yet"};
};

struct SpecialQuestsFile {
    static constexpr const char* NAME = "table\\specialQuests.txt";
    // The complete records in file order; false ("Failed to open %s\n") when the file cannot be
    // opened.
    static bool read(const std::string& name, std::vector<QuestEntry>& out);
    static std::string format(const std::vector<QuestEntry>& quests);
    static bool write(const std::string& name, const std::vector<QuestEntry>& quests);
};

class QuestsPageModel {
public:
    // The first activation fills the page; every activation shows the selected quest.
    void activate(PageControls& c);
    // Selection change or double click.
    void showQuest(PageControls& c);
    void add(PageControls& c);
    void modify(PageControls& c);
    void remove(PageControls& c);
    void deleteAll(PageControls& c);
    void reload(PageControls& c);
    // Applies the controls to the current quest first. True when the file was replaced; a
    // refused text or a failed write is told in a box.
    bool save(PageControls& c);

    const std::vector<QuestEntry>& quests() const { return quests_; }
    int current() const { return current_; }

    std::string fileName = SpecialQuestsFile::NAME;

private:
    void fillList(PageControls& c);
    void show(int index, PageControls& c);
    void push(PageControls& c) const;
    // The controls into the page's values; false (with a box) when a text would break the file.
    bool build(const PageControls& c);
    bool applyToCurrent(PageControls& c);

    std::vector<QuestEntry> quests_;
    QuestEntry values_;
    int current_ = 0;
    bool filled_ = false;
};
