/*
 * Feeds small text files to the readers of spell descriptions, riddles and NPC texts and checks
 * what they answer by number. Each test puts its file into the fixture's folder, loads a fresh
 * reader and compares the texts, with DiagCapture holding the reports. The readers differ in how a
 * missing file shows, so each has its own test for that. Spell descriptions are also compared with
 * a plain scan of the same lines over random files.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/world/NpcText.h"
#include "server/world/RiddleText.h"
#include "server/world/SpellDSC.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/TableFolder.h"

namespace {

class TextTablesTest : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so no table file is carried over; the tests
    // of missing files depend on that and simply write none.
    TableFolder folder;
};

TEST_F(TextTablesTest, SpellDescriptionIsTheFirstLineOfTheCountedRecord) {
    // Stored under another case than the name the reader reports, so loading has to find the file
    // whatever its case.
    folder.copySample("SpellDsc.txt", "spelldsc.TXT");
    SpellDSC d;
    ASSERT_TRUE(d.load());
    struct Case {
        // The position of the record counted from 0. The sample has three records, so 3 and 1000
        // lie past the end and give the default text, while -5 is answered like 0.
        int spell;
        const char* text;
    };
    // The DESCRIPTION# numbers of the sample (1, 1, 40) play no part.
    const Case cases[] = {{0, "A ball of fire. "},  {1, "A shield of earth. "},
                          {2, "A gust of wind. "},  {3, "No Description Available."},
                          {-5, "A ball of fire. "}, {1000, "No Description Available."}};
    for (const Case& c : cases) EXPECT_STREQ(d.getDescription(c.spell).getText(), c.text) << c.spell;
}

TEST_F(TextTablesTest, SpellDescriptionAnswersAsAScanOfTheFileWould) {
    // Record 0: empty block, so its answer is the first line of the next record's block.
    // Record 2: empty block at the end of the file. Record 3: START_TEXT is the last line.
    folder.write("SpellDsc.txt",
                 "DESCRIPTION# 1\nSTART_TEXT\nEND_TEXT\n"
                 "DESCRIPTION# 2\nSTART_TEXT\nsecond\r\nEND_TEXT\n"
                 "DESCRIPTION# 3\nSTART_TEXT\nEND_TEXT\n"
                 "DESCRIPTION# 4\nSTART_TEXT\n");
    SpellDSC d;
    ASSERT_TRUE(d.load());
    // Record 0 is found, its block closes at once and gives an empty answer, but the search stays
    // open, so the next START_TEXT supplies "second". The CR is gone and one blank is added.
    EXPECT_STREQ(d.getDescription(0).getText(), "second ");
    EXPECT_STREQ(d.getDescription(1).getText(), "second ");
    EXPECT_STREQ(d.getDescription(2).getText(), "");
    EXPECT_STREQ(d.getDescription(3).getText(), "");
    // Only four records exist, so the fifth is never found. That gives the default text, whereas a
    // found record without text gives an empty one.
    EXPECT_STREQ(d.getDescription(4).getText(), "No Description Available.");
}

// The request-time scan of the description file, step by step, over the file's lines.
std::string scanForDescription(const std::vector<std::string>& lines, int n) {
    // Stays the answer unless record n is found and a START_TEXT follows it. n must not be
    // negative here: no count would match it, while the reader takes a negative number as 0.
    std::string result = "No Description Available.";
    int count = 0;
    bool found = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.rfind("DESCRIPTION#", 0) == 0) {
            // Compared before counting up, so n is 0 for the first record. The flag is never taken
            // back, which lets blocks of later records answer for an empty one.
            if (count == n) found = true;
            ++count;
        } else if (line.rfind("START_TEXT", 0) == 0 && found) {
            // The line after START_TEXT is taken as text whatever it holds, even a DESCRIPTION#
            // line; only END_TEXT is excepted. If there is no such line, the answer is empty and
            // not the default.
            if (++i == lines.size()) return "";
            if (lines[i].rfind("END_TEXT", 0) == 0) {
                result = "";
            } else {
                return lines[i] + " ";
            }
        }
    }
    return result;
}

TEST_F(TextTablesTest, SpellDescriptionsFromMemoryMatchTheFileScan) {
    // Lines are recognised by how they begin, so START_TEXTS opens a block just as START_TEXT
    // does.
    const char* const kinds[] = {"DESCRIPTION# 1", "START_TEXT", "END_TEXT",
                                 "text a",         "text b",     "START_TEXTS"};
    // A fixed start value makes every run build the same 300 files, so a failure can be repeated.
    unsigned seed = 12345;
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> lines;
        // From 0 to 13 lines; the first round gives 12345 % 14 = 11. A file without lines must
        // load too.
        const int length = static_cast<int>(seed % 14);
        for (int i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            lines.push_back(kinds[(seed >> 16) % 6]);
            // The line's index makes the texts of a file differ, so an answer taken from the wrong
            // block cannot pass as the right one.
            if (lines.back()[0] == 't') lines.back() += std::to_string(i);
        }
        // Needed for a round of length 0, whose inner loop leaves the seed alone: without this
        // step all later rounds would be empty as well.
        seed = seed * 1103515245u + 12345u;
        std::string file;
        for (const std::string& l : lines) file += l + "\n";
        folder.write("SpellDsc.txt", file);
        SpellDSC d;
        ASSERT_TRUE(d.load());
        for (int n = 0; n < 6; ++n) {
            ASSERT_EQ(std::string(d.getDescription(n).getText()), scanForDescription(lines, n)) << file << n;
        }
    }
}

TEST_F(TextTablesTest, SpellDescriptionLinesAreCutAtTheirBuffer) {
    folder.write("SpellDsc.txt", "DESCRIPTION# 1\nSTART_TEXT\n" + std::string(300, 'd') + "\nEND_TEXT\n");
    SpellDSC d;
    ASSERT_TRUE(d.load());
    // Of the 300 characters 255 remain, and the blank that closes a line read whole is not added.
    EXPECT_EQ(std::string(d.getDescription(0).getText()), std::string(255, 'd'));
}

TEST_F(TextTablesTest, MissingSpellDescriptionsTellTheOperatorOnEveryRequest) {
    SpellDSC d;
    DiagCapture diag;
    // Loading fails silently; the report comes with each request, so the two requests below make
    // two. Their answer is empty, not the default text.
    EXPECT_FALSE(d.load());
    EXPECT_EQ(diag.out(), "");
    EXPECT_STREQ(d.getDescription(0).getText(), "");
    EXPECT_STREQ(d.getDescription(4).getText(), "");
    EXPECT_EQ(diag.count("Failed to open SpellDsc.txt\n"), 2);
}

TEST_F(TextTablesTest, RiddlesCarryTheirNumberAndAnswerOver) {
    folder.copySample("Riddles.txt", "RIDDLES.txt", true);
    RiddleText r;
    r.load("table\\Riddles.txt");
    ASSERT_EQ(r.count(), 3);
    // Riddles are looked up by the number in the file, not by position: 4, 9 and 12 are the three
    // records.
    EXPECT_STREQ(r.getRiddle(4).getText(), "The taller I am the younger I am. ");
    EXPECT_STREQ(r.getAnswer(4).getText(), "a candle");
    EXPECT_STREQ(r.getRiddle(9).getText(), "What burns but is never a fire? ");
    EXPECT_STREQ(r.getAnswer(9).getText(), "a candle");  // no answer line of its own
    EXPECT_STREQ(r.getRiddle(12).getText(), "I speak without a mouth and hear without ears. ");
    EXPECT_STREQ(r.getAnswer(12).getText(), "an echo");

    // Captures from here on, so the exact comparison covers just the two failed lookups. The -3 is
    // reported as 0.
    DiagCapture diag;
    EXPECT_STREQ(r.getRiddle(5).getText(), "");
    EXPECT_STREQ(r.getAnswer(-3).getText(), "");
    EXPECT_EQ(diag.out(), "Error Could not find RiddleText [5]\nError Could not find RiddleAnwser [0]\n");
}

TEST_F(TextTablesTest, RiddleFileRules) {
    struct Case {
        const char* name;
        std::string file;
        int count;
        int number;          // of the last record
        const char* answer;  // of the last record
    };
    // A block before any RIDDLE# line is stored under 0. After "RIDDLE_ANSWER " a line end makes
    // the answer empty, but the end of the file leaves the earlier "a" in place. In the last two
    // cases the block with y must not be stored, so the count stays 1.
    const Case cases[] = {
        {"before any number or answer", "START_TEXT\nx\nEND_TEXT\n", 1, 0, ""},
        {"answer line without its blank is ignored", "RIDDLE_ANSWER\nSTART_TEXT\nx\nEND_TEXT\n", 1, 0, ""},
        {"empty answer replaces the old one", "RIDDLE_ANSWER a\nRIDDLE_ANSWER \nSTART_TEXT\nx\nEND_TEXT\n", 1,
         0, ""},
        {"answer cut at the end of the file keeps the old one",
         "RIDDLE# 1\nRIDDLE_ANSWER a\nSTART_TEXT\nx\nEND_TEXT\nRIDDLE_ANSWER ", 1, 1, "a"},
        {"number line without a number ends the loading",
         "RIDDLE# 1\nSTART_TEXT\nx\nEND_TEXT\nRIDDLE#\nSTART_TEXT\ny\nEND_TEXT\n", 1, 1, ""},
        {"block cut by the end of the file is not stored",
         "RIDDLE# 1\nSTART_TEXT\nx\nEND_TEXT\nSTART_TEXT\ny\n", 1, 1, ""},
    };
    for (const Case& c : cases) {
        folder.write("Riddles.txt", c.file);
        RiddleText r;
        r.load("table\\Riddles.txt");
        ASSERT_EQ(r.count(), c.count) << c.name;
        EXPECT_STREQ(r.getAnswer(c.number).getText(), c.answer) << c.name;
        // Every case expects "x ", which also shows that a rejected second block has not
        // overwritten the stored one.
        EXPECT_STREQ(r.getRiddle(c.number).getText(), "x ") << c.name;
    }
}

TEST_F(TextTablesTest, MissingRiddlesFileTellsTheOperator) {
    DiagCapture diag;
    RiddleText r;
    // Gives no result to test, so the count and the report stand for it. Unlike the spell
    // descriptions, this reader reports at loading, with the path as it was passed.
    r.load("table\\Riddles.txt");
    EXPECT_EQ(r.count(), 0);
    EXPECT_EQ(diag.out(), "Failed to open table\\Riddles.txt\n");
}

TEST_F(TextTablesTest, NpcTextsFirstOfANumberWins) {
    folder.copySample("NpcText.txt", "NPCText.txt");
    NpcText t;
    t.load("table\\NpcText.txt");
    ASSERT_EQ(t.count(), 3);
    EXPECT_STREQ(t.getText(1).getText(), "Welcome to the village. ");
    EXPECT_STREQ(t.getText(2).getText(), "The roads are not safe after dark. ");
    // Created after loading, so that only the two failed lookups are compared.
    DiagCapture diag;
    EXPECT_STREQ(t.getText(7).getText(), "");
    EXPECT_STREQ(t.getText(-1).getText(), "");  // taken as 0, which no text has
    EXPECT_EQ(diag.out(), "Error Could not find NPCTEXT [7]\nError Could not find NPCTEXT [0]\n");
}

TEST_F(TextTablesTest, NpcTextFileRules) {
    DiagCapture diag;
    NpcText missing;
    missing.load("table\\NpcText.txt");
    EXPECT_EQ(missing.count(), 0);
    EXPECT_EQ(diag.out(), "");  // skipped without a word

    // The first block comes before any number and is stored under 0. "TEXT#x" has no number and
    // ends the loading, so text 4 is never reached and two texts remain.
    folder.write("NpcText.txt",
                 "START_TEXT\nzero\nEND_TEXT\nTEXT# 3\nSTART_TEXT\nthree\nEND_TEXT\nTEXT#x\n"
                 "TEXT# 4\nSTART_TEXT\nfour\nEND_TEXT\n");
    NpcText t;
    t.load("table\\NpcText.txt");
    ASSERT_EQ(t.count(), 2);
    EXPECT_STREQ(t.getText(0).getText(), "zero ");
    EXPECT_STREQ(t.getText(3).getText(), "three ");
}

}  // namespace
