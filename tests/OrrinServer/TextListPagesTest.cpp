// The NPC Text and Riddles pages and their files, read back by the world's own readers.
#include <gtest/gtest.h>

#include <string>

#include "OrrinServer/TextListPages.h"
#include "server/world/NpcText.h"
#include "server/world/RiddleText.h"
#include "tests/support/RecordingOperatorUi.h"
#include "tests/support/TempBase.h"

namespace {

using namespace text_list_ids;

// Runs the NPC Text and Riddles page models on PageControls values and compares their files byte
// for byte, then through the world's NpcText and RiddleText. The path is the same for both pages:
// activate or reload reads the file into the page's list, add, modify and remove change that list
// from the controls, and save writes it out. Until then the file is untouched, except by
// deleteAll, which empties it at once. Reading turns line ends into blanks, so a text read back
// differs slightly from the one typed.
std::vector<std::string> labels(const PageControls& c) {
    return c.entries.at(LIST);
}

TEST(NpcTextPage, FileNumbersAreReplacedFrom900AndTheWorldFindsThem) {
    TempBase base;
    // The numbers 5 and 7, the mixed line ends and the line between the blocks are all there to be
    // lost: the save writes 900 and 901 with plain line feeds and no junk.
    ASSERT_TRUE(base.writeFile("table/NpcText.txt",
                               "TEXT# 5\r\nSTART_TEXT\r\nHello there\r\ntraveller\r\nEND_TEXT\r\n"
                               "junk line\nTEXT# 7\nSTART_TEXT\nSecond\nEND_TEXT\n"));
    NpcTextFields fields;
    NpcTextPageModel page(fields);
    PageControls c;
    page.activate(c);
    EXPECT_EQ(labels(c), (std::vector<std::string>{"Text#1", "Text#2"}));
    EXPECT_EQ(page.headers(), 2);
    EXPECT_EQ(c.selection[LIST], 0);
    // Each line's end becomes a blank.
    EXPECT_EQ(c.text[NPC_TEXT], "Hello there traveller ");

    // A text added in this session keeps its line break in the file, unlike those that were read
    // and joined into one line.
    c.text[NPC_TEXT] = "line one\nline two";
    page.add(c);
    ASSERT_TRUE(page.save());
    EXPECT_EQ(base.readText("table/NpcText.txt"),
              "TEXT# 900\nSTART_TEXT\nHello there traveller \nEND_TEXT\n"
              "TEXT# 901\nSTART_TEXT\nSecond \nEND_TEXT\n"
              "TEXT# 902\nSTART_TEXT\nline one\nline two\nEND_TEXT\n");

    NpcText world;
    world.load("table\\NpcText.txt");
    EXPECT_EQ(world.count(), 3);
    // One blank comes from the page's reading of the line end and was saved with the text; the
    // second comes from the world's own reading.
    EXPECT_STREQ(world.getText(901).getText(), "Second  ");
    EXPECT_STREQ(world.getText(902).getText(), "line one line two ");
}

TEST(NpcTextPage, ListButtonsRelabelAndReloadDropsWhatWasNotSaved) {
    TempBase base;
    ASSERT_TRUE(base.makeFolder("table"));
    NpcTextFields fields;
    NpcTextPageModel page(fields);
    PageControls c;
    page.activate(c);  // no file: an empty list
    EXPECT_TRUE(labels(c).empty());

    for (const char* t : {"one", "two", "three"}) {
        c.text[NPC_TEXT] = t;
        page.add(c);
    }
    EXPECT_EQ(labels(c), (std::vector<std::string>{"Text#1", "Text#2", "Text#3"}));
    // A new text becomes the selected one, so a following modify or remove would act on it.
    EXPECT_EQ(c.selection[LIST], 2);

    // Select copies the chosen text into the edit field; modify and remove then work on the list's
    // selection.
    c.choose(LIST, 1);
    page.select(c);
    EXPECT_EQ(c.text[NPC_TEXT], "two");
    c.text[NPC_TEXT] = "TWO";
    page.modify(c);
    EXPECT_EQ(page.texts()[1].text, "TWO");
    page.remove(c);
    // Labels come from the position, not the text: "three" moves up to index 1 and is now Text#2,
    // while the first text is shown.
    EXPECT_EQ(labels(c), (std::vector<std::string>{"Text#1", "Text#2"}));
    EXPECT_EQ(c.text[NPC_TEXT], "one");
    EXPECT_EQ(page.texts()[1].text, "three");

    // Delete without a selection changes nothing.
    c.selection[LIST] = -1;
    page.remove(c);
    EXPECT_EQ(page.texts().size(), 2u);

    ASSERT_TRUE(page.save());
    // This third text is only in the page's list, so the reload from the file of two drops it.
    c.text[NPC_TEXT] = "unsaved";
    page.add(c);
    page.reload(c);
    EXPECT_EQ(labels(c), (std::vector<std::string>{"Text#1", "Text#2"}));

    page.deleteAll(c);
    EXPECT_TRUE(labels(c).empty());
    // No save was called: deleteAll itself leaves an empty file rather than removing it.
    EXPECT_TRUE(base.exists("table/NpcText.txt"));
    EXPECT_EQ(base.readText("table/NpcText.txt"), "");
}

TEST(NpcTextPage, QuestReceiverTextsAreTakenWhenThePageIsLeft) {
    TempBase base;
    NpcTextFields fields;
    // The page works on this shared struct by reference: activate copies the three texts into the
    // controls, and deactivate writes them back.
    fields.questReceiver = {"a", "b", "c"};
    NpcTextPageModel page(fields);
    PageControls c;
    page.activate(c);
    EXPECT_EQ(c.text[QUEST_RECEIVER_2], "b");
    c.text[QUEST_RECEIVER_1] = "Go away\r\nnow";
    c.text[QUEST_RECEIVER_3] = "Find the giver";
    page.deactivate(c);
    // Line breaks are removed, not replaced by a blank, so the two words run together.
    EXPECT_EQ(fields.questReceiver[0], "Go awaynow");
    EXPECT_EQ(fields.questReceiver[2], "Find the giver");
}

TEST(NpcTextPage, ReadingStopsAtAHeaderWithoutNumberAndDropsACutText) {
    TempBase base;
    std::vector<ListedText> out;
    int headers = 0;
    ASSERT_TRUE(base.writeFile("table/NpcText.txt",
                               "TEXT# 1\nSTART_TEXT\nkept\nEND_TEXT\nTEXT#\nSTART_TEXT\nlost\nEND_TEXT\n"));
    ASSERT_TRUE(NpcTextFile::read(NpcTextFile::NAME, out, headers));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(headers, 1);

    // Cleared so that the one text counted below can only come from this second read.
    out.clear();
    // The last block reaches the end of the file without END_TEXT, so its text is dropped, while
    // the read still succeeds.
    ASSERT_TRUE(base.writeFile("table/NpcText.txt", "TEXT# 1\nSTART_TEXT\nkept\nEND_TEXT\nSTART_TEXT\ncut"));
    ASSERT_TRUE(NpcTextFile::read(NpcTextFile::NAME, out, headers));
    EXPECT_EQ(out.size(), 1u);
}

TEST(RiddlesPage, SavedRiddlesAreNumberedWithTheirAnswersAndTheWorldServesThem) {
    TempBase base;
    ASSERT_TRUE(base.makeFolder("table"));
    RiddlesPageModel page;
    PageControls c;
    page.activate(c);
    struct R {
        const char *text, *answer;
    };
    // The empty answer and the answer with a line break test the one-line answer field: the first
    // is still written as its own line, the second loses its break.
    for (R r : {R{"What walks\non four legs", "man"}, R{"No answer here", ""}, R{"Third", "three\n"}}) {
        c.text[RIDDLE_TEXT] = r.text;
        c.text[RIDDLE_ANSWER] = r.answer;
        page.add(c);
    }
    ASSERT_TRUE(page.save());
    EXPECT_EQ(base.readText("table/Riddles.txt"),
              "RIDDLE# 1\nRIDDLE_ANSWER man\nSTART_TEXT\nWhat walks\non four legs\nEND_TEXT\n"
              "RIDDLE# 2\nRIDDLE_ANSWER \nSTART_TEXT\nNo answer here\nEND_TEXT\n"
              "RIDDLE# 3\nRIDDLE_ANSWER three\nSTART_TEXT\nThird\nEND_TEXT\n");

    page.reload(c);
    ASSERT_EQ(page.texts().size(), 3u);
    EXPECT_EQ(page.texts()[0].text, "What walks on four legs ");
    // The empty answer line keeps its place, so "three" stays with the third riddle instead of
    // moving up to the second.
    EXPECT_EQ(page.texts()[1].answer, "");
    EXPECT_EQ(page.texts()[2].answer, "three");
    c.choose(LIST, 2);
    page.select(c);
    EXPECT_EQ(c.text[RIDDLE_ANSWER], "three");

    RiddleText world;
    world.load("table\\Riddles.txt");
    EXPECT_EQ(world.count(), 3);
    // The world counts riddles from 1, as the file does, while the page's list starts at 0.
    EXPECT_STREQ(world.getAnswer(1).getText(), "man");
    EXPECT_STREQ(world.getAnswer(2).getText(), "");
    EXPECT_STREQ(world.getRiddle(3).getText(), "Third ");
}

TEST(RiddlesPage, AnswersWithoutTextsArePairedByPosition) {
    TempBase base;
    // Answers and texts are gathered in file order, whatever header they stand under. The first
    // riddle has two answers, so "b" goes to the second text and the third is left with none.
    ASSERT_TRUE(base.writeFile("table/Riddles.txt",
                               "RIDDLE# 1\nRIDDLE_ANSWER a\nRIDDLE_ANSWER b\nSTART_TEXT\nt1\nEND_TEXT\n"
                               "RIDDLE# 2\nSTART_TEXT\nt2\nEND_TEXT\nRIDDLE# 3\nSTART_TEXT\nt3\nEND_TEXT\n"));
    std::vector<ListedText> out;
    int headers = 0;
    ASSERT_TRUE(RiddleFile::read(RiddleFile::NAME, out, headers));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].answer, "a");
    EXPECT_EQ(out[1].answer, "b");
    EXPECT_EQ(out[2].answer, "");
    EXPECT_EQ(headers, 3);
}

TEST(TextListPages, ATextThatWouldEndItsBlockIsRefusedAndAFailedSaveIsTold) {
    TempBase base;
    ASSERT_TRUE(
        base.writeFile("table/Riddles.txt", "RIDDLE# 1\nRIDDLE_ANSWER x\nSTART_TEXT\nold\nEND_TEXT\n"));
    RecordingOperatorUi ui;
    RiddlesPageModel page;
    PageControls c;
    page.activate(c);

    // Three bad texts, each tried with add and with modify, give the six boxes counted below. The
    // marker is caught on the first line, after a line feed or a carriage return pair, and with
    // more text behind it.
    for (const char* bad : {"END_TEXT", "first\nEND_TEXT here", "a\r\nEND_TEXTx"}) {
        c.text[RIDDLE_TEXT] = bad;
        page.add(c);
        // Modify needs a selection; row 0 is the riddle that must come through unchanged.
        c.choose(LIST, 0);
        page.modify(c);
    }
    ASSERT_EQ(ui.boxes.size(), 6u);
    EXPECT_EQ(ui.boxes[0].caption, "Text Error");
    ASSERT_EQ(page.texts().size(), 1u);
    EXPECT_EQ(page.texts()[0].text, "old ");
    // Only a line's start counts.
    c.text[RIDDLE_TEXT] = "the END_TEXT inside";
    page.add(c);
    EXPECT_EQ(page.texts().size(), 2u);

    // A folder where the file should be: the rename fails, the box tells it, nothing is lost.
    page.fileName = "table\\Blocked.txt";
    ASSERT_TRUE(base.makeFolder("table/Blocked.txt/inner"));
    // Emptied so that the single box counted next is the one raised by the failed save.
    ui.boxes.clear();
    EXPECT_FALSE(page.save());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "Save Error");
    EXPECT_EQ(ui.boxes[0].text, "Error could not Save File.\nPlease check the file for ReadOnly Attibutes");
    EXPECT_EQ(page.texts().size(), 2u);
    EXPECT_TRUE(base.exists("table/Blocked.txt/inner"));
}

}  // namespace
