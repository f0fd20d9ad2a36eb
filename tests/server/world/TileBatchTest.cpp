// Tile downloads reuse the frames of a map version: a second client's download of an unchanged
// map frames and implodes nothing and gets the same bytes; a rewrite of a cell with its own
// values keeps them, a real change makes new ones that carry it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "server/net/ServedClient.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"
#include "tests/support/CapturingSender.h"
#include "tests/support/MapFiles.h"
#include "tests/support/WorldFixture.h"

namespace {

struct Downloader {
    explicit Downloader(int id) : client(id) { client.msgBuffer()->setSender(&sent); }
    // Every batch of the map, as the acknowledgements ask for them.
    std::vector<std::vector<unsigned char>> download(const ShapeMap& map) {
        sent.clear();
        client.mapCellsSent = 0;
        while (client.mapCellsSent < map.getCellCount()) map.sendTiles(&client, 1000);
        std::vector<std::vector<unsigned char>> frames;
        for (int i = 0; i < sent.frameCount(); ++i) frames.push_back(sent.frame(i));
        return frames;
    }
    CapturingSender sent;
    ServedClient client;
};

}  // namespace

TEST(TileBatchTest, DownloadsReuseTheFramesOfAnUnchangedMap) {
    WorldFixture world;
    world.buildServer();
    auto map = patternedMap(100, 100, 2, 1, 2, true);
    Region region(map.get(), "Tiles");
    Downloader a(0x7F000002), b(0x7F000003);

    const auto first = a.download(*map);
    const uint64_t builds = map->tileBatchBuilds();
    EXPECT_EQ(builds, 10u);  // 10,000 cells in batches of 1,000
    EXPECT_GT(first.size(), 10u);
    EXPECT_EQ(b.download(*map), first);
    EXPECT_EQ(map->tileBatchBuilds(), builds);

    // An arrival rewrites a cell with the values it has: nothing is built again.
    const ShapeMapCell& c = static_cast<const ShapeMap&>(*map).cell(1234);
    map->updateTile(&region, 1234, 1, c.getTable(1), c.getShape(1), c.getWalk());
    EXPECT_EQ(b.download(*map), first);
    EXPECT_EQ(map->tileBatchBuilds(), builds);

    // A real change: the batch holding the cell is built anew and carries it; the others stay.
    map->updateTile(&region, 1234, 1, 7, 321, c.getWalk());
    const auto changed = b.download(*map);
    EXPECT_NE(changed, first);
    EXPECT_EQ(map->tileBatchBuilds(), builds + 1);
    EXPECT_EQ(a.download(*map), changed);
    // The same as a map never cached gives.
    auto fresh = patternedMap(100, 100, 2, 1, 2, true);
    Region freshRegion(fresh.get(), "Fresh");
    fresh->updateTile(&freshRegion, 1234, 1, 7, 321, c.getWalk());
    Downloader d(0x7F000004);
    EXPECT_EQ(d.download(*fresh), changed);
    // A cell changed through the map's own access: every batch is built anew.
    map->cell(5).setLayer(1, 7, 99);
    EXPECT_NE(b.download(*map), changed);
    EXPECT_EQ(map->tileBatchBuilds(), 2 * builds + 1);

    // A client whose buffer holds a message gets its own frames, with that message first.
    a.client.msgBuffer()->putByte(200);
    a.client.mapCellsSent = 0;
    a.sent.clear();
    map->sendTiles(&a.client, 1000);
    EXPECT_EQ(map->tileBatchBuilds(), 2 * builds + 1);
    ASSERT_GT(a.sent.frameCount(), 0);
    EXPECT_EQ(a.sent.allPayloads().front(), 200);
}
