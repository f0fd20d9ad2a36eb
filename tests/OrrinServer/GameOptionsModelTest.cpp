// The Options page's lists, edits and grids, the Item Req grids and the tooltip files, without
// the toolkit.
#include <gtest/gtest.h>

#include "OrrinServer/GameOptionsModel.h"
#include "OrrinServer/GridControl.h"
#include "OrrinServer/TooltipFile.h"
#include "tests/support/FakeGrid.h"
#include "tests/support/RecordingOperatorUi.h"
#include "tests/support/TempBase.h"

using namespace options_ids;

namespace {

// Entering then leaving the page, with an optional choice in between.
OptionsFields roundTrip(OptionsFields f, int listId = 0, int position = 0, PageControls* seen = nullptr) {
    // The controls start out empty on every call, so what pull reads comes only from fillLists,
    // push and the optional choice.
    PageControls c;
    GameOptionsModel::fillLists(c);
    GameOptionsModel::push(f, c);
    // Copied before the choice is made, so the caller sees what push displayed and not what was
    // picked afterwards.
    if (seen) *seen = c;
    // A listId of 0 means that nothing is picked.
    if (listId) c.choose(listId, position);
    // f was passed by value, so the caller's fields stay as they were and only the returned copy
    // holds the result.
    GameOptionsModel::pull(c, f);
    return f;
}

TEST(OptionsPage, ListsShowAndStoreByTheirRules) {
    // Defaults in and out: the buy-back minimum of 1 shows "0" and comes back as 0.
    PageControls seen;
    OptionsFields f = roundTrip(OptionsFields(), 0, 0, &seen);
    EXPECT_EQ(seen.shownEntry(BUY_BACK_MIN), "0");
    EXPECT_EQ(f.buyBackMinPercent, 0);
    EXPECT_EQ(f.buyBackMaxPercent, 100);
    // The stored period counts steps of five minutes: 3 is shown as "15 Min", and 12 further down
    // as "60 Min".
    EXPECT_EQ(seen.shownEntry(CLEANUP), "15 Min");
    EXPECT_EQ(f.cleanupPeriod, 3);
    EXPECT_EQ(f.startX, 19);
    EXPECT_EQ(f.heroSpeed, 200);
    // The directory is empty by default, so the label has nothing between its brackets.
    EXPECT_EQ(seen.textOf(MAPS_LABEL), "Maps Directory []");

    OptionsFields g;
    g.heroAttackTime = 1500;
    roundTrip(g, 0, 0, &seen);
    EXPECT_EQ(seen.shownEntry(HERO_ATTACK_TIME), "1 1/2 Sec");
    // The field holds milliseconds, not the position. Position 3 stores 2000 and 1500 is shown as
    // "1 1/2 Sec", which fits (position + 1) * 500.
    EXPECT_EQ(roundTrip(g, HERO_ATTACK_TIME, 3).heroAttackTime, 2000);

    EXPECT_EQ(seen.shownEntry(MONSTER_MULTIPLIER), "2");
    // Here too the stored number differs from the position: picking 4 stores 500.
    EXPECT_EQ(roundTrip(g, MONSTER_MULTIPLIER, 4).monsterMultiplier, 500);

    // 350 and 200 have their own entries, while 250 lies between them and is still shown as
    // "Fast", like 100. A speed that matches no entry therefore falls to "Fast".
    for (auto [speed, shown] : {std::pair{350, "Slow"}, {200, "Med"}, {100, "Fast"}, {250, "Fast"}}) {
        g.heroSpeed = speed;
        roundTrip(g, 0, 0, &seen);
        EXPECT_EQ(seen.shownEntry(HERO_SPEED), shown) << speed;
    }

    g.cleanupPeriod = 12;
    roundTrip(g, 0, 0, &seen);
    EXPECT_EQ(seen.shownEntry(CLEANUP), "60 Min");
}

TEST(OptionsPage, AValueOutsideItsListShowsNothingAndLeavesZero) {
    OptionsFields f;
    f.startX = 0;      // position -1
    f.maxLevel = 900;  // past the last entry
    PageControls seen;
    // The return trip does not keep a value the list cannot show: with no selection pull stores 0,
    // so 900 is lost just by entering and leaving the page.
    const OptionsFields back = roundTrip(f, 0, 0, &seen);
    EXPECT_EQ(seen.selection.at(START_X), -1);
    EXPECT_EQ(seen.selection.at(MAX_LEVEL), -1);
    EXPECT_EQ(back.startX, 0);
    EXPECT_EQ(back.maxLevel, 0);
}

TEST(OptionsPage, EditsAndChecksComeBack) {
    OptionsFields f;
    PageControls c;
    GameOptionsModel::fillLists(c);
    GameOptionsModel::push(f, c);
    // Only the leading digits count, so "250x" is read as 250; the empty text on the next line
    // gives 0.
    c.text[JOIN_REWARD] = "250x";
    c.text[DROP_MIN_LEVEL] = "";
    c.text[START_MAP] = "Gate";
    c.checked[DROP_RANDOM] = 1;
    c.checked[DROP_ALL] = 0;
    GameOptionsModel::pull(c, f);
    EXPECT_EQ(f.joinFamilyReward, 250);
    EXPECT_EQ(f.killedDropSetting, 0);
    EXPECT_EQ(f.startMap, "Gate");
    EXPECT_EQ(f.dropRandomWhenKilled, 1);
    EXPECT_EQ(f.dropAllWhenKilled, 0);
    // This box was not touched, so the 1 that push put there comes back.
    EXPECT_EQ(f.saveWhenKilled, 1);
}

TEST(OptionsPage, TreasureGridsAreFilledAndReadRowByRow) {
    OptionsFields f;
    FakeGrid game, monster;
    GameOptionsModel::fillTreasureGrid(game, f.gameTreasure);
    GameOptionsModel::fillTreasureGrid(monster, f.monsterTreasure);
    ASSERT_EQ(game.rowCount(), TREASURE_ROWS);
    EXPECT_EQ(game.cell(0, 0), "Edged Weapon");
    EXPECT_EQ(game.cell(0, 1), "5");
    EXPECT_EQ(game.cell(18, 0), "No Treasure");
    EXPECT_EQ(game.cell(18, 1), "10");
    ASSERT_EQ(game.columns().size(), 2u);
    EXPECT_EQ(game.columns()[0].title, "Treasure Name");
    // Every grid row is one record, and the chance figure begins at byte 52 of it, behind the name
    // column.
    EXPECT_EQ(gridRecordOffsets(game.columns())[1], 52u);
    EXPECT_EQ(game.columns()[1].heading, "% Chance");
    EXPECT_EQ(game.style(), 0x50A100F4);
    EXPECT_EQ(game.options(), 0x2003E);
    const std::vector<unsigned> setUp = {GRID_CLEAR, GRID_SET_STYLE, GRID_SET_OPTIONS, GRID_SET_METRIC,
                                         GRID_SET_COLUMN_COUNT};
    const auto sent = game.messageNumbers();
    // Compares only the first five messages, so whatever follows the set-up is left open. sent
    // must hold at least five, because this form of equal does not look at the end of the second
    // range.
    EXPECT_TRUE(std::equal(setUp.begin(), setUp.end(), sent.begin()));

    // The two grids are edited in different rows with different figures, so reading one in place
    // of the other would be noticed. Row 18 of the monster grid is left alone and must keep its
    // 10.
    game.editCell(17, 1, "33");
    monster.editCell(0, 1, "7");
    GameOptionsModel::readTreasureGrids(game, monster, f);
    EXPECT_EQ(game.finishes, 1);
    EXPECT_EQ(f.gameTreasure[17], 33);
    EXPECT_EQ(f.monsterTreasure[0], 7);
    EXPECT_EQ(f.monsterTreasure[18], 10);
}

TEST(OptionsPage, ItemReqGridsHoldTheTables) {
    ItemReqFields t;
    FakeGrid armor;
    // The table, the row names and the row count are passed separately, so they have to agree with
    // each other.
    GameOptionsModel::fillArmorGrid(armor, t.armor, ARMOR_ROW_NAMES, ARMOR_REQUIREMENT_ROWS);
    ASSERT_EQ(armor.rowCount(), 7);
    EXPECT_EQ(armor.cell(6, 0), "Field Plate");
    EXPECT_EQ(armor.cell(6, 1), "80");
    // Column 0 is the row's name, so grid column 3 is the third figure of the armor row.
    EXPECT_EQ(armor.cell(6, 3), "30");
    EXPECT_EQ(armor.columns()[3].title, "Def Bonus");
}

TEST(Grid, WithoutAWindowEveryMessageAnswersMinusTwo) {
    FakeGrid g;
    g.window = false;
    // Given a value beforehand to show that a failed read leaves the variable alone; a caller has
    // to look at the answer and not at the value.
    int v = 9;
    EXPECT_EQ(g.clearGrid(), GRID_NO_WINDOW);
    EXPECT_EQ(g.getCellValue(0, &v), GRID_NO_WINDOW);
    EXPECT_EQ(v, 9);
}

TEST(StartMapTest, MissingMapIsOneBoxWithTheJoinedName) {
    TempBase base;
    ASSERT_TRUE(base.writeFile("maps/StartMap", "m"));
    // Not passed to checkStartMap, yet the box arrives here, so it must exist before the calls.
    RecordingOperatorUi ui;
    EXPECT_TRUE(GameOptionsModel::checkStartMap(base.path(), "maps", "StartMap"));
    // Upper and lower case make no difference in either the directory or the map name.
    EXPECT_TRUE(GameOptionsModel::checkStartMap(base.path(), "MAPS", "startmap"));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_FALSE(GameOptionsModel::checkStartMap(base.path(), "maps", "Gone"));
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The parts are joined with backslashes, although the test wrote its file with a forward
    // slash.
    EXPECT_EQ(ui.boxes[0].text, base.path() + "\\maps\\Gone StartMap Name or Directory could Not Be Found");
    EXPECT_EQ(ui.boxes[0].caption, "StartMap Name Error");
}

TEST(Tooltips, KeywordLinesGiveTheNextLineAsTip) {
    TempBase base;
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::pair<int, std::string>> tips;
    };
    // Each case is a whole file and the tips it must give. A line that starts with a keyword is
    // enough, so SAVEALL counts as SAVE. The tip loses its last character, normally the line end,
    // so "Talk" without one becomes "Tal". When the keyword is on the last line there is no next
    // line to take, and the keyword line itself becomes the tip, cut the same way: BASE_DIR gives
    // "BASE_DI".
    const Case cases[] = {
        {"a tip", "SAVE\nSaves the settings.\n", {{1055, "Saves the settings."}}},
        {"a longer word matches",
         "# comment\nSAVEALL\nSave it\nLOAD\nLoad it\n",
         {{1055, "Save it"}, {1096, "Load it"}}},
        {"lower case does not", "save\nnot a tip\n", {}},
        {"CR LF", "CHAT\r\nTalk to them\r\n", {{1020, "Talk to them"}}},
        {"no line end loses a letter", "CHAT\nTalk", {{1020, "Tal"}}},
        {"keyword on the last line", "CHAT\nx\nBASE_DIR", {{1020, "x"}, {1013, "BASE_DI"}}},
    };
    for (const Case& c : cases) {
        // Every case overwrites the same file, so nothing is carried over from the one before.
        ASSERT_TRUE(base.writeFile("tooltips/server.txt", c.file));
        const auto tips = TooltipFile::read(base.pathOf("tooltips/server.txt"), serverTooltipKeywords());
        ASSERT_TRUE(tips.has_value()) << c.what;
        // Stops here on a different count, since the loop below indexes both lists by the expected
        // size.
        ASSERT_EQ(tips->size(), c.tips.size()) << c.what;
        for (size_t i = 0; i < c.tips.size(); ++i) {
            EXPECT_EQ((*tips)[i].controlId, c.tips[i].first) << c.what;
            EXPECT_EQ((*tips)[i].text, c.tips[i].second) << c.what;
        }
    }
    // A missing file gives no value at all, while a file without a matching keyword gives an empty
    // list, as in the lower case entry above.
    EXPECT_FALSE(TooltipFile::read(base.pathOf("tooltips/none.txt"), serverTooltipKeywords()).has_value());
}

}  // namespace
