/*
 * Moves quests between a keyword text file, the vector quests_ and the control values of a page.
 * Edits travel from the controls through build into values_ and from there into quests_; show
 * takes the way back, copying a quest into values_ and pushing it to the controls. A list row, an
 * index in quests_ and a record's place in the file are the same position, so the list is rebuilt
 * or emptied whenever quests_ changes. Changes stay in memory until save writes the whole vector.
 */
#include "OrrinServer/QuestsPage.h"

#include <algorithm>
#include <cstdio>

#include "OrrinServer/TableFiles.h"
#include "platform/log/Diag.h"
#include "qel/foundation/KeywordReader.h"
#include "qel/foundation/Quest.h"

namespace {

using namespace quest_ids;

int selectedRow(const PageControls& c) {
    auto it = c.selection.find(LIST);
    return it == c.selection.end() ? -1 : it->second;
}

}  // namespace

// Appends to out without clearing it, which is why reload empties the vector first. Reading ends
// at the first record that is not valid; the quests before it are kept and the result is still
// true.
bool SpecialQuestsFile::read(const std::string& name, std::vector<QuestEntry>& out) {
    FILE* f = openPageTable(name);
    if (!f) return false;
    KeywordReader reader(f);
    for (;;) {
        SpecialQuest q(reader);
        if (!q.isValid()) break;
        QuestEntry e;
        e.itemName = q.itemName.getText();
        e.mapName = q.mapName.getText();
        e.requiredItemName = q.requiredItemName.getText();
        e.itemGraphic = q.itemGraphic;
        e.minLevel = q.minLevel;
        e.levelReward = q.levelReward;
        e.giverName = q.giverName.getText();
        e.takerName = q.takerName.getText();
        e.reward = q.reward;
        e.assignText = q.startText.getText();
        e.completeText = q.successText.getText();
        e.clues[0] = q.clue1.getText();
        e.clues[1] = q.clue2.getText();
        e.clues[2] = q.clue3.getText();
        out.push_back(std::move(e));
    }
    std::fclose(f);
    return true;
}

std::string SpecialQuestsFile::format(const std::vector<QuestEntry>& quests) {
    std::string s;
    auto line = [&s](const char* key, const std::string& value) {
        s += std::string(key) + " " + value + "\n";
    };
    // The number comes from the position, so index 0 is written as QUEST#1, and removing a quest
    // renumbers the ones after it at the next save.
    for (size_t k = 0; k < quests.size(); ++k) {
        const QuestEntry& q = quests[k];
        s += "QUEST#" + std::to_string(k + 1) + "\n";
        line("ITEM_NAME", singleLine(q.itemName));
        line("REQ_ITEM_NAME", singleLine(q.requiredItemName));
        line("ITEM_GRAPHIC", std::to_string(q.itemGraphic));
        line("MAP_NAME", singleLine(q.mapName));
        line("TAKER_NAME", singleLine(q.takerName));
        line("GIVER_NAME", singleLine(q.giverName));
        line("LVL_REWARD", std::to_string(q.levelReward));
        line("MIN_LEVEL", std::to_string(q.minLevel));
        line("REWARD", std::to_string(q.reward));
        line("CLUE1", singleLine(q.clues[0]));
        line("CLUE2", singleLine(q.clues[1]));
        line("CLUE3", singleLine(q.clues[2]));
        // These two texts may span lines, so they go between marker lines exactly as typed. That
        // relies on build having refused a text that would close its block early.
        s += "START_TEXT\n" + q.assignText + "\nEND_TEXT\n";
        s += "SUCCESS_START_TEXT\n" + q.completeText + "\nSUCCESS_END_TEXT\n\n";
    }
    return s;
}

bool SpecialQuestsFile::write(const std::string& name, const std::vector<QuestEntry>& quests) {
    return replaceTableFile(name, format(quests));
}

void QuestsPageModel::push(PageControls& c) const {
    const QuestEntry& v = values_;
    c.text[ITEM_NAME] = v.itemName;
    c.text[MAP_NAME] = v.mapName;
    c.text[REQ_ITEM_NAME] = v.requiredItemName;
    c.text[GIVER] = v.giverName;
    c.text[TAKER] = v.takerName;
    c.text[GRAPHIC] = std::to_string(v.itemGraphic);
    c.text[MIN_LEVEL] = std::to_string(v.minLevel);
    c.text[REWARD] = std::to_string(v.reward);
    // Only 0 and 1 have an entry in the No/Yes list; another value from the file, such as 3, shows
    // as no selection. The selection must be set before the next line, because shownEntry reads
    // it.
    c.selection[LEVEL_REWARD] = v.levelReward == 0 || v.levelReward == 1 ? v.levelReward : -1;
    c.text[LEVEL_REWARD] = c.shownEntry(LEVEL_REWARD);
    c.text[ASSIGN_TEXT] = v.assignText;
    c.text[COMPLETE_TEXT] = v.completeText;
    c.text[CLUE1] = v.clues[0];
    c.text[CLUE2] = v.clues[1];
    c.text[CLUE3] = v.clues[2];
}

// Collects everything in a local entry and replaces values_ only after both block texts pass, so a
// refused edit leaves values_ and quests_ as they were.
bool QuestsPageModel::build(const PageControls& c) {
    QuestEntry v;
    v.itemName = singleLine(c.textOf(ITEM_NAME));
    v.mapName = singleLine(c.textOf(MAP_NAME));
    v.requiredItemName = singleLine(c.textOf(REQ_ITEM_NAME));
    v.giverName = singleLine(c.textOf(GIVER));
    v.takerName = singleLine(c.textOf(TAKER));
    // Number fields do not fail: "12 gold" gives 12, and an empty field gives 0.
    v.itemGraphic = leadingNumber(c.textOf(GRAPHIC));
    v.minLevel = leadingNumber(c.textOf(MIN_LEVEL));
    v.reward = leadingNumber(c.textOf(REWARD));
    auto sel = c.selection.find(LEVEL_REWARD);
    v.levelReward = sel == c.selection.end() ? -1 : sel->second;
    v.assignText = c.textOf(ASSIGN_TEXT);
    v.completeText = c.textOf(COMPLETE_TEXT);
    v.clues[0] = singleLine(c.textOf(CLUE1));
    v.clues[1] = singleLine(c.textOf(CLUE2));
    v.clues[2] = singleLine(c.textOf(CLUE3));
    if (!textFitsBlock(v.assignText, "END_TEXT") || !textFitsBlock(v.completeText, "SUCCESS_END_TEXT"))
        return false;
    values_ = std::move(v);
    return true;
}

// An index outside the list changes nothing, which lets callers pass -1 for no selection or 0 for
// a list that may be empty.
void QuestsPageModel::show(int index, PageControls& c) {
    if (index < 0 || index >= static_cast<int>(quests_.size())) return;
    current_ = index;
    c.selection[LIST] = index;
    values_ = quests_[index];
    push(c);
}

void QuestsPageModel::fillList(PageControls& c) {
    std::vector<std::string>& rows = c.entries[LIST];
    rows.clear();
    for (size_t k = 0; k < quests_.size(); ++k) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "Quest# %d ", static_cast<int>(k + 1));
        rows.push_back(buf + quests_[k].itemName);
    }
    // Starts from no selection; show(0) then sets the selection and current_ to 0. An empty list
    // keeps -1, and the other controls keep their contents.
    c.selection[LIST] = -1;
    if (!quests_.empty()) show(0, c);
}

void QuestsPageModel::activate(PageControls& c) {
    if (!filled_) {
        filled_ = true;
        // The entries must exist before push, which looks up the shown text in them. Pushing
        // before the read puts the default values on the page even when the file is absent or
        // holds no quest.
        c.entries[LEVEL_REWARD] = {"No", "Yes"};
        push(c);
        SpecialQuestsFile::read(fileName, quests_);
        fillList(c);
    }
    if (quests_.empty()) return;
    int row = selectedRow(c);
    show(row < 0 ? 0 : row, c);
}

void QuestsPageModel::showQuest(PageControls& c) {
    show(selectedRow(c), c);
}

void QuestsPageModel::add(PageControls& c) {
    if (!build(c)) return;
    quests_.push_back(values_);
    fillList(c);
}

bool QuestsPageModel::applyToCurrent(PageControls& c) {
    // With no quests there is nothing to apply, and that counts as success, so save can still
    // write an empty list.
    if (quests_.empty()) return true;
    if (!build(c)) return false;
    // The clamp keeps the index inside the vector: with 3 quests, a current_ of 5 would write
    // entry 2.
    quests_[std::min<size_t>(current_, quests_.size() - 1)] = values_;
    push(c);
    // The item name is part of the row text, so the rows are rebuilt, and the page then shows the
    // first quest.
    fillList(c);
    return true;
}

void QuestsPageModel::modify(PageControls& c) {
    applyToCurrent(c);
}

void QuestsPageModel::remove(PageControls& c) {
    int row = selectedRow(c);
    if (row < 0 || row >= static_cast<int>(quests_.size())) {
        diagOut("Error in Sel = %d\n", -1);
        return;
    }
    quests_.erase(quests_.begin() + row);
    fillList(c);
    // Shows the quest before the removed one: removing row 3 shows row 2, and removing row 0 shows
    // the quest that moved up into row 0. After the last quest is gone, show finds no row 0 and
    // returns.
    show(std::max(0, row - 1), c);
}

void QuestsPageModel::deleteAll(PageControls& c) {
    quests_.clear();
    c.entries[LIST].clear();
    c.selection[LIST] = -1;
    // values_ is not cleared, so the controls get the last values back and can serve as the start
    // of a new quest.
    push(c);
}

void QuestsPageModel::reload(PageControls& c) {
    quests_.clear();
    SpecialQuestsFile::read(fileName, quests_);
    fillList(c);
}

bool QuestsPageModel::save(PageControls& c) {
    if (!applyToCurrent(c)) return false;
    if (SpecialQuestsFile::write(fileName, quests_)) return true;
    showSaveError();
    return false;
}
