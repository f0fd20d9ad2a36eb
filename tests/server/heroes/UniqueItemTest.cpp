// The unique-item table: its syntax, the list and the items made from it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "server/heroes/items/BodyItem.h"
#include "server/heroes/items/Treasure.h"
#include "server/heroes/items/UniqueItem.h"
#include "server/heroes/items/Weapon.h"
#include "tests/server/heroes/ItemFixture.h"
#include "tests/support/ScriptedRandom.h"
#include "tests/support/TableFolder.h"

namespace {

// Writes small unique-item tables into the test world, has them read into the shared list and
// checks the definitions and the Treasure objects made from them. load fills the list from text,
// make turns a number into an item, and some tests look at the definitions directly through
// findUniqueItem. The list outlives a single load, so a test that loads several tables calls
// resetUniqueItems between them. The expected counts and numbers hold only when the list starts
// empty.
class UniqueItemTest : public ItemFixture {
protected:
    // A failed ASSERT_TRUE returns from load alone, not from the test that called it. The file is
    // written with a slash in its path and read with a backslash, so every load also needs the
    // loader to accept the table's own separator.
    void load(const std::string& text, bool crlf = false) {
        ASSERT_TRUE(world.writeFile("table/uniqueItems.txt", crlf ? TableFolder::withCrLf(text) : text));
        loadUniqueItems("table\\uniqueItems.txt");
    }
    // The caller owns the item. The pointer is null when the list has no definition with that
    // number, so a test that goes on to use the item relies on the number being loaded.
    std::unique_ptr<Treasure> make(int n) {
        return std::unique_ptr<Treasure>(Treasure::createUnique(1, nullptr, 0, n));
    }
};

// A record as the console writes it.
std::string record(int n, const char* name, int graphic, const std::string& mods = "STR_MOD 5\n") {
    // mods must end in a newline, or END would run into its last line and the record would not
    // close. The two blanks after GRAPHIC# mean the loader has to skip more than one space before
    // a number.
    return "ITEM# " + std::to_string(n) + "\nITEM_NAME " + name + "\nGRAPHIC#  " + std::to_string(graphic) +
           "\n" + mods + "END\n\n";
}

TEST_F(UniqueItemTest, ConsoleRecordsLoadAndMakeTheirClasses) {
    load(record(1, "Shadow Cutlass", 85) + record(2, "Golden Heap", 40) + record(3, "Odd Blade", 110) +
             record(4, "Iron Coat", 67),
         true);
    ASSERT_EQ(uniqueItemCount(), 4);
    auto cutlass = make(1);
    ASSERT_NE(cutlass->asEdgedWeapon(), nullptr);
    EXPECT_EQ(cutlass->getSubtype(), 7);
    EXPECT_STREQ(cutlass->getName().getText(), "Shadow Cutlass") << "no CR kept";
    EXPECT_EQ(cutlass->getUniqueNumber(), 1);
    EXPECT_EQ(cutlass->getModifierItem()->strength, 5);
    EXPECT_NE(make(2)->asGold(), nullptr);
    // The table calls item 3 Odd Blade, but its display name is that of the weapon kind its
    // graphic 110 leads to.
    EXPECT_STREQ(make(3)->getDisplayName().getText(), "Short Sword");
    auto coat = make(4);
    EXPECT_EQ(coat->getType(), T_ARMOR);
    EXPECT_EQ(coat->getSubtype(), 0);
    // The armor carries its own graphic 70 rather than the 67 of the table line.
    EXPECT_EQ(coat->getGraphic(), 70);
    // Only numbers 1 to 4 are loaded, so 5 gives no item.
    EXPECT_EQ(make(5), nullptr);
}

TEST_F(UniqueItemTest, LoadingStopsAtTheFirstIncompleteRecord) {
    const struct {
        const char* what;
        std::string second;
        bool more;  // a complete record follows
    } cases[] = {
        {"no name", "ITEM# 2\nGRAPHIC# 16\nEND\n", true},
        {"empty name", "ITEM# 2\nITEM_NAME \nGRAPHIC# 16\nEND\n", true},
        {"no graphic", "ITEM# 2\nITEM_NAME Band\nEND\n", true},
        {"no number", "ITEM# x\nITEM_NAME Band\nGRAPHIC# 16\nEND\n", true},
        {"end of file inside", "ITEM# 3\nITEM_NAME Band\nGRAPHIC# 16\n", false},
    };
    for (const auto& c : cases) {
        resetUniqueItems();
        // With a complete record behind the broken one, a count of 1 shows that loading stopped
        // there instead of skipping to the next ITEM#.
        load(record(1, "First", 16) + c.second + (c.more ? record(3, "Third", 16) : ""));
        EXPECT_EQ(uniqueItemCount(), 1) << c.what;
        EXPECT_NE(findUniqueItem(1), nullptr);
        // In the last case the unfinished record itself is number 3, so this checks that it was
        // dropped; in the others it checks that the record after the bad one was not read.
        EXPECT_EQ(findUniqueItem(3), nullptr) << c.what;
    }
}

TEST_F(UniqueItemTest, KeysInAnyOrderTheLastOneCounts) {
    load(
        "GRAPHIC#\nTHEFT_MOD 2\nITEM# 4\nSTR_MOD 5\nTHEFT_MOD 4\nDEX_MOD\nMANA_MOD 3\nDAMAGE_MOD -2\n"
        "ITEM_NAME Thief's Ring\nCON_MOD 1\nWIL_MOD 6\nACC_MOD 7\nDEF_MOD 8\nunknown line\nEND\n" +
        record(4, "Second Four", 20));
    const UniqueItem* d = findUniqueItem(4);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name.getText(), "Thief's Ring") << "two definitions of 4: the first";
    EXPECT_EQ(d->graphic, 0) << "a graphic line without a number still counts";
    EXPECT_EQ(d->strength, 5);
    // THEFT_MOD appears twice, 2 and then 4, and the later value replaces the earlier one.
    EXPECT_EQ(d->theft, 4);
    // DEX_MOD stands without a number and reads as 0.
    EXPECT_EQ(d->dexterity, 0);
    EXPECT_EQ(d->mana, 3);
    EXPECT_EQ(d->damage, -2);
    EXPECT_EQ(d->concentration, 1);
    EXPECT_EQ(d->willPower, 6);
    EXPECT_EQ(d->accuracy, 7);
    EXPECT_EQ(d->defense, 8);
}

TEST_F(UniqueItemTest, LongLinesAndDamagedNumbersStayInsideTheirBuffers) {
    const std::string longName(3000, 'x');
    load("ITEM# 99999999999999\nITEM_NAME " + longName + "\nGRAPHIC# -5\nSTR_MOD 1e9\nEND\n");
    ASSERT_EQ(uniqueItemCount(), 1);
    // The item number has 14 digits, more than an int holds, and is clamped to INT_MAX.
    const UniqueItem* d = findUniqueItem(INT_MAX);
    ASSERT_NE(d, nullptr);
    // "ITEM_NAME " takes 10 of the 1023 characters, which leaves 1013 of the 3000 for the name.
    EXPECT_EQ(d->name.length(), 1023 - 10) << "the line is cut at 1023 characters";
    // Reading 1e9 stops at the letter, so the modifier is 1.
    EXPECT_EQ(d->strength, 1);
    auto item = make(INT_MAX);
    EXPECT_NE(item->asEdgedWeapon(), nullptr) << "graphic -5 makes a Short Sword";
    // The next number would be INT_MAX + 1, which overflows, so the addition is refused with 0.
    EXPECT_EQ(addUniqueItem(16, "After", 0, 0, 0, 0, 0, 0, 0, 0, 0), 0) << "no number above the largest";
}

TEST_F(UniqueItemTest, AddedDefinitionsAreNumberedAfterTheHighest) {
    EXPECT_EQ(addUniqueItem(16, "Lone", 0, 0, 0, 0, 0, 0, 0, 0, 0), 1);
    resetUniqueItems();
    load(record(3, "Three", 16) + record(7, "Seven", 16));
    // The new number is the highest plus one, 7 + 1 = 8; the gap from 4 to 6 is not filled.
    EXPECT_EQ(addUniqueItem(22, "Amulet", 1, 2, 3, 4, 5, 6, 7, 8, 9), 8);
    const UniqueItem* d = findUniqueItem(8);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->valid, 1);
    EXPECT_EQ(d->theft, 9);
}

TEST_F(UniqueItemTest, UniqueRingKeepsItsRolledBodyAndGetsTheNineModifiers) {
    addItemRows({{5, 11, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 4}});
    load(record(2, "Band of Nine", 18,
                "STR_MOD 1\nDEX_MOD 2\nACC_MOD 3\nDEF_MOD 4\nWIL_MOD 5\nCON_MOD 6\nMANA_MOD 7\nDAMAGE_MOD 8\n"
                "THEFT_MOD 9\n"));
    ScriptedRandom r;
    // The draw has to be queued before make, which uses it to pick the row that the ring's body 11
    // and factor 4 come from.
    r.push(0);  // row 0
    auto ring = make(2);
    ASSERT_NE(ring->asRing(), nullptr);
    const ModifierItem* m = ring->getModifierItem();
    EXPECT_EQ(m->row, 0);
    EXPECT_EQ(m->body, 11);
    EXPECT_EQ(m->factor, 4);
    // The fields stand in the order of the table lines above, each with its own value from 1 to 9,
    // so two swapped modifiers would show up.
    const int got[9] = {m->strength,      m->dexterity, m->accuracy, m->defense, m->willPower,
                        m->concentration, m->mana,      m->damage,   m->theft};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(got[k], k + 1);
}

TEST_F(UniqueItemTest, KindByGraphic) {
    const struct {
        int graphic, kind, subtype;
    } cases[] = {{0, T_AXE, 1},     {3, T_AXE, 0},        {4, T_MISSILE, 0},    {10, T_MISSILE, 6},
                 {12, T_SHIELD, 0}, {21, T_RING, -1},     {26, T_NECKLACE, -1}, {32, T_POTION, -1},
                 {33, T_EDGED, 0},  {42, T_NO_CLASS, -1}, {47, T_HELM, -1},     {52, T_GOLD, -1},
                 {56, T_BELT, -1},  {61, T_BOOT, -1},     {64, T_EDGED, 0},     {65, T_ARMOR, 0},
                 {72, T_CLOAK, -1}, {80, T_EDGED, 0},     {88, T_EDGED, 8},     {89, T_EDGED, 10},
                 {93, T_SPEAR, 2},  {95, T_SPEAR, 1},     {96, T_SPEAR, 5},     {98, T_SPEAR, 6},
                 {99, T_BLUNT, 2},  {102, T_BLUNT, 0},    {104, T_BLUNT, 1},    {114, T_EDGED, 0},
                 {121, T_HERB, -1}, {130, T_KEY, -1},     {131, T_EDGED, 0},    {-1, T_EDGED, 0}};
    for (const auto& c : cases) {
        UniqueItem d;
        d.graphic = c.graphic;
        // Both are passed by reference. subtype starts at -1, the value expected for kinds without
        // one, such as T_RING.
        int kind = -5, subtype = -1;
        d.kindFromGraphic(kind, subtype);
        EXPECT_EQ(kind, c.kind) << c.graphic;
        EXPECT_EQ(subtype, c.subtype) << c.graphic;
    }
}

TEST_F(UniqueItemTest, MissingFileLeavesTheListAsItWas) {
    addUniqueItem(16, "Kept", 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // No table was written in this test, so the file does not exist, and the definition added
    // before must survive the call.
    loadUniqueItems("table\\uniqueItems.txt");
    EXPECT_EQ(uniqueItemCount(), 1);
}

}  // namespace
