// The Quests page and the special-quests file, read back by the world's loader.
#include <gtest/gtest.h>

#include "OrrinServer/QuestsPage.h"
#include "qel/foundation/Quest.h"
#include "tests/support/RecordingOperatorUi.h"
#include "tests/support/TempBase.h"

namespace {

using namespace quest_ids;

// Drives the Quests page through its controls and checks the text file it saves, both by its exact
// bytes and by loading it into the world's quest table. A helper types a whole quest into the
// controls; Add, Modify, Remove and Save then move data between controls, the page's quest list
// and the file. The base folder is set up first in the tests, since page and loader reach the file
// by a path that the test does not pass as an absolute one.
void typeQuest(PageControls& c, const std::string& item, const std::string& clue1 = "look\nnorth") {
    c.text[ITEM_NAME] = item;
    c.text[MAP_NAME] = "Cave";
    c.text[REQ_ITEM_NAME] = "Key";
    c.text[GIVER] = "Ann";
    c.text[TAKER] = "Bob";
    c.text[GRAPHIC] = "12";
    c.text[MIN_LEVEL] = "3";
    c.text[REWARD] = "250";
    c.choose(LEVEL_REWARD, 1);
    c.text[ASSIGN_TEXT] = "Find it\nfast";
    c.text[COMPLETE_TEXT] = "Well done";
    c.text[CLUE1] = clue1;
    c.text[CLUE2] = "c2";
    c.text[CLUE3] = "c3";
}

TEST(QuestsPage, SavedQuestsAreRenumberedAndTheWorldLoadsThem) {
    TempBase base;
    // Save does not create this folder; without it the save fails, as the last test in this file
    // shows.
    ASSERT_TRUE(base.makeFolder("table"));
    QuestsPageModel page;
    PageControls c;
    page.activate(c);
    // With no file to read, the page starts with default values in the controls.
    EXPECT_EQ(c.text[ITEM_NAME], "Default Item");
    EXPECT_EQ(c.selection[LEVEL_REWARD], 0);

    typeQuest(c, "Ring");
    page.add(c);
    typeQuest(c, "Cup");
    page.add(c);
    // After Add the first quest is the one shown.
    EXPECT_EQ(c.text[ITEM_NAME], "Ring");
    EXPECT_EQ(c.entries[LIST], (std::vector<std::string>{"Quest# 1 Ring", "Quest# 2 Cup"}));
    ASSERT_TRUE(page.save(c));
    std::string file = base.readText("table/specialQuests.txt");
    // Cutting at the second header leaves the first record alone. The line break in the first clue
    // is dropped, giving "looknorth", while the start text keeps its lines between its markers.
    EXPECT_EQ(file.substr(0, file.find("QUEST#2")),
              "QUEST#1\nITEM_NAME Ring\nREQ_ITEM_NAME Key\nITEM_GRAPHIC 12\nMAP_NAME Cave\nTAKER_NAME Bob\n"
              "GIVER_NAME Ann\nLVL_REWARD 1\nMIN_LEVEL 3\nREWARD 250\nCLUE1 looknorth\nCLUE2 c2\nCLUE3 c3\n"
              "START_TEXT\nFind it\nfast\nEND_TEXT\nSUCCESS_START_TEXT\nWell done\nSUCCESS_END_TEXT\n\n");

    // The quest table is shared by the whole process, so it is emptied before the load to make the
    // count exact, and again afterwards so that no later test finds these quests.
    clearSpecialQuests();
    loadSpecialQuests("table\\specialQuests.txt");
    ASSERT_EQ(specialQuestCount(), 2);
    // The file numbers quests from 1 and the table from 0, so QUEST#2 is index 1.
    EXPECT_STREQ(getSpecialQuest(1)->itemName.getText(), "Cup");
    // The loader puts a space after each line of the text, which turns "Find it\nfast" into "Find
    // it fast " with a space at the end.
    EXPECT_STREQ(getSpecialQuest(0)->startText.getText(), "Find it fast ");
    EXPECT_EQ(getSpecialQuest(0)->reward, 250);
    clearSpecialQuests();

    // Deleting the first shifts the second into its place; Save edits made without Modify.
    c.choose(LIST, 0);
    page.remove(c);
    ASSERT_EQ(page.quests().size(), 1u);
    // The new reward exists just in the control at this point. Save has to take it into the quest
    // that is shown, and the reload proves that it reached the file.
    c.text[REWARD] = "7";
    ASSERT_TRUE(page.save(c));
    page.reload(c);
    ASSERT_EQ(page.quests().size(), 1u);
    EXPECT_EQ(page.quests()[0].itemName, "Cup");
    EXPECT_EQ(page.quests()[0].reward, 7);
    EXPECT_EQ(page.quests()[0].clues[0], "looknorth");
}

TEST(QuestsPage, EachRecordStartsFromDefaultsAndOddRewardLevelsShowNoChoice) {
    TempBase base;
    ASSERT_TRUE(base.writeFile(
        "table/specialQuests.txt",
        "QUEST#1\nITEM_NAME A\nCLUE1 first\nLVL_REWARD 5\nSTART_TEXT\nx\nEND_TEXT\n"
        "SUCCESS_START_TEXT\ny\nSUCCESS_END_TEXT\n\n"
        "QUEST#2\nITEM_NAME B\nSTART_TEXT\nx\nEND_TEXT\nSUCCESS_START_TEXT\ny\nSUCCESS_END_TEXT\n"
        "QUEST#3\nITEM_NAME Cut\nSUCCESS_START_TEXT\nnever ended\n"));
    QuestsPageModel page;
    PageControls c;
    page.activate(c);
    // The third record ends before its success text is closed, so it is dropped and two quests
    // remain.
    ASSERT_EQ(page.quests().size(), 2u);
    // The second record has no clue line; the "first" of the record before it must not carry over.
    EXPECT_EQ(page.quests()[1].clues[0], "");
    // A level reward of 5 matches no choice in the list, so nothing is selected. Modify then
    // stores what the control shows, and the 5 becomes -1.
    EXPECT_EQ(c.selection[LEVEL_REWARD], -1);
    page.modify(c);
    EXPECT_EQ(page.quests()[0].levelReward, -1);
}

TEST(QuestsPage, BrokenTextsAndFailedSavesAreTold) {
    TempBase base;
    // The page is not given this object, yet its message boxes end up here, so it has to exist
    // before the page can report anything.
    RecordingOperatorUi ui;
    QuestsPageModel page;
    PageControls c;
    page.activate(c);  // no file, no table folder
    typeQuest(c, "Ring");
    // A line equal to the end marker would close the text early when the file is read back, so Add
    // refuses the quest and adds nothing.
    c.text[COMPLETE_TEXT] = "ok\nSUCCESS_END_TEXT";
    page.add(c);
    EXPECT_TRUE(page.quests().empty());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "Text Error");

    c.text[COMPLETE_TEXT] = "ok";
    page.add(c);
    ASSERT_EQ(page.quests().size(), 1u);
    // The quest is in the list, but there is no table folder to write to. The failure gives a
    // second box and leaves no file behind.
    EXPECT_FALSE(page.save(c));
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].caption, "Save Error");
    EXPECT_FALSE(base.exists("table/specialQuests.txt"));

    ASSERT_TRUE(base.makeFolder("table"));
    page.deleteAll(c);
    // Saving with no quests is a success and leaves an empty text, not an error.
    ASSERT_TRUE(page.save(c));
    EXPECT_EQ(base.readText("table/specialQuests.txt"), "");
}

}  // namespace
