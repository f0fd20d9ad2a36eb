/*
 * Checks how CSkill turns the text of a skill table into a list of skills, and a skill into bytes
 * for sending. Most tests write a file through TableFolder, load it with loadTable() and read the
 * outcome through count(), at() and indexOfKey(). The lists are static and loading appends to
 * them, so the fixture empties them before and after each test. The last two tests skip the file
 * and pass a skill through a MsgBuffer to a CapturingSender.
 */
#include <gtest/gtest.h>

#include <string>

#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/Skill.h"
#include "tests/support/CapturingSender.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/TableFolder.h"

namespace {

// Builds one complete record with LF line ends. The parts not passed in are fixed, so in the key
// they always add 0 + 3 + 8 for the type words, 2 for the multiplier and 4 * 999 for the spell,
// monster and weapon fields.
std::string record(int number, const std::string& name, int level, const std::string& text) {
    return "SKILL#" + std::to_string(number) + "\nSNAME " + name +
           "\nMAJOR_TYPE PSKILL\nMINOR_TYPE DEFENSE\nSUB_TYPE PARRY\nCLASS1 1\nCLASS8 1\nLEVEL " +
           std::to_string(level) + "\nSPELL_TYPE 999\nMONSTER_TYPE 999\nWEAPON_TYPE 999\nWEAPON_CLASS 999\n" +
           "SKILL_MULT 2\nSTART_TEXT\n" + text + "\nEND_TEXT\n";
}

// The key rule written out independently: signed name bytes plus the nine key fields.
int expectedKey(const CSkill& s) {
    int sum = 0;
    // The cast matters where plain char is unsigned: the byte 0xE9 has to count as -23, not 233.
    for (const char* p = s.name.getText(); *p; ++p) sum += static_cast<signed char>(*p);
    return sum + s.majorType + s.minorType + s.subType + s.level + s.multiplier + s.spellType +
           s.monsterType + s.weaponType + s.weaponClass;
}

class SkillTest : public ::testing::Test {
protected:
    void SetUp() override { CSkill::clearLists(); }
    void TearDown() override { CSkill::clearLists(); }
    TableFolder folder;
};

TEST_F(SkillTest, LoadsCompleteRecordsAndStopsAtTheOneCutOff) {
    // First record LF, second CR LF, third cut off before its END_TEXT.
    std::string lf = record(1, "Shield Wall", 4, "Blocks more blows.");
    std::string crlf = TableFolder::withCrLf(record(2, "Parry", 7, "Turns blades aside."));
    std::string cut = "SKILL#3\nSNAME Lost\nSTART_TEXT\nno end\n";
    folder.write("skills.txt", lf + crlf + cut);

    CSkill::loadTable("table\\skills.txt");
    ASSERT_EQ(CSkill::count(0), 2);
    const CSkill* a = CSkill::at(0, 0);
    const CSkill* b = CSkill::at(1, 0);
    // The blank after the SNAME keyword stays in the name, and so adds 32 to the key.
    EXPECT_STREQ(a->name.getText(), " Shield Wall");
    EXPECT_STREQ(b->name.getText(), " Parry");  // no CR left in the name or the key
    EXPECT_STREQ(b->description.getText(), "Turns blades aside. ");
    EXPECT_EQ(b->skillNumber, 2);
    EXPECT_EQ(b->level, 7);
    EXPECT_EQ(b->valid, 1);
    // For the second record the name gives 558, the type words, level and multiplier give 0 + 3 +
    // 8 + 7 + 2 = 20, and the four 999 fields give 3996, together 4574.
    for (const CSkill* s : {a, b}) EXPECT_EQ(s->key, expectedKey(*s));
    // The CR LF record has exactly the key of the same record written with LF.
    EXPECT_EQ(b->key, 32 + 'P' + 'a' + 'r' + 'r' + 'y' + 0 + 3 + 8 + 7 + 2 + 999 * 4);
    // An index past either end yields null, so a caller can walk the list until at() returns
    // nothing.
    EXPECT_EQ(CSkill::at(2, 0), nullptr);
    EXPECT_EQ(CSkill::at(-1, 0), nullptr);
}

TEST_F(SkillTest, SampleFileSetsEveryKeyword) {
    // The copy is stored under a name in different case from the one loaded below, so the test
    // also needs a file lookup that ignores case.
    folder.copySample("skills.txt", "Skills.TXT");
    CSkill::loadTable("table\\skills.txt");
    ASSERT_EQ(CSkill::count(0), 2);
    const CSkill& s = *CSkill::at(0, 0);
    EXPECT_STREQ(s.name.getText(), " Sword Mastery");
    EXPECT_EQ(s.skillNumber, 1);
    EXPECT_EQ(s.majorType, CSkill::PSKILL);
    EXPECT_EQ(s.minorType, CSkill::ATTACK);
    EXPECT_EQ(s.subType, CSkill::TOHIT);
    const int classes[8] = {1, 1, 1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(s.classAllowed[i], classes[i]) << i;
    EXPECT_EQ(s.level, 5);
    EXPECT_EQ(s.spellType, 999);
    EXPECT_EQ(s.monsterType, 999);
    EXPECT_EQ(s.weaponType, 2);
    EXPECT_EQ(s.weaponClass, 0);
    EXPECT_EQ(s.multiplier, 3);
    EXPECT_STREQ(s.description.getText(), "Better aim with edged weapons. ");
    // The second record uses a different word for each of the three type keywords.
    const CSkill& m = *CSkill::at(1, 0);
    EXPECT_EQ(m.majorType, CSkill::MSKILL);
    EXPECT_EQ(m.minorType, CSkill::POWER);
    EXPECT_EQ(m.subType, CSkill::DURATION);
}

TEST_F(SkillTest, TypeWordsAreComparedOnTheirFixedLengths) {
    struct Case {
        const char* line;
        // A pointer to member lets each row name the field its line must set; the loop at the end
        // reads it with ->*.
        int CSkill::*field;
        int value;
    };
    // Longer words still match when their compared beginning fits: DEFENSIVE counts as DEFENSE and
    // ABILITIES as ABILITY. A word that matches nothing, such as the lower-case speed, leaves the
    // field at 0.
    const Case cases[] = {
        {"MAJOR_TYPE MSKILL", &CSkill::majorType, CSkill::MSKILL},
        {"MAJOR_TYPE NONE", &CSkill::majorType, 0},
        {"MINOR_TYPE DEFENSIVE", &CSkill::minorType, CSkill::DEFENSE},
        {"MINOR_TYPE ABILITIES", &CSkill::minorType, CSkill::ABILITY},
        {"MINOR_TYPE POWERS", &CSkill::minorType, CSkill::POWER},
        {"SUB_TYPE DAMAGE", &CSkill::subType, CSkill::DAMAGE},
        {"SUB_TYPE DODGE", &CSkill::subType, CSkill::DODGE},
        {"SUB_TYPE CAPACITY", &CSkill::subType, CSkill::CAPACITY},
        {"SUB_TYPE COST", &CSkill::subType, CSkill::COST},
        {"SUB_TYPE STRENGTH", &CSkill::subType, CSkill::STRENGTH},
        {"SUB_TYPE speed", &CSkill::subType, 0},
    };
    std::string file;
    for (const Case& c : cases)
        file += std::string("SKILL#1\nSNAME x\n") + c.line + "\nSTART_TEXT\nEND_TEXT\n";
    folder.write("skills.txt", file);
    CSkill::loadTable("table\\skills.txt");
    // This has to hold before the loop runs, since the loop uses the list index to look up the
    // case that produced the record.
    ASSERT_EQ(CSkill::count(0), static_cast<int>(std::size(cases)));
    for (int i = 0; i < CSkill::count(0); ++i) {
        EXPECT_EQ(CSkill::at(i, 0)->*cases[i].field, cases[i].value) << cases[i].line;
    }
}

TEST_F(SkillTest, KeywordsCutShortByTheEndOfTheFileAreHarmless) {
    // The file ends directly after the keyword, without a value or a line end. The complete record
    // in front must survive and the unfinished one must not be added.
    for (const char* last : {"MAJOR_TYPE", "SUB_TYPE", "LEVEL", "SNAME", "SKILL#", "START_TEXT"}) {
        // Loading appends, so without this the count would grow by one with each keyword.
        CSkill::clearLists();
        folder.write("skills.txt", record(1, "A", 1, "a") + "SKILL#2\n" + last);
        CSkill::loadTable("table\\skills.txt");
        EXPECT_EQ(CSkill::count(0), 1) << last;
    }
}

TEST_F(SkillTest, KeyFollowsTheByteSumRule) {
    // The second record differs from the first in number and level, the third in number and text.
    // The fourth sets no key field but its name, so its key is 32 - 23 + 116 - 23 = 102.
    folder.write("skills.txt", record(1, "Axe", 5, "one") + record(2, "Axe", 6, "one") +
                                   record(3, "Axe", 5, "other text") +
                                   "SKILL#4\nSNAME \xE9t\xE9\nSTART_TEXT\nEND_TEXT\n");
    CSkill::loadTable("table\\skills.txt");
    ASSERT_EQ(CSkill::count(0), 4);
    const CSkill& base = *CSkill::at(0, 0);
    EXPECT_EQ(CSkill::at(1, 0)->key, base.key + 1);  // LEVEL + 1
    EXPECT_EQ(CSkill::at(2, 0)->key, base.key);      // description and skill number are outside the key
    // Bytes above 127 count as negative values.
    EXPECT_EQ(CSkill::at(3, 0)->key, 32 + (0xE9 - 256) + 't' + (0xE9 - 256));

    // Works on a copy, so the loaded record stays as it was for the lookups below. The key is a
    // stored value and has to be computed again after a field changes; the class flags are not
    // part of it.
    CSkill flags = base;
    flags.classAllowed[3] = 1;
    flags.computeKey();
    EXPECT_EQ(flags.key, base.key);
    // The first of two skills sharing a key is the one found.
    EXPECT_EQ(CSkill::indexOfKey(base.key, 0), 0);
    EXPECT_EQ(CSkill::indexOfKey(base.key + 1, 0), 1);
    // A missing key gives -99, which cannot be mistaken for a list index.
    EXPECT_EQ(CSkill::indexOfKey(123456, 0), -99);
}

TEST_F(SkillTest, SkillNumberWithoutNumberEndsTheLoading) {
    // The third record is complete, yet it is not read: a SKILL# without its number stops the
    // whole load, not just that record.
    folder.write("skills.txt", record(1, "A", 1, "a") + "SKILL#\n" + record(3, "C", 1, "c"));
    CSkill::loadTable("table\\skills.txt");
    ASSERT_EQ(CSkill::count(0), 1);
    EXPECT_STREQ(CSkill::at(0, 0)->name.getText(), " A");
}

TEST_F(SkillTest, MissingFileTellsTheOperatorAndKeepsTheTable) {
    folder.write("skills.txt", record(1, "A", 1, "a"));
    CSkill::loadTable("table\\skills.txt");
    // Capturing starts after the successful load, so the text compared below comes from the failed
    // one alone.
    DiagCapture diag;
    CSkill::loadTable("table\\nosuch.txt");
    EXPECT_EQ(diag.out(), "Failed to open table\\nosuch.txt\n");
    EXPECT_EQ(CSkill::count(0), 1);
    // Loading again appends.
    CSkill::loadTable("table\\skills.txt");
    EXPECT_EQ(CSkill::count(0), 2);
}

TEST_F(SkillTest, SelectorNinetyNineChoosesTheReceivedList) {
    folder.write("skills.txt", record(1, "A", 1, "a"));
    CSkill::loadTable("table\\skills.txt");
    auto received = std::make_unique<CSkill>();
    received->key = 77;
    CSkill::addReceived(std::move(received));
    // A skill built by default keeps valid at 0, while a record loaded from the file has 1.
    CSkill::addReceived(std::make_unique<CSkill>());
    // Selectors 0 and 1 both reach the loaded list. The received list answers to RECEIVED and to
    // 'c', whose character code is 99, and a key in one list is not found through the other.
    EXPECT_EQ(CSkill::count(CSkill::RECEIVED), 2);
    EXPECT_EQ(CSkill::count(0), 1);
    EXPECT_EQ(CSkill::count(1), 1);
    EXPECT_EQ(CSkill::indexOfKey(77, 'c'), 0);
    EXPECT_EQ(CSkill::indexOfKey(77, 0), -99);
    EXPECT_EQ(CSkill::at(1, 'c')->valid, 0);
}

TEST_F(SkillTest, SkillRecordHoldsTheFieldsInOrder) {
    CSkill s;
    s.name = " Block";  // 6 characters, blank included
    s.skillNumber = 11;
    s.majorType = CSkill::PSKILL;
    s.minorType = CSkill::DEFENSE;
    s.subType = CSkill::PARRY;
    for (int i = 0; i < 8; ++i) s.classAllowed[i] = i % 2;
    s.level = 3;
    s.spellType = 999;
    // The neighbouring values differ, so two fields sent in the wrong order would show up.
    s.monsterType = 998;
    s.weaponType = 997;
    s.weaponClass = 996;
    s.multiplier = 4;
    s.description = "not sent";
    s.computeKey();

    CapturingSender sender;
    MsgBuffer buffer;
    buffer.setSender(&sender);
    s.sendMsg(buffer);
    EXPECT_EQ(sender.frameCount(), 0);  // released, below the batch size
    // sendMsg() leaves a small record waiting in the buffer, so an explicit send() is needed to
    // push it out.
    buffer.send();
    std::vector<unsigned char> payload = sender.allPayloads();
    ASSERT_EQ(payload.size(), 88u);

    MsgReadCursor cur(payload.data(), static_cast<int>(payload.size()));
    int type = 0;
    ASSERT_TRUE(readByte(cur, type));
    // readByte() delivers the byte as a signed value, so the constant is narrowed in the same way
    // before comparing.
    EXPECT_EQ(type, static_cast<signed char>(MsgType::SKILL_RECORD));
    QEL_String name;
    ASSERT_TRUE(readString(cur, name));
    EXPECT_STREQ(name.getText(), " Block");
    // The order is number, key, three type words, eight class flags, level, spell and monster
    // type, weapon type and class, then the multiplier.
    const int expected[] = {11, s.key, 0, 3, 8, 0, 1, 0, 1, 0, 1, 0, 1, 3, 999, 998, 997, 996, 4};
    for (int want : expected) {
        int v = -1;
        ASSERT_TRUE(readInt(cur, v));
        EXPECT_EQ(v, want);
    }
    // Nothing is left over, which also shows that the description was not sent.
    EXPECT_EQ(cur.remaining(), 0);
}

TEST_F(SkillTest, ARunOfRecordsLeavesOnceTheBatchIsFull) {
    CSkill s;
    s.name = " Block";
    CapturingSender sender;
    MsgBuffer buffer;
    buffer.setSender(&sender);
    // Each record takes 88 bytes, as in the test above with the same name: 17 * 88 = 1496 and 18 *
    // 88 = 1584.
    for (int i = 0; i < 17; ++i) s.sendMsg(buffer);  // 1496 bytes: below the batch size
    EXPECT_EQ(sender.frameCount(), 0);
    s.sendMsg(buffer);  // 1584 bytes: released as one frame
    EXPECT_EQ(sender.frameCount(), 1);
    EXPECT_EQ(buffer.getLength(), 0);
}

}  // namespace
