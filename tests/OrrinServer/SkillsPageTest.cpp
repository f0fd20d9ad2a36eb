// The Skills page and the skills file, read back by the world's loader.
#include <gtest/gtest.h>

#include "OrrinServer/SkillsPage.h"
#include "qel/foundation/Skill.h"
#include "tests/support/RecordingOperatorUi.h"
#include "tests/support/TempBase.h"

namespace {

using namespace skill_ids;

// Drives a SkillsPageModel through plain PageControls values and reads the saved file back with
// CSkill. The tests that need skills first write the sample into a temporary folder; activate then
// fills the controls from it, the test changes controls, and a page method such as save or add
// picks the changes up. CSkill keeps its lists in static state, so they are emptied around each
// load.
const char* const SAMPLE =
    "SKILL#4\nSNAME Cleave\nMAJOR_TYPE PSKILL\nMINOR_TYPE ATTACK\nSUB_TYPE DAMAGE\nCLASS1 1\nCLASS2 "
    "0\nCLASS3 1\n"
    "CLASS4 0\nCLASS5 0\nCLASS6 0\nCLASS7 0\nCLASS8 0\nLEVEL 3\nSPELL_TYPE 999\nMONSTER_TYPE "
    "999\nWEAPON_TYPE 2\n"
    "WEAPON_CLASS 4\nSKILL_MULT 2\nSTART_TEXT\nHits hard\nEND_TEXT\n"
    // No minor or sub type: the world reads 0 for both, and so must the page.
    "SKILL#9\nSNAME Lore\nMAJOR_TYPE MSKILL\nLEVEL 1\nSPELL_TYPE 12\nMONSTER_TYPE 999\nWEAPON_TYPE 999\n"
    "WEAPON_CLASS 999\nSKILL_MULT 1\nSTART_TEXT\nKnows\nEND_TEXT\n";

std::vector<int> worldKeys() {
    std::vector<int> keys;
    // The lists are static, so skills left by an earlier load would add their keys to this result.
    CSkill::clearLists();
    CSkill::loadTable("table\\skills.txt");
    for (int i = 0; i < CSkill::count(0); ++i) keys.push_back(CSkill::at(i, 0)->key);
    CSkill::clearLists();
    return keys;
}

TEST(SkillsPage, ASaveKeepsEveryKeyTheWorldComputes) {
    TempBase base;
    ASSERT_TRUE(base.writeFile("table/skills.txt", SAMPLE));
    std::vector<int> before = worldKeys();
    // Without this check, two failed loads would give two empty key lists, and the last comparison
    // would pass.
    ASSERT_EQ(before.size(), 2u);

    // Each label spells out the subtable and entry asked for, so a row such as "39:4" shows where
    // its name came from.
    SkillsPageModel page(
        [](int subtable, int entry) { return std::to_string(subtable) + ":" + std::to_string(entry); });
    PageControls c;
    page.activate(c);
    EXPECT_EQ(c.entries[LIST], (std::vector<std::string>{"Cleave", "Lore"}));
    EXPECT_EQ(c.entries[WEAPONS].size(), 34u);
    EXPECT_EQ(c.entries[WEAPONS][33], "39:4");
    EXPECT_EQ(c.entries[MONSTERS].size(), 110u);
    EXPECT_EQ(c.entries[SPELLS][0], "11:1");
    // Skill 0 shown: its types ticked, its weapon (axe 2: row 30 + 2) chosen.
    EXPECT_EQ(c.checked[ATTACK], 1);
    EXPECT_EQ(c.checked[DAMAGE], 1);
    // Damage is ticked, and To Hit and Damage exclude each other, so To Hit is locked.
    EXPECT_FALSE(page.enabled(TO_HIT));
    EXPECT_EQ(c.selection[WEAPONS], 32);
    EXPECT_EQ(c.text[NAME], "Cleave");

    c.choose(LIST, 1);
    page.selectSkill(c);
    EXPECT_EQ(c.selection[SPELLS], 12);
    ASSERT_TRUE(page.save(c));
    std::string file = base.readText("table/skills.txt");
    // The skill numbered 9 is renumbered 2 by position, its missing class fields are written as 0,
    // and its missing minor and sub types stay out. The blank after "Knows" is the line end as the
    // page read it.
    EXPECT_EQ(
        file.substr(file.find("SKILL#2")),
        "SKILL#2\nSNAME Lore\nMAJOR_TYPE MSKILL\nCLASS1 0\nCLASS2 0\nCLASS3 0\nCLASS4 0\nCLASS5 0\nCLASS6 0\n"
        "CLASS7 0\nCLASS8 0\nLEVEL 1\nSPELL_TYPE 12\nMONSTER_TYPE 999\nWEAPON_TYPE 999\nWEAPON_CLASS 999\n"
        "SKILL_MULT 1\nSTART_TEXT\nKnows \nEND_TEXT\n");
    EXPECT_EQ(worldKeys(), before);
}

TEST(SkillsPage, TypeModesEnableOneFamily) {
    SkillsPageModel page;
    PageControls c;
    struct Case {
        int box;
        std::vector<int> on, off;
    };
    for (const Case& k :
         {Case{ATTACK, {ATTACK, TO_HIT, DAMAGE, WEAPONS, MONSTERS}, {DEFENSE, PARRY, POWER, SPELLS}},
          Case{DEFENSE, {DEFENSE, PARRY, DODGE}, {ATTACK, DAMAGE, ABILITY, SPELLS}},
          Case{ABILITY, {ABILITY, CAPACITY, COST, SPELLS}, {POWER, DODGE, WEAPONS, MONSTERS}},
          Case{POWER, {POWER, STRENGTH, DURATION}, {ABILITY, COST, WEAPONS, MONSTERS}}}) {
        // The page and controls carry over from case to case, so each one starts from a reset.
        page.setTypeMode(RESET_MODE, c);
        page.clickMinor(k.box, c);
        EXPECT_EQ(c.checked[k.box], 1);
        for (int id : k.on) EXPECT_TRUE(page.enabled(id)) << k.box << " " << id;
        for (int id : k.off) EXPECT_FALSE(page.enabled(id)) << k.box << " " << id;
        // A second click resets everything.
        page.clickMinor(k.box, c);
        EXPECT_EQ(c.checked[k.box], 0);
        EXPECT_TRUE(page.enabled(SPELLS));
        EXPECT_FALSE(page.enabled(TO_HIT));
    }
    // With Attack on, ticking one sub type locks the other, and unticking it frees both.
    page.clickMinor(ATTACK, c);
    page.clickSub(TO_HIT, c);
    EXPECT_FALSE(page.enabled(DAMAGE));
    page.clickSub(TO_HIT, c);
    EXPECT_TRUE(page.enabled(DAMAGE));
}

TEST(SkillsPage, AddRefusesADuplicateAndTheFirstTargetRowMeansNone) {
    TempBase base;
    ASSERT_TRUE(base.writeFile("table/skills.txt", SAMPLE));
    // The page is not handed this object; while it exists, it collects the boxes the page raises.
    RecordingOperatorUi ui;
    SkillsPageModel page;
    PageControls c;
    page.activate(c);
    EXPECT_EQ(c.entries[MONSTERS][0], "nothing");

    c.text[NAME] = "Lore";
    page.add(c);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "You Already Have a skill of this name");
    EXPECT_EQ(page.skills().size(), 2u);

    c.text[NAME] = "lore";  // letter case counts
    // No selection (-1) and the "nothing" row 0 must both end as 999 in the new skill.
    c.selection[WEAPONS] = -1;
    c.selection[MONSTERS] = 0;
    c.selection[SPELLS] = -1;
    // Activation ticked the first skill's Attack box; the reset clears it, which gives minorType 0
    // below.
    page.setTypeMode(RESET_MODE, c);
    page.add(c);
    ASSERT_EQ(page.skills().size(), 3u);
    const SkillEntry& s = page.skills()[2];
    EXPECT_EQ(s.monsterType, 999);
    EXPECT_EQ(s.spellType, 999);
    EXPECT_EQ(s.weaponClass, 999);
    EXPECT_EQ(s.majorType, 1);
    EXPECT_EQ(s.minorType, 0);
    EXPECT_EQ(page.current(), 2);

    // Written out, this second line would close the text block early, so save must refuse it.
    c.text[DESCRIPTION] = "x\nEND_TEXT";
    EXPECT_FALSE(page.save(c));
    EXPECT_EQ(ui.boxes.back().caption, "Text Error");
}

}  // namespace
