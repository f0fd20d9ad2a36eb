/*
 * Starts a whole server world and checks that its thread has read the text tables by the time it
 * loops, and that it loops without them too. Special quests, unique items and skills are reached
 * through free or static functions, the other tables through the GameServer. Both tests stop the
 * world before they look at the tables, so no world thread is running while they read.
 */
#include <gtest/gtest.h>

#include "qel/foundation/Quest.h"
#include "qel/foundation/Skill.h"
#include "server/heroes/items/UniqueItem.h"
#include "server/world/GameServer.h"
#include "server/world/WorldTables.h"
#include "server/world/WorldThread.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/TableFolder.h"
#include "tests/support/WorldFixture.h"

namespace {

class WorldTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These lists outlive any one server, so entries left by an earlier test would be added to
        // the counts checked here.
        CSkill::clearLists();
        clearSpecialQuests();
        resetUniqueItems();
    }
    void TearDown() override {
        // Cleared again so that later tests in the same process do not find this world's entries.
        CSkill::clearLists();
        clearSpecialQuests();
        resetUniqueItems();
    }
};

TEST_F(WorldTablesTest, WorldThreadLoadsEveryTableBeforeItsLoop) {
    WorldFixture world;
    // Names on disk in other cases than the program spells them; two files with CR LF ends.
    world.writeFile("Table/SpecialQuests.TXT", TableFolder::readSample("specialQuests.txt"));
    world.writeFile("Table/NPCText.txt", TableFolder::withCrLf(TableFolder::readSample("NpcText.txt")));
    world.writeFile("Table/riddles.txt", TableFolder::readSample("Riddles.txt"));
    world.writeFile("Table/Skills.txt", TableFolder::withCrLf(TableFolder::readSample("skills.txt")));
    world.writeFile("Table/SPELLDSC.txt", TableFolder::readSample("SpellDsc.txt"));
    world.writeFile("Table/UniqueItems.TXT",
                    TableFolder::withCrLf(TableFolder::readSample("uniqueItems.txt")));
    // The files must be in place by now, since the tables are read on the way to the loop.
    world.startWorld();
    ASSERT_TRUE(world.world()->isLooping());
    world.stopWorld();

    GameServer& gs = world.server();
    EXPECT_EQ(specialQuestCount(), 2);
    // An assertion, so that a wrong count ends the test before the item found below is
    // dereferenced.
    ASSERT_EQ(uniqueItemCount(), 2);
    EXPECT_STREQ(findUniqueItem(2)->name.getText(), "Band of Embers");
    EXPECT_EQ(gs.npcTexts.count(), 3);
    EXPECT_STREQ(gs.npcTexts.getText(2).getText(), "The roads are not safe after dark. ");
    EXPECT_EQ(gs.riddles.count(), 3);
    EXPECT_EQ(CSkill::count(0), 2);
    // The blank before the name is kept as part of it.
    EXPECT_STREQ(CSkill::at(0, 0)->name.getText(), " Sword Mastery");
    EXPECT_STREQ(gs.spellDescriptions.getDescription(2).getText(), "A gust of wind. ");
}

TEST_F(WorldTablesTest, MissingTablesAreReportedAndTheWorldGoesOn) {
    WorldFixture world;
    world.buildServer();
    // Begins after the server is built, so the counts below cover the start and what follows it.
    DiagCapture diag;
    world.startWorld();
    EXPECT_TRUE(world.world()->isLooping());
    world.stopWorld();
    // Special quests and NPC texts are skipped without a word; spell descriptions are reported
    // when asked for. Each report is its diagnostic line and a notice on the console.
    auto lines = [&](const std::string& text) {
        int n = 0;
        // Compares whole pieces: the console notice contains the same text, and a search within
        // pieces would count it a second time.
        for (const std::string& piece : diag.pieces()) n += piece == text;
        return n;
    };
    for (const char* name : {"table\\Riddles.txt", "table\\skills.txt"}) {
        const std::string text = std::string("Failed to open ") + name + "\n";
        EXPECT_EQ(lines(text), 1) << name;
        EXPECT_EQ(lines("Console notice [Error]: " + text), 1) << name;
    }
    // Two files with two reports each. This must stand before the description is requested below,
    // which adds two more; a report about any other table would raise the number as well.
    EXPECT_EQ(diag.count("Failed to open"), 4);
    EXPECT_EQ(specialQuestCount(), 0);
    EXPECT_EQ(CSkill::count(0), 0);
    EXPECT_STREQ(world.server().spellDescriptions.getDescription(0).getText(), "");
    EXPECT_EQ(lines("Failed to open SpellDsc.txt\n"), 1);
    EXPECT_EQ(lines("Console notice [Error]: Failed to open SpellDsc.txt\n"), 1);
}

}  // namespace
