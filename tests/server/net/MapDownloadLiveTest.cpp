// A client without a hero gets the sample start map over TCP: PLAY_CHARACTER, then the batches
// paced by its acknowledgements, then the links, the NPCs and MAP_COMPLETE.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <tuple>

#include "qel/foundation/CompressedFile.h"
#include "qel/foundation/MsgTypes.h"
#include "server/heroes/Treasure.h"
#include "server/net/ClientMsgTypes.h"
#include "server/world/GameServer.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"
#include "tests/server/net/LiveServerFixture.h"
#include "tools/worldgen/WorldGen.h"

namespace {

TEST(MapDownloadThreaded, SampleStartMapArrivesWholeOverTcp) {
    std::unique_ptr<ShapeMap> expected;
    LiveServer live([&](WorldFixture& world) {
        ASSERT_TRUE(writeSampleWorld(world.baseDir()));
        CompressedFile file(world.path("maps/StartMap").c_str());
        expected = std::make_unique<ShapeMap>(nullptr, file, "StartMap");
    });
    ASSERT_TRUE(live.started());
    ASSERT_TRUE(expected && expected->isValid());

    // The map load put the treasures its cells mark on layer 1 of their cells: the download
    // shows the file's map with those items. Read them on the world thread.
    using Tile = std::tuple<int, int, int, int, int>;  // cell, layer, table, shape, walk
    std::set<int> treasureCells;
    std::set<Tile> treasureTiles;
    int liveUsedLayers = -1;
    ASSERT_TRUE(live.world().runOnWorld([&] {
        Region* region = Region::findByName("StartMap");
        if (!region) return;
        const ShapeMap* map = region->getShapeMap();
        liveUsedLayers = map->countUsedLayers();
        PtrListItem* cursor;
        for (Treasure* t = region->firstTreasure(cursor); t; t = region->nextTreasure(cursor)) {
            treasureCells.insert(t->getCell());
            const ShapeMapCell& cell = map->cell(t->getCell());
            for (int l = 0; l < ShapeMapCell::LAYERS; l++)
                if (cell.isDrawn(l))
                    treasureTiles.insert(
                        {t->getCell(), l, cell.getTable(l), cell.getShape(l), cell.getWalk()});
        }
    }));
    EXPECT_GE(liveUsedLayers, expected->countUsedLayers());
    auto c = live.session("127.0.0.2");
    ASSERT_TRUE(c);

    std::vector<unsigned char> play = {ClientMsgType::PLAY_CHARACTER};
    pushTestInt(play, 1);
    ASSERT_TRUE(c->sendFrame(play));
    ScriptedMsg m;
    ASSERT_TRUE(c->waitFor(MsgType::MAP_START, m, 5000));
    EXPECT_EQ(readTestInt(m.bytes, 1), 100);
    EXPECT_EQ(readTestInt(m.bytes, 5), 100);
    EXPECT_EQ(readTestInt(m.bytes, 9), 1);
    const int usedLayers = readTestInt(m.bytes, 13 + 4 + 9);  // after the name "StartMap"
    EXPECT_EQ(usedLayers, liveUsedLayers);

    // (cell, layer, table, shape, walk) of every tile record.
    std::set<std::tuple<int, int, int, int, int>> tiles;
    int batches = 0;
    bool linksAnnounced = false;
    while (!linksAnnounced) {
        ASSERT_TRUE(c->sendType(ClientMsgType::MAP_CHUNK_ACK));
        int first = -1, last = -1;
        for (;;) {
            ASSERT_TRUE(c->waitFor(MsgType::MAP_TILE, m, 5000)) << "batch " << batches;
            const int cell = readTestInt(m.bytes, 1), layer = m.bytes[5];
            if (layer == TILE_LIST_END) break;
            if (layer == TILE_LIST_LINKS) {
                linksAnnounced = true;
                break;
            }
            tiles.insert({cell, layer, readTestInt(m.bytes, 6), readTestInt(m.bytes, 10), m.bytes[14]});
            if (first < 0) first = cell;
            last = cell;
        }
        if (!linksAnnounced) {
            c->inbox().clear();  // heartbeats and the like
            batches++;
            EXPECT_LE(last - first, 999);
        }
    }
    EXPECT_EQ(batches, 10);  // 10,000 cells in batches of 1,000

    std::set<std::tuple<int, int, int, int, int>> inFile;
    for (int i = 0; i < expected->getCellCount(); i++) {
        const ShapeMapCell& cell = expected->cell(i);
        for (int l = 0; l < ShapeMapCell::LAYERS; l++)
            if (cell.isDrawn(l) && !treasureCells.count(i))
                inFile.insert({i, l, cell.getTable(l), cell.getShape(l), cell.getWalk()});
    }
    inFile.insert(treasureTiles.begin(), treasureTiles.end());
    EXPECT_EQ(tiles, inFile);

    ASSERT_TRUE(c->waitFor(MsgType::MAP_COMPLETE, m, 5000));
    EXPECT_EQ(c->countInInbox(MsgType::MAP_LINK), expected->links().getCount());
    EXPECT_EQ(c->countInInbox(MsgType::MAP_NPC), expected->npcs().getCount());
    EXPECT_EQ(readTestInt(m.bytes, 5), 1);  // the guard's role 9999
    EXPECT_EQ(readTestInt(m.bytes, 9), live.server().playerKilling);
}

}  // namespace
