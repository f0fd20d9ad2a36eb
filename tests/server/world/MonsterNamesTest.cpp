/*
 * Checks the monster type table that loadMonsterTypes fills from monsters.txt, a list of numbers
 * each followed by a name. Number n becomes the record at index n - 1, and its name is kept in
 * lower case with spaces for underscores. The table is global and a load adds to what is there, so
 * the fixture clears it before and after each test. Each test writes a file, loads it and looks
 * records up by index or by name.
 */
#include <gtest/gtest.h>

#include <string>

#include "server/world/MonsterNames.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/TableFolder.h"

namespace {

class MonsterNamesTest : public ::testing::Test {
protected:
    void SetUp() override { clearMonsterTypes(); }
    void TearDown() override { clearMonsterTypes(); }
    TableFolder folder;
};

TEST_F(MonsterNamesTest, PairsFillTheirRecordsAndLeaveGaps) {
    folder.write("monsters.txt", "3 Cave_Troll\n");
    loadMonsterTypes();
    ASSERT_EQ(monsterTypeCount(), 3);
    // Number 3 makes the table three records long; the two that no pair named keep an empty name
    // and type 0.
    for (int i : {0, 1}) {
        EXPECT_STREQ(monsterTypeAt(i)->getName().getText(), "");
        EXPECT_EQ(monsterTypeAt(i)->type, 0);
    }
    EXPECT_STREQ(monsterTypeAt(2)->getName().getText(), "cave troll");
    EXPECT_EQ(monsterTypeAt(2)->type, 2);
    EXPECT_EQ(findMonsterType("Cave Troll"), monsterTypeAt(2));
    EXPECT_EQ(findMonsterType("Cave_Troll"), nullptr);
    EXPECT_EQ(monsterTypeAt(3), nullptr);
}

TEST_F(MonsterNamesTest, SampleFileAndRepeatedNumbers) {
    folder.copySample("monsters.txt", "Monsters.txt", true);
    loadMonsterTypes();
    ASSERT_EQ(monsterTypeCount(), 4);
    EXPECT_STREQ(monsterTypeAt(1)->getName().getText(), "giant rat");
    MonsterType* first = monsterTypeAt(0);
    // A later pair with the same number renames the record in place.
    folder.write("monsters.txt", "1 Orc 1 Hobgoblin");
    loadMonsterTypes();
    EXPECT_EQ(monsterTypeAt(0), first);
    EXPECT_STREQ(first->getName().getText(), "hobgoblin");
    EXPECT_EQ(findMonsterType("GOBLIN"), nullptr);
    EXPECT_EQ(findMonsterType("HobGoblin"), first);
}

TEST_F(MonsterNamesTest, ReadingStopsAtTheFirstMalformedPair) {
    struct Case {
        const char* name;
        const char* file;
        int count;
    };
    // Reading stops for good at a malformed pair, so "3 C" after "Troll 2" is not reached. Numbers
    // below 1 only lose their own pair: "2 B" still follows and makes two records.
    const Case cases[] = {
        {"empty file", "", 0},
        {"line without a number", "1 A\nTroll 2\n3 C\n", 1},
        {"number without a name", "1 A\n2", 1},
        {"number below 1 is skipped", "0 Zero\n-4 Minus\n2 B\n", 2},
        {"name right after the number", "2Bat\n", 2},
    };
    for (const Case& c : cases) {
        clearMonsterTypes();
        folder.write("monsters.txt", c.file);
        loadMonsterTypes();
        EXPECT_EQ(monsterTypeCount(), c.count) << c.name;
    }
    // The table still holds the last case, where "2Bat" was split after the digit.
    EXPECT_STREQ(monsterTypeAt(1)->getName().getText(), "bat");
}

TEST_F(MonsterNamesTest, HugeNumbersAndLongNamesStayBounded) {
    DiagCapture diag;
    const std::string longName(150, 'W');
    folder.write("monsters.txt", "2147483647 Dragon\n99999999999 Wyrm\n" +
                                     std::to_string(MAX_MONSTER_TYPES + 1) + " Beyond\n2 " + longName +
                                     "\n1 Imp\n");
    loadMonsterTypes();
    EXPECT_EQ(monsterTypeCount(), 2);
    // One report for each number beyond the table's limit, including the one too large for an int;
    // none of them makes the table grow.
    EXPECT_EQ(diag.count("above"), 3);
    EXPECT_EQ(std::string(monsterTypeAt(1)->getName().getText()), std::string(MAX_MONSTER_NAME, 'w'));
    EXPECT_STREQ(monsterTypeAt(0)->getName().getText(), "imp");  // reading went on after the long name
}

TEST_F(MonsterNamesTest, MissingFileLeavesTheTableEmptyWithoutAWord) {
    DiagCapture diag;
    loadMonsterTypes();
    EXPECT_EQ(monsterTypeCount(), 0);
    EXPECT_EQ(findMonsterType("goblin"), nullptr);
    EXPECT_EQ(diag.out(), "");
}

}  // namespace
