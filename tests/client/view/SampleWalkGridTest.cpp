// The sample world's walk grid on both sides: the client, downloading each map of the generated
// world (the default one and a load run's ring of wilds) with the generated pictures, refuses a
// step onto exactly the fine cells the server's region blocks.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "client/view/ClientMap.h"
#include "qel/foundation/CompressedFile.h"
#include "qel/foundation/MapNpc.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/graphics/map/QEL_IsoMap.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"
#include "tests/client/view/ViewFixture.h"
#include "tests/support/DiagCapture.h"
#include "tools/assetgen/PictureAssets.h"
#include "tools/worldgen/WorldGen.h"

namespace {

// The server's download of the map, as the client gets it: every drawn layer of every cell,
// the end of the tiles, the NPCs, the completion.
void download(ViewFixture& f, const ShapeMap& map) {
    Payload start;
    start.type(MsgType::MAP_START).ints({map.getWidth(), map.getHeight(), 0}).s(map.getName().getText());
    start.i(map.countUsedLayers());
    f.feed(start);
    Payload tiles;
    for (int i = 0; i < map.getCellCount(); i++) {
        const ShapeMapCell& c = map.cell(i);
        for (int l = 0; l < ShapeMapCell::LAYERS; l++)
            if (c.isDrawn(l))
                tiles.type(MsgType::MAP_TILE)
                    .i(i)
                    .byte(l)
                    .i(c.getTable(l))
                    .i(c.getShape(l))
                    .byte(c.getWalk());
    }
    tiles.type(MsgType::MAP_TILE).i(0).byte(123).i(0).i(0).byte(0);
    f.feed(tiles);
    Payload end;
    end.type(MsgType::MAP_TILE).i(0).byte(124).i(0).i(0).byte(0);
    for (const PtrListItem* n = map.npcs().first(); n; n = n->next()) {
        const auto* npc = static_cast<const MapNpc*>(n->getPointer());
        end.type(MsgType::MAP_NPC).ints({npc->getX(), npc->getY(), npc->getRole(), npc->getNpcType()});
        end.s(npc->getName().getText());
    }
    end.type(MsgType::MAP_COMPLETE).ints({map.getId(), 0, 0});
    f.feed(end);
}

// The cells where one side blocks and the other does not, "(x, y) client|server" each, the
// first few of them.
std::string disagreements(ShapeMap& map, const std::string& name) {
    Region region(&map, name.c_str());
    ClientMap& client = clientMap();
    std::string found;
    int count = 0;
    for (int y = 0; y < map.getHeight(); y++)
        for (int x = 0; x < map.getWidth(); x++) {
            const bool serverBlocks = !region.cellAt(x, y).isWalkable();
            const bool clientBlocks = !client.canEnterCell(x, y);
            if (serverBlocks == clientBlocks) continue;
            if (++count <= 8)
                found += " (" + std::to_string(x) + ", " + std::to_string(y) + ") " +
                         (clientBlocks ? "client" : "server");
        }
    return count == 0 ? "" : name + ": " + std::to_string(count) + " cells," + found;
}

TEST(SampleWalkGrid, ClientBlocksTheCellsTheServerBlocksOnEveryMap) {
    for (int maps : {2, 20}) {
        SCOPED_TRACE(maps);
        ViewFixture f;
        DiagCapture quiet;
        const std::string folder = f.gfx.base().pathOf("world");
        std::string error;
        ASSERT_TRUE(writeSampleWorld(folder, &error, maps)) << error;
        std::vector<std::string> names = {"StartMap", "DarkWood"};
        for (int i = 1; i <= maps - 2; i++) names.push_back(wildName(i));
        std::set<int> tables;
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            CompressedFile file((folder + "/maps/" + name).c_str());
            ShapeMap map(nullptr, file, name.c_str());
            ASSERT_TRUE(map.isValid());
            // The pictures the map names, as the asset generator writes them.
            for (int i = 0; i < map.getCellCount(); i++)
                for (int l = 0; l < ShapeMapCell::LAYERS; l++)
                    if (map.cell(i).isDrawn(l) && tables.insert(map.cell(i).getTable(l)).second) {
                        ASSERT_TRUE(assets::writeSlotTable(map.cell(i).getTable(l)));
                    }
            for (const PtrListItem* n = map.npcs().first(); n; n = n->next()) {
                const int type = static_cast<const MapNpc*>(n->getPointer())->getNpcType();
                if (tables.insert(assets::FIRST_NPC_SLOT + type).second) {
                    ASSERT_TRUE(assets::writeSlotTable(assets::FIRST_NPC_SLOT + type));
                }
            }
            download(f, map);
            ASSERT_NE(clientMap().getIsoMap(), nullptr);
            ASSERT_EQ(clientMap().getIsoMap()->getFineColumns(), map.getWidth());
            EXPECT_EQ(disagreements(map, name), "");
        }
    }
}

}  // namespace
