// The world's map load places the treasures its cells mark: a random one for -1, the unique
// item n for n, both with the map value as treasure class, into the region's treasure list.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "server/heroes/Treasure.h"
#include "server/heroes/items/UniqueItem.h"
#include "server/world/GameServer.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"
#include "tests/support/MapFiles.h"
#include "tests/support/ScriptedRandom.h"
#include "tests/support/WorldFixture.h"

namespace {

TEST(ItemMapLoadThreaded, MarkedCellsGetTheirTreasuresWhenTheStartMapLoads) {
    resetUniqueItems();
    WorldFixture world;
    auto map = patternedMap(20, 20);
    // Markers sit at half-grid indexes; each names the region cell halfGridToCell gives.
    map->cell(32).setMarker(ShapeMapCell::MARK_RANDOM_TREASURE);
    map->cell(54).setMarker(1);
    map->cell(61).setMarker(2);  // no such unique item: nothing
    const int randomCell = map->halfGridToCell(32), uniqueCell = map->halfGridToCell(54);
    std::filesystem::create_directories(world.path("maps"));
    ASSERT_TRUE(storeMap(*map, world.path("maps/StartMap")));
    ASSERT_TRUE(
        world.writeFile("table/uniqueItems.txt",
                        std::string("ITEM# 1\nITEM_NAME Band of Embers\nGRAPHIC#  18\nMANA_MOD 3\nEND\n")));
    world.settings.startMap = "StartMap";
    world.buildServer();
    // The random treasure: gold (the distribution's largest weight lies at 40..89).
    ScriptedRandom random(ScriptedRandom::WhenEmpty::Low);
    random.push(60);
    world.startWorld();

    int count = -1;
    int goldCell = -1, ringCell = -1, goldTable = 0, goldShape = 0, goldGraphic = 0;
    std::string ringName;
    ASSERT_TRUE(world.runOnWorld([&] {
        Region* region = Region::findByName("StartMap");
        if (!region) return;
        count = region->treasureCount();
        PtrListItem* c;
        for (Treasure* t = region->firstTreasure(c); t; t = region->nextTreasure(c)) {
            if (t->asGold()) {
                goldCell = t->getCell();
                goldGraphic = t->getGraphic();
                const ShapeMapCell& cell = region->getShapeMap()->cell(goldCell);
                goldTable = cell.getTable(ITEM_OBJECT_LAYER);
                goldShape = cell.getShape(ITEM_OBJECT_LAYER);
            } else if (t->asRing()) {
                ringCell = t->getCell();
                ringName = t->getName().getText();
            }
        }
    }));
    world.stopWorld();
    resetUniqueItems();

    EXPECT_EQ(count, 2);
    EXPECT_EQ(goldCell, randomCell);
    EXPECT_EQ(goldTable, ITEM_SHAPE_TABLE) << "the random treasure shows on its cell";
    EXPECT_EQ(goldShape, goldGraphic);
    EXPECT_EQ(ringCell, uniqueCell);
    EXPECT_EQ(ringName, "Band of Embers");
}

}  // namespace
