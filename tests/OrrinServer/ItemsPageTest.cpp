// The Items page and the unique-items file, read back by the world's loader.
#include <gtest/gtest.h>

#include "OrrinServer/ItemsPage.h"
#include "server/heroes/items/UniqueItem.h"
#include "tests/support/RecordingOperatorUi.h"
#include "tests/support/TempBase.h"

namespace {

using namespace item_ids;

// Follows unique items from the page's controls into the text file and back, once through the
// world's loader and once through the page's own reader. Adding copies the controls into a new
// row, deleting renumbers the rows, and saving writes each row as a record that ends with END. The
// loaded items live outside the test, so they are reset both before and after the world reads
// them. The other tests feed the reader a handwritten file and try to save without the table
// folder.
TEST(ItemsPage, SavedItemsAreNumberedByPositionAndTheWorldLoadsThem) {
    TempBase base;
    RecordingOperatorUi ui;
    ASSERT_TRUE(base.makeFolder("table"));
    ItemsPageModel page;
    PageControls c;
    page.activate(c);  // no file yet
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "Load Error");
    EXPECT_EQ(c.text[GRAPHIC_LABEL], "Item Graphic #1");
    EXPECT_EQ(c.text[MOD_TYPE2], "Dexterity");

    c.text[NAME] = "Blade";
    c.selection[SLIDER] = 40;
    page.sliderMoved(c);
    EXPECT_EQ(c.text[GRAPHIC_LABEL], "Item Graphic #40");
    c.text[AMOUNT1] = "5";
    c.choose(MOD_TYPE2, 7);
    c.text[AMOUNT2] = "3";
    c.choose(MOD_TYPE3, 7);  // the same type twice
    c.text[AMOUNT3] = "9";
    page.addItem(c);
    c.text[NAME] = "";
    page.addItem(c);  // refused: the world would stop reading at it
    // The load box from the start is still in the list, so the newest one is looked at.
    EXPECT_EQ(ui.boxes.back().caption, "Item Error");
    c.text[NAME] = "Second";
    page.addItem(c);
    c.text[NAME] = "Third";
    page.addItem(c);
    c.selection[LIST] = 0;
    page.deleteItem(c);  // the others move up

    ASSERT_EQ(page.rows().size(), 2u);
    // Only the name was changed between the adds, so "Second" carries the slider and modifiers set
    // for "Blade". It was added second and became number 1 when "Blade" was deleted.
    EXPECT_EQ(page.rows()[0],
              (std::array<std::string, 9>{"1", "Second", "40", "Str", "5", "Damage", "3", "Damage", "9"}));
    ASSERT_TRUE(page.saveItems());
    std::string file = base.readText("table/uniqueItems.txt");
    EXPECT_EQ(file.substr(0, file.find("ITEM# 2")),
              "ITEM# 1\nITEM_NAME Second\nGRAPHIC#  40\nSTR_MOD 5\nDAMAGE_MOD 3\nDAMAGE_MOD 9\nEND\n\n");

    resetUniqueItems();
    loadUniqueItems("table\\uniqueItems.txt");
    ASSERT_EQ(uniqueItemCount(), 2);
    ASSERT_NE(findUniqueItem(1), nullptr);
    EXPECT_STREQ(findUniqueItem(1)->name.getText(), "Second");
    // The file holds DAMAGE_MOD 3 and then 9; the loader lets the later line win and does not add
    // them up to 12.
    EXPECT_EQ(findUniqueItem(1)->damage, 9);
    EXPECT_STREQ(findUniqueItem(2)->name.getText(), "Third");
    resetUniqueItems();

    page.loadItems(c);
    ASSERT_EQ(page.items().size(), 2u);
    // The page's reader, in contrast, keeps both damage lines, each in its own slot.
    EXPECT_EQ(page.items()[0].slots[2].amount, 9);
}

TEST(ItemsPage, ReadingKeepsThreeModifiersStartsEachItemFreshAndDropsACutOne) {
    TempBase base;
    ASSERT_TRUE(base.writeFile(
        "table/uniqueItems.txt",
        "ITEM# 7\nITEM_NAME Ring\nGRAPHIC#  12\nSTR_MOD 1\nDEX_MOD 2\nMANA_MOD 3\nTHEFT_MOD 4\n"
        "END\n\nITEM# 8\nITEM_NAME Cap\nWIL_MOD 6\nEND\n\nITEM# 9\nITEM_NAME Cut\nSTR_MOD 1\n"));
    std::vector<UniqueItemEntry> items;
    ASSERT_TRUE(UniqueItemsFile::read(UniqueItemsFile::NAME, items));
    // Item 9 has no END line and is therefore not kept.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].slots[2].type, 6);
    // The third slot holds the ring's MANA_MOD; the fourth modifier found no slot and was dropped.
    EXPECT_EQ(items[0].slots[2].amount, 3);
    EXPECT_EQ(items[1].graphic, 0);  // not the ring's
    EXPECT_EQ(items[1].slots[0].type, 4);
    EXPECT_EQ(items[1].slots[1].type, 1);
    // The ring had 2 in this slot, so 0 shows that the cap did not inherit it.
    EXPECT_EQ(items[1].slots[1].amount, 0);
}

TEST(ItemsPage, AFailedSaveIsTold) {
    TempBase base;
    RecordingOperatorUi ui;
    ItemsPageModel page;
    PageControls c;
    page.activate(c);
    page.addItem(c);                 // "Default Item"
    EXPECT_FALSE(page.saveItems());  // no table folder
    EXPECT_EQ(ui.boxes.back().caption, "Save Error");
    // The failed save leaves the item on the page, so it can be tried again.
    EXPECT_EQ(page.items().size(), 1u);
}

}  // namespace
