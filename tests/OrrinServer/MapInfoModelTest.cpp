// The Map Info page over world snapshots.
#include <gtest/gtest.h>

#include "OrrinServer/MapInfoModel.h"

namespace {

using namespace map_info_ids;

// Drives the Map Info page from a list of regions that the test changes between ticks. The page
// pulls a snapshot through a callback on a tick, fills the region list in name order and shows the
// region at the remembered position. What is remembered is the position and not the name, so a
// newly loaded region can shift the choice to another one. Selecting a position by hand changes
// which region's rows are built.
MapInfoRegion region(const std::string& name, int id) {
    MapInfoRegion r;
    r.name = name;
    r.mapId = id;
    return r;
}

TEST(MapInfoModel, TheRememberedPositionFollowsTheSortedNames) {
    std::vector<MapInfoRegion> world;
    // The callback captures world by reference, so a change to that list is what the next tick
    // sees.
    MapInfoModel page([&](std::vector<MapInfoRegion>& out) {
        out = world;
        return ServiceResult::Done;
    });
    PageControls c;
    page.tick(c);  // nothing loaded: nothing shown
    EXPECT_TRUE(c.entries[REGIONS].empty());

    MapInfoRegion delta = region("Delta", 4);
    // The true flag shows up as "Dead" in the player's row.
    delta.players.push_back({"Ann", true, 3, 4});
    delta.monsters.push_back({5, 6, "orc", 12});
    delta.monsters.push_back({7, 8, "rat", 2});
    delta.npcs.push_back({"Sage", "Peace Keeper", 1, 2});
    delta.links.push_back({"door", "Cave", 34, 24});
    delta.items.push_back({"Ring", 9, 9});
    // Delta is put in first on purpose of order: the page must sort, so position 0 is Bravo, which
    // is what the title then names.
    world = {delta, region("Bravo", 2)};
    page.tick(c);
    EXPECT_EQ(c.entries[REGIONS], (std::vector<std::string>{"Bravo", "Delta"}));
    EXPECT_EQ(c.text[PLAYERS_TITLE], "Players in Region Bravo");

    c.choose(REGIONS, 1);
    page.selectRegion(c);
    EXPECT_EQ(c.text[ITEMS_TITLE], "Treasures in Region Delta");
    EXPECT_EQ(page.rows(PLAYERS), (MapInfoModel::Rows{{"1", "Ann", "Dead", "3", "4"}}));
    EXPECT_EQ(page.rows(MONSTERS).size(), 2u);
    // The first column is a row number starting at 1, then come the name, the monster's last value
    // 2, and its position 7, 8.
    EXPECT_EQ(page.rows(MONSTERS)[1], (std::vector<std::string>{"2", "rat", "2", "7", "8"}));
    EXPECT_EQ(page.rows(NPCS)[0][2], "Peace Keeper");
    EXPECT_EQ(page.rows(LINKS)[0], (std::vector<std::string>{"1", "door", "Cave", "34", "24"}));

    // A monster removed is gone at the next tick, with no stale row.
    world[0].monsters.pop_back();
    page.tick(c);
    EXPECT_EQ(page.rows(MONSTERS).size(), 1u);

    // Alpha loaded: position 1 now names Bravo.
    world.push_back(region("Alpha", 9));
    page.tick(c);
    EXPECT_EQ(c.text[PLAYERS_TITLE], "Players in Region Bravo");
    // Bravo has no players, so Ann's row from Delta must be gone.
    EXPECT_TRUE(page.rows(PLAYERS).empty());

    // Fewer regions than the position: the lists keep what they show.
    world = {region("Zed", 1)};
    // Position 1 does not exist in a list of one, so the title still names Bravo although that
    // region is no longer in the world.
    page.tick(c);
    EXPECT_EQ(c.text[PLAYERS_TITLE], "Players in Region Bravo");
}

// A role without a label, such as 1999, gives an empty string and not a null pointer; the string
// comparison tells the two apart.
TEST(MapInfoModel, RoleLabels) {
    struct Case {
        int role;
        const char* label;
    };
    for (Case k :
         {Case{9999, "Peace Keeper"}, Case{5000, "Quest Giver"}, Case{1999, ""}, Case{23, "Text Giver"},
          Case{2500, "Family Giver"}, Case{0, "Quest Taker"}, Case{20, "Jewelery"}})
        EXPECT_STREQ(npcRoleLabel(k.role), k.label) << k.role;
}

}  // namespace
