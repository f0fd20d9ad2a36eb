// The console's string table, read from the server configuration file of the sample world, and
// the names the Skills and Tables pages take from it.
#include <gtest/gtest.h>

#include "OrrinServer/ConsoleStrings.h"
#include "OrrinServer/SkillsPage.h"
#include "OrrinServer/TablesPage.h"
#include "server/world/DataTable.h"
#include "tests/support/TempBase.h"
#include "tools/worldgen/WorldGen.h"

namespace {

// Checks the names that ConsoleStrings loads where they end up being used: in the lists of the
// skills page and in the packed rows of the table grids. rowName packs one row with a callback
// into the string table, cuts a fixed stretch of bytes out of the record and ends the text at the
// first zero byte. The first test compares names and entry counts with the table layouts, the
// second takes one support file away at a time and expects the fallback name.
std::string rowName(const ConsoleStrings& s, int type, int row, size_t at, size_t length) {
    DataTable tables;
    std::vector<uint8_t> rec =
        packTableRow(*tableLayout(type), row, [&s](int t, int e) { return s.name(t, e); }, tables, {});
    std::string text(reinterpret_cast<const char*>(rec.data() + at), length);
    return text.substr(0, text.find('\0'));
}

TEST(ConsoleStrings, TheSampleWorldNamesWhatThePagesShow) {
    TempBase base;
    ASSERT_TRUE(writeSampleWorld(base.path()));
    ConsoleStrings strings;
    strings.load();

    // The callback holds strings by reference, so strings must outlive the model.
    SkillsPageModel skills([&strings](int t, int e) { return strings.name(t, e); });
    skills.fileName = "table\\skills.txt";
    PageControls c;
    skills.activate(c);
    ASSERT_EQ(c.entries[skill_ids::WEAPONS].size(), 34u);
    EXPECT_EQ(c.entries[skill_ids::WEAPONS][0], "Dagger");
    EXPECT_EQ(c.entries[skill_ids::WEAPONS][11], "Club");
    EXPECT_EQ(c.entries[skill_ids::WEAPONS][33], "Great Axe");
    EXPECT_EQ(c.entries[skill_ids::MONSTERS][0], "Small_Rat");
    EXPECT_EQ(c.entries[skill_ids::MONSTERS][109], "Ancient_Dragon");
    EXPECT_EQ(c.entries[skill_ids::SPELLS][323], "Power Spell 323");

    // Row names, the element column (monster 2 is of element 2) and the title counts the
    // grids are told.
    EXPECT_EQ(rowName(strings, CHARACTER_TABLE, 0, 0, 50), "Knight");
    EXPECT_EQ(rowName(strings, CHARACTER_TABLE, 9, 0, 50), "Mrem");
    // Five bytes from offset 64 are just the length of "Earth", so no zero byte is needed to end
    // it.
    EXPECT_EQ(rowName(strings, MONSTER_TABLE, 2, 64, 5), "Earth");
    EXPECT_EQ(rowName(strings, ITEM_TABLE, 63, 0, 50), "Modifier 63");
    DataTable tables;
    for (int type : {MONSTER_TABLE, SPELL_TABLE, CHARACTER_TABLE, ITEM_TABLE}) {
        const TableLayout& l = *tableLayout(type);
        // The item table's titles have one entry more than the grid has columns; for the other
        // types the two counts are equal.
        const int titles = strings.entryCount(l.titleSubtable) - (type == ITEM_TABLE ? 1 : 0);
        EXPECT_EQ(titles, static_cast<int>(l.columns.size())) << type;
        // The row names hold one entry more than the table has rows, whatever the type.
        EXPECT_EQ(strings.entryCount(l.rowSubtable) - 1, tables.rowCount(type)) << type;
    }
}

TEST(ConsoleStrings, WithoutTheConfigurationFileEveryNameIsNothing) {
    TempBase base;
    ASSERT_TRUE(writeSampleWorld(base.path()));
    for (const char* missing : {"support/orrserver.cfg", "support/serverStrings.txt"}) {
        // A result of 0 also proves that the file was there, so the fallback below comes from its
        // removal.
        ASSERT_EQ(std::remove(base.pathOf(missing).c_str()), 0);
        ConsoleStrings strings;
        strings.load();
        EXPECT_EQ(strings.name(0, 1), "nothing") << missing;
        EXPECT_EQ(strings.entryCount(7), 0) << missing;
        SkillsPageModel skills([&strings](int t, int e) { return strings.name(t, e); });
        PageControls c;
        skills.activate(c);
        // The list keeps its full length without any names; only the texts change.
        EXPECT_EQ(c.entries[skill_ids::MONSTERS].size(), 110u);
        EXPECT_EQ(c.entries[skill_ids::MONSTERS][0], "nothing");
        // Puts the removed file back, so that the next round lacks only its own.
        ASSERT_TRUE(writeSampleWorld(base.path()));
    }
}

}  // namespace
