/*
 * Builds mon95.dat files in memory and checks what MonsterSourceTypes makes of them. Mon95Writer
 * collects the bytes, and load() writes them to the folder and reads them back through the
 * constructor. The records refer to monsters by name, so the monster type table has to be loaded
 * first, which SetUp does. A source type is found by key and level and holds entries of three
 * kinds, each a monster type with a count scaled by the multiplier.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/world/MonsterNames.h"
#include "server/world/MonsterSourceTypes.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/TableFolder.h"
#include "tools/worldgen/WorldGen.h"

namespace {

// Writes source-type files as the editor does: big-endian ints, strings as a count with the
// terminating zero and the bytes.
struct Kind {
    std::string name = "none";
    int count = 0;
};

class Mon95Writer {
public:
    // The number in the file is one more than the records that are read: 6 goes with five records,
    // and 1 means none. The writer doesn't check it, so a test can claim more than it writes.
    Mon95Writer& count(int n) {
        putInt(n);
        return *this;
    }
    // Entries are numbered from 1 in the file and from 0 in getEntry. A kind left out is written
    // as "none" with count 0, since the three kinds have fixed places.
    Mon95Writer& record(const std::string& key, int level, int entry, Kind a, Kind b = {}, Kind c = {},
                        int respawn = 5) {
        putString(key);
        putInt(level);
        putInt(entry);
        for (const Kind& k : {a, b, c}) {
            putString(k.name);
            putInt(k.count);
        }
        putInt(respawn);
        return *this;
    }
    const std::string& bytes() const { return bytes_; }

private:
    void putInt(int v) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes_ += static_cast<char>((v >> shift) & 0xFF);
    }
    void putString(const std::string& s) {
        putInt(static_cast<int>(s.size()) + 1);
        bytes_ += s;
        bytes_ += '\0';
    }
    std::string bytes_;
};

class MonsterSourceTypesTest : public ::testing::Test {
protected:
    void SetUp() override {
        clearMonsterTypes();
        folder.write("monsters.txt", "1 Small_Rat\n2 Cave_Troll\n3 Goblin\n");
        loadMonsterTypes();
    }
    void TearDown() override { clearMonsterTypes(); }

    MonsterSourceTypes load(const Mon95Writer& w, int multiplier = 100) {
        folder.write("mon95.dat", w.bytes());
        return MonsterSourceTypes(MONSTER_SOURCE_FILE, multiplier);
    }
    // Starts at -1 so that a call which leaves the count alone can't pass for a count of 0.
    static int countOf(const MonsterSourceType* t, int entry, int kind) {
        int n = -1;
        t->getEntry(entry, kind, n);
        return n;
    }

    TableFolder folder;
    DiagCapture diag;
};

// The first three letters are digits in base 27 with a as 1: "ba" is 2 * 27 + 1 = 55, and a fourth
// letter adds nothing. The level is only checked against its range and doesn't change the index:
// "abc" is 786 at 0 and at 30.
TEST(MonsterSourceKeyTest, LettersGiveTheIndex) {
    struct Case {
        const char* key;
        int level;
        int index;
    } cases[] = {{"a", 1, 1},
                 {"z", 1, 26},
                 {"aa", 1, 28},
                 {"ba", 1, 55},
                 {"aaa", 1, 757},
                 {"zzz", 1, 19682},
                 {"abcd", 1, 1 * 729 + 2 * 27 + 3},
                 {"", 1, -1},
                 {"aB", 1, -1},
                 {"a1", 1, -1},
                 {"abc", 30, 786},
                 {"abc", 31, -1},
                 {"abc", -1, -1},
                 {"abc", 0, 786}};
    for (const Case& c : cases)
        EXPECT_EQ(MonsterSourceTypes::keyIndex(QEL_String(c.key), c.level), c.index)
            << c.key << " " << c.level;
}

TEST_F(MonsterSourceTypesTest, RecordsFillTheirEntriesAndScaleOnce) {
    Mon95Writer w;
    w.count(6)
        .record("rat", 1, 1, {"small rat", 3}, {"Cave Troll", 1}, {"none", 7}, 2)
        .record("rat", 1, 1, {"none", 9}, {"goblin", 2}, {}, 0)  // replaces kind 1 only
        .record("gob", 31, 1, {"goblin", 1})                     // level out of range
        .record("gob", 30, 30, {"goblin", 4})
        .record("orc", 1, 0, {"goblin", 4}, {}, {}, 9);  // entry 0: only the respawn time
    MonsterSourceTypes types = load(w, 150);
    const MonsterSourceType* rat = types.find(QEL_String("rat"), 1);
    ASSERT_NE(rat, nullptr);
    int n = 0;
    EXPECT_EQ(rat->getEntry(0, 0, n), findMonsterType("small rat"));
    // The second record leaves kind 0 alone, and its count must not be scaled again: 3 gives 4.5
    // and so 5, while a second pass would give 8.
    EXPECT_EQ(n, 5);  // 3 at 150 %
    EXPECT_EQ(rat->getEntry(0, 1, n), findMonsterType("goblin"));
    EXPECT_EQ(n, 3);
    EXPECT_EQ(countOf(rat, 0, 2), 0);
    EXPECT_EQ(rat->getRespawnMinutes(), 5);  // the last record decides; 0 reads as 5
    const MonsterSourceType* gob = types.find(QEL_String("gob"), 30);
    ASSERT_NE(gob, nullptr);
    EXPECT_EQ(countOf(gob, 29, 0), 6);
    EXPECT_EQ(countOf(gob, 0, 0), 0);
    const MonsterSourceType* orc = types.find(QEL_String("orc"), 1);
    ASSERT_NE(orc, nullptr);
    EXPECT_EQ(orc->getRespawnMinutes(), 9);
    for (int e = 0; e < MonsterSourceType::ENTRIES; e++) EXPECT_EQ(countOf(orc, e, 0), 0);
    // Out of range entries give the empty type and no monsters.
    MonsterType* empty = orc->getEntry(30, 0, n);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(orc->getEntry(-1, 3, n), empty);
    EXPECT_EQ(types.find(QEL_String("zzz"), 1), nullptr);
}

// Halves round up: 1 at 150 % is 1.5 and gives 2, while 1 at 125 % gives 1. A multiplier of 50
// counts as 100, and 600 as 500, so 2 becomes 10.
TEST_F(MonsterSourceTypesTest, MultiplierHeldTo100To500) {
    MonsterSourceTypes t;
    struct Case {
        int multiplier, count, scaled;
    } cases[] = {{150, 3, 5}, {150, 1, 2},  {125, 1, 1}, {125, 2, 3}, {125, 0, 0},
                 {50, 3, 3},  {600, 2, 10}, {100, 7, 7}, {500, 2, 10}};
    for (const Case& c : cases) {
        t.setMultiplier(c.multiplier);
        EXPECT_EQ(t.scaledCount(c.count), c.scaled) << c.multiplier << " " << c.count;
    }
}

TEST_F(MonsterSourceTypesTest, EmptyMissingAndDamagedFiles) {
    {
        MonsterSourceTypes types(MONSTER_SOURCE_FILE, 100);
        EXPECT_TRUE(diag.contains("Could Not Open mon95.dat...\n"));
    }
    diag.clear();
    load(Mon95Writer().count(0));
    EXPECT_TRUE(diag.contains("Mon95.Dat is Empty\n"));
    diag.clear();
    // Count 1 holds no record.
    MonsterSourceTypes none = load(Mon95Writer().count(1).record("rat", 1, 1, {"small rat", 1}));
    EXPECT_EQ(none.find(QEL_String("rat"), 1), nullptr);
    EXPECT_EQ(diag.out(), "");

    // A count far beyond the records loads what is there and stops at the end of the file.
    Mon95Writer three;
    three.count(0x7FFFFFFF)
        .record("aa", 1, 1, {"goblin", 1})
        .record("bb", 1, 1, {"goblin", 1})
        .record("cc", 1, 1, {"goblin", 1});
    MonsterSourceTypes loaded = load(three);
    for (const char* key : {"aa", "bb", "cc"}) EXPECT_NE(loaded.find(QEL_String(key), 1), nullptr) << key;
    EXPECT_TRUE(diag.contains("mon95.dat ends inside record 4"));

    // A record cut inside its fields is not used; a string size beyond the file ends the load.
    std::string cut =
        Mon95Writer().count(3).record("aa", 1, 1, {"goblin", 1}).record("bb", 1, 1, {"goblin", 1}).bytes();
    // Takes half of the last int, the respawn time of "bb", so that record is incomplete while
    // "aa" before it is whole.
    cut.resize(cut.size() - 2);
    folder.write("mon95.dat", cut);
    MonsterSourceTypes partial(MONSTER_SOURCE_FILE, 100);
    EXPECT_NE(partial.find(QEL_String("aa"), 1), nullptr);
    EXPECT_EQ(partial.find(QEL_String("bb"), 1), nullptr);
    // The length 4 is passed because the bytes begin with zeros, where a plain C string would end.
    // They announce a string of 10000 bytes, and only two follow.
    std::string huge = Mon95Writer().count(2).bytes() + std::string("\x00\x00\x27\x10", 4) + "ab";
    folder.write("mon95.dat", huge);
    MonsterSourceTypes refused(MONSTER_SOURCE_FILE, 100);
    EXPECT_EQ(refused.find(QEL_String("ab"), 1), nullptr);
}

TEST_F(MonsterSourceTypesTest, LongNamesAreCutToTheirFirst39Characters) {
    clearMonsterTypes();
    const std::string name39(39, 'q');
    folder.write("monsters.txt", "1 " + name39 + "\n");
    loadMonsterTypes();
    // The file's name has 43 characters and matches the 39-character type only after the cut;
    // without it the count would not be 2.
    MonsterSourceTypes types = load(Mon95Writer().count(2).record("q", 1, 1, {name39 + "tail", 2}));
    const MonsterSourceType* q = types.find(QEL_String("q"), 1);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(countOf(q, 0, 0), 2);
}

TEST_F(MonsterSourceTypesTest, SampleWorldTableNamesItsMonsters) {
    // Drops the three types from SetUp, so that the names can only come from the sample world's
    // own monsters.txt.
    clearMonsterTypes();
    std::string error;
    ASSERT_TRUE(writeSampleWorld(folder.base().path(), &error)) << error;
    loadMonsterTypes();
    MonsterSourceTypes types(MONSTER_SOURCE_FILE, 100);
    EXPECT_EQ(diag.out(), "");
    int found = 0;
    for (int index = 0; index <= MonsterSourceTypes::MAX_INDEX; index++) {
        const MonsterSourceType* t = types.getType(index);
        // Most letter combinations have no source type, and getType gives null for them; the 11
        // that exist must have monsters in all their entries.
        if (!t) continue;
        found++;
        EXPECT_EQ(t->getRespawnMinutes(), 5);
        for (int e = 0; e < MonsterSourceType::ENTRIES; e++)
            EXPECT_GT(countOf(t, e, 0), 0) << index << " " << e;
    }
    EXPECT_EQ(found, 11);
}

}  // namespace
