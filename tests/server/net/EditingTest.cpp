// Map and table editing over a client's messages: refused without the operator's setting or from
// another machine, the edit map's sizes, records and saves (never over the world's maps, written
// by the map-save worker), and the table rows and saves.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "qel/foundation/CompressedFile.h"
#include "qel/foundation/MapNpc.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/TimeReq.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/MapSaveWorker.h"
#include "server/net/ServedClient.h"
#include "server/world/DataTable.h"
#include "server/world/GameServer.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"
#include "tests/server/net/LiveServerFixture.h"
#include "tests/support/CapturingSender.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/MapFiles.h"
#include "tests/support/ScriptedClient.h"
#include "tests/support/TestMessage.h"
#include "tests/support/WorldFixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

using Out = TestMessage;

Out newMap(int width, int height, int value = 3) {
    return Out(ClientMsgType::EDIT_MAP_NEW).i(width).i(height).i(value);
}
Out setLayer(int cell, int layer, int table, int shape, int walk) {
    return Out(ClientMsgType::EDIT_MAP_SET_LAYER).i(cell).b(layer).i(table).i(shape).b(walk);
}
// The fixed strings fill the first three slots, then x3, x4 and so on fill the rest up to STRINGS;
// the ints run 0, 11, 12 and onward. Distinct values let sameRecord() notice fields that changed
// places. The counts must match what the handler reads, because the next message in the payload
// starts right after.
Out link(int cell, const std::string& name, const std::string& dest) {
    Out o(ClientMsgType::EDIT_MAP_ADD_LINK);
    o.i(cell).s(name).s(dest).s("Arrival");
    for (int k = 3; k < RegionMapLink::STRINGS; k++) o.s("x" + std::to_string(k));
    for (int k = 0; k < RegionMapLink::INTS; k++) o.i(k == 0 ? 0 : 10 + k);
    return o;
}
// The constant 4 comes back as the third argument of the MapNpc that the save test compares with,
// between the role and the position.
Out npc(int x, int y, int role, const std::string& name) {
    return Out(ClientMsgType::EDIT_MAP_ADD_NPC).i(x).i(y).i(role).i(4).s(name);
}
Out saveMap(const std::string& name) {
    return Out(ClientMsgType::EDIT_MAP_SAVE).s(name);
}
Out setRow(int table, int row, const std::vector<int>& values) {
    return Out(ClientMsgType::SET_TABLE_ROW).i(table).i(row).ints(values);
}

// Every editing message once, then a PING.
Out everyEditingMessage() {
    Out o = newMap(10, 10);
    // All messages join one payload and are handled in this order, so the new map has to come
    // first for the later edits to have something to act on.
    o.then(setLayer(0, 0, 1, 2, 1))
        .then(Out(ClientMsgType::EDIT_MAP_SET_CELL).i(0).i(-1))
        .then(link(1, "L", "D"))
        .then(Out(ClientMsgType::EDIT_MAP_ADD_MONSTER_SOURCE).i(1).i(2).s("ab"))
        .then(npc(1, 1, 5, "Morla"))
        .then(saveMap("newmap"))
        .then(setRow(CHARACTER_TABLE, 0, {1, 2, 3}))
        .then(Out(ClientMsgType::SAVE_TABLE).i(CHARACTER_TABLE))
        .then(Out(ClientMsgType::RESERVED_22).i(1))
        .then(Out(ClientMsgType::PING));
    return o;
}

class Editing : public ::testing::Test {
protected:
    // The setting is filled in before the server is built. Both folders are made here because the
    // saves write into them and some tests remove them to force a failure.
    Editing() {
        QEL_TimeReq::resetForTests();
        world.settings.clientEditing = 1;
        world.buildServer();
        std::filesystem::create_directories(world.path("maps"));
        std::filesystem::create_directories(world.path("table"));
        mapSaveWorker().start();
    }
    // This body runs before the world member is destroyed, so the worker is stopped while the
    // folder it writes to still exists. The loaded maps and the time requests are not held by the
    // fixture and have to be reset by hand.
    ~Editing() override {
        mapSaveWorker().stop();
        ShapeMaps::unloadAll();
        QEL_TimeReq::resetForTests();
    }

    // sent is declared before served, so the client is destroyed first and its buffer never points
    // to a sender that is gone.
    struct Client {
        explicit Client(int id, const std::string& peer) : served(id) {
            served.peerAddress = peer;
            served.msgBuffer()->setSender(&sent);
        }
        // One call is one payload, however many messages were chained into it.
        void send(const Out& m) { served.processMessages(m.bytes.data(), static_cast<int>(m.bytes.size())); }
        CapturingSender sent;
        ServedClient served;
    };
    std::unique_ptr<Client> client(const std::string& peer = "127.0.0.2") {
        // Ids run 301, 302 and so on. A different id for each client lets a test count the
        // diagnostic lines that name it.
        return std::make_unique<Client>(300 + ++clients_, peer);
    }
    bool exists(const std::string& relative) const { return std::filesystem::exists(world.path(relative)); }
    // Reads the file itself into a new map instead of asking ShapeMaps, so a map already in memory
    // cannot stand in for what was written. Returns null when the file does not hold a valid map.
    std::unique_ptr<ShapeMap> readMap(const std::string& relative) const {
        CompressedFile file(world.path(relative).c_str());
        auto map = std::make_unique<ShapeMap>(nullptr, file, "read");
        return map->isValid() ? std::move(map) : nullptr;
    }

    WorldFixture world;
    int clients_ = 0;
};

TEST_F(Editing, RefusedWithoutTheSettingOrFromAnotherMachine) {
    DiagCapture diag;
    struct Case {
        int setting;
        std::string peer;
    };
    // The first case has a local peer but no setting; the others have the setting but a peer that
    // is remote, remote in IPv6 notation, or unknown. Either condition alone must be enough to
    // refuse.
    for (const Case& k :
         {Case{0, "127.0.0.2"}, Case{1, "10.1.2.3"}, Case{1, "::ffff:10.0.0.1"}, Case{1, ""}}) {
        SCOPED_TRACE(k.peer + " setting " + std::to_string(k.setting));
        world.server().clientEditing = k.setting;
        const int rows = world.server().dataTables.rowCount(CHARACTER_TABLE);
        auto c = client(k.peer);
        c->send(everyEditingMessage());
        // Sent a second time so that the count of one diagnostic line below proves something: the
        // repeat is refused without another line.
        c->send(everyEditingMessage());
        EXPECT_EQ(c->served.handler.editMap(), nullptr);
        EXPECT_EQ(world.server().dataTables.rowCount(CHARACTER_TABLE), rows);
        // Each message was consumed whole: the PINGs after them were answered.
        EXPECT_EQ(c->sent.frameCount(), 2);
        // One line per refused type and client.
        EXPECT_EQ(diag.count("EDIT_MAP_NEW from client " + std::to_string(c->served.getId())), 1);
    }
    // Waits for the worker first; otherwise a save still in its queue would look like a save that
    // was refused.
    ASSERT_TRUE(mapSaveWorker().waitIdle(10000));
    EXPECT_FALSE(exists("maps/newmap"));
    EXPECT_FALSE(exists("table/table_1.dat"));
}

TEST_F(Editing, EditMapSizesAndRecords) {
    auto c = client();
    // 500 by 500 is the largest size accepted here, as 501 in either direction is refused below.
    c->send(newMap(500, 500, 9));
    ShapeMap* map = c->served.handler.editMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getCellCount(), 250000);
    EXPECT_EQ(map->getMapValue(), 9);
    // A refused size must leave the earlier map in place, which the pointer comparison shows. A
    // width of 1 is refused too, while 4 by 4 is accepted further down.
    for (auto size : {std::pair{501, 10}, std::pair{0, 10}, std::pair{1, 10}, std::pair{10, 0},
                      std::pair{10, 501}, std::pair{-5, -5}}) {
        c->send(newMap(size.first, size.second));
        EXPECT_EQ(c->served.handler.editMap(), map) << size.first << " x " << size.second;
    }

    c->send(newMap(10, 10));
    // An accepted new map replaces the old one, so the pointer has to be fetched again.
    map = c->served.handler.editMap();
    // A layer on a cell whose walk value is 0 leaves it 0; cells outside change nothing.
    c->send(setLayer(5, 0, 1, 2, 0));
    // The walk value 1 arrives after the 0 on the same cell, and the 0 must win.
    c->send(setLayer(5, 2, 7, 8, 1));
    // Cells of a 10 by 10 map run from 0 to 99, so 100 is the first one outside.
    c->send(setLayer(100, 0, 1, 2, 1));
    // The cell is valid but the layer is 3; layer 0 of cell 6 must stay undrawn.
    c->send(setLayer(6, 3, 1, 2, 1));
    EXPECT_EQ(map->cell(5).getTable(0), 1);
    EXPECT_EQ(map->cell(5).getShape(2), 8);
    EXPECT_EQ(map->cell(5).getWalk(), 0);
    EXPECT_FALSE(map->cell(6).isDrawn(0));

    // A link outside the map is read whole and dropped: the marker after it still lands.
    c->send(link(1, "In", "There")
                .then(link(1000, "Out", "Nowhere"))
                .then(Out(ClientMsgType::EDIT_MAP_SET_CELL).i(7).i(-2)));
    c->send(link(1, "Again", "Elsewhere"));  // replaces the link of the same cell
    // Three links were sent: one replaced, one dropped for its cell, one left.
    EXPECT_EQ(map->links().getCount(), 1);
    EXPECT_EQ(static_cast<RegionMapLink*>(map->links().first())->getName(), QEL_String("Again"));
    EXPECT_EQ(map->cell(7).getMarker(), ShapeMapCell::MARK_QUEST_ITEM);
    c->send(Out(ClientMsgType::EDIT_MAP_ADD_MONSTER_SOURCE).i(3).i(4).s("ab"));
    c->send(Out(ClientMsgType::EDIT_MAP_ADD_MONSTER_SOURCE).i(100).i(4).s("cd"));
    EXPECT_EQ(map->monsterSources().getCount(), 1);

    // Two clients keep two edit maps.
    auto other = client();
    other->send(newMap(4, 4));
    // Cell 7 exists in both maps, so a map shared between the clients would show the 5 in the
    // first one as well.
    other->send(Out(ClientMsgType::EDIT_MAP_SET_CELL).i(7).i(5));
    EXPECT_EQ(map->cell(7).getMarker(), ShapeMapCell::MARK_QUEST_ITEM);
    EXPECT_EQ(other->served.handler.editMap()->cell(7).getMarker(), 5);
    EXPECT_EQ(other->served.handler.editMap()->getCellCount(), 16);

    // The NPC list is bounded.
    for (int k = 0; k < 1100; k++) c->send(npc(1, 1, 5, "Morla"));
    EXPECT_EQ(map->npcs().getCount(), 1000);
}

TEST_F(Editing, SavedMapReadsBackAndNeverReplacesTheWorldsMaps) {
    DiagCapture diag;
    auto loaded = patternedMap(10, 10);
    ASSERT_TRUE(storeMap(*loaded, world.path("maps/Loaded")));
    ASSERT_TRUE(storeMap(*loaded, world.path("maps/StartMap")));
    // Only this map is loaded by the test; StartMap is just a file on disk, and both must be
    // refused as targets.
    ASSERT_NE(ShapeMaps::get().loadShapeMap(nullptr, "Loaded"), nullptr);
    const std::string loadedBytes = world.readFile("maps/Loaded");
    const std::string startBytes = world.readFile("maps/StartMap");

    auto c = client();
    // There is nothing to save yet, and the request must not leave an empty file behind; this is
    // checked below.
    c->send(saveMap("nomap"));  // no edit map yet
    c->send(newMap(20, 10, 4));
    c->send(setLayer(3, 1, 2, 77, 1));
    c->send(Out(ClientMsgType::EDIT_MAP_SET_CELL).i(4).i(-1));
    c->send(link(2, "Gate", "Elsewhere"));
    c->send(Out(ClientMsgType::EDIT_MAP_ADD_MONSTER_SOURCE).i(5).i(3).s("ab"));
    c->send(npc(2, 3, 100, "Morla"));
    // The names cover the two existing maps in other letter cases, paths that leave the folder or
    // go below it, and an empty name. They go out before the valid save, so the one wait that
    // follows covers them too.
    for (const char* name : {"StartMap", "startmap", "LOADED", "../x", "a/b", "", "x\\y"})
        c->send(saveMap(name));
    c->send(saveMap("newmap"));
    ASSERT_TRUE(mapSaveWorker().waitIdle(10000));

    EXPECT_EQ(world.readFile("maps/Loaded"), loadedBytes);
    EXPECT_EQ(world.readFile("maps/StartMap"), startBytes);
    // This is where ../x would land, seen from the maps folder.
    EXPECT_FALSE(exists("x"));
    EXPECT_FALSE(exists("maps/nomap"));
    // Counting the entries catches a stray file under any name: only Loaded, StartMap and newmap
    // may be there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(world.path("maps")),
                            std::filesystem::directory_iterator()),
              3);
    EXPECT_TRUE(diag.contains("1FileName for Map = " + world.path("maps/newmap")));
    EXPECT_TRUE(diag.contains("Map saved - " + world.path("maps/newmap")));

    auto back = readMap("maps/newmap");
    ASSERT_TRUE(back);
    const ShapeMap* edit = c->served.handler.editMap();
    // Has to hold before the loop below, which indexes both maps by the same cell number.
    ASSERT_EQ(back->getCellCount(), edit->getCellCount());
    // The cell count cannot tell 20 by 10 from 10 by 20, since both give 200.
    EXPECT_EQ(back->getWidth(), 20);
    EXPECT_EQ(back->getMapValue(), 4);
    for (int i = 0; i < edit->getCellCount(); i++) ASSERT_TRUE(back->cell(i) == edit->cell(i)) << i;
    EXPECT_EQ(back->cell(3).getShape(1), 77);
    ASSERT_EQ(back->links().getCount(), 1);
    EXPECT_TRUE(static_cast<RegionMapLink*>(back->links().first())
                    ->sameRecord(*static_cast<const RegionMapLink*>(edit->links().first())));
    ASSERT_NE(back->findMonsterSourceAt(5), nullptr);
    EXPECT_EQ(back->findMonsterSourceAt(5)->getLevel(), 3);
    ASSERT_EQ(back->npcs().getCount(), 1);
    // The message gave x 2, y 3, role 100; the record takes name, role, the constant 4, then x and
    // y.
    EXPECT_EQ(*static_cast<MapNpc*>(back->npcs().first()->getPointer()), MapNpc("Morla", 100, 4, 2, 3));
}

TEST_F(Editing, AFailedMapWriteIsReported) {
    DiagCapture diag;
    // With the folder gone the worker has nowhere to create the file.
    std::filesystem::remove_all(world.path("maps"));
    auto c = client();
    c->send(newMap(10, 10).then(saveMap("newmap")));
    ASSERT_TRUE(mapSaveWorker().waitIdle(10000));
    EXPECT_TRUE(diag.contains("Error: map not saved - " + world.path("maps/newmap")));
    EXPECT_FALSE(diag.contains("Map saved"));
    // The edit map outlives the failed write, so the work is not lost.
    EXPECT_NE(c->served.handler.editMap(), nullptr);

    // A worker without room refuses the save at once, and says so.
    std::filesystem::create_directories(world.path("maps"));
    mapSaveWorker().stop();
    // Started with no room at all, so the next save cannot be queued. There is no wait before the
    // check, because the refusal has to be reported while the message is handled.
    mapSaveWorker().start(0);
    c->send(saveMap("other"));
    EXPECT_TRUE(diag.contains("Error: map not saved - " + world.path("maps/other") + " (no room"));
    EXPECT_FALSE(exists("maps/other"));
}

TEST_F(Editing, TableRowsAndSaves) {
    DataTable& tables = world.server().dataTables;
    const int columns = DataTable::columnCount(ITEM_TABLE);
    auto c = client();
    // The table starts empty. A row number equal to the row count appends a row, so 0 and then 1
    // build up two rows.
    c->send(setRow(ITEM_TABLE, 0, {5, 6, 7}));
    c->send(setRow(ITEM_TABLE, 1, std::vector<int>(columns + 3, 9)));  // extra values are ignored
    ASSERT_EQ(tables.rowCount(ITEM_TABLE), 2);
    EXPECT_EQ(tables.value(ITEM_TABLE, 0, 2), 7);
    EXPECT_EQ(tables.value(ITEM_TABLE, 0, 3), 0);  // not carried: zero
    EXPECT_EQ(tables.value(ITEM_TABLE, 1, columns - 1), 9);
    {
        DiagCapture quiet;
        // ITEM_TABLE is table 3 and holds two rows, so the next free row is 2; row 3 would leave a
        // gap and is refused, as are the extreme and negative rows. Tables 4 and -1 do not exist.
        for (auto [table, row] :
             {std::pair{3, 3}, std::pair{3, INT_MAX}, std::pair{3, -1}, std::pair{4, 0}, std::pair{-1, 0}})
            c->send(setRow(table, row, {1}));
    }
    EXPECT_EQ(tables.rowCount(ITEM_TABLE), 2);

    c->send(Out(ClientMsgType::SAVE_TABLE).i(ITEM_TABLE));
    // A second DataTable reads the file back, so the comparison is with what reached the disk.
    // Unlike a map save, this needs no wait for the worker.
    DataTable reloaded(DataTable::DEFER_LOAD);
    ASSERT_TRUE(reloaded.loadTable(ITEM_TABLE));
    ASSERT_EQ(reloaded.rowCount(ITEM_TABLE), 2);
    for (int r = 0; r < 2; r++)
        for (int col = 0; col < columns; col++)
            ASSERT_EQ(reloaded.value(ITEM_TABLE, r, col), tables.value(ITEM_TABLE, r, col))
                << r << " " << col;

    // A folder that cannot take the file: the failure is reported.
    DiagCapture diag;
    // A plain file takes the folder's name, so nothing can be created beneath it.
    std::filesystem::remove_all(world.path("table"));
    ASSERT_TRUE(world.writeFile("table", "not a folder"));
    c->send(Out(ClientMsgType::SAVE_TABLE).i(ITEM_TABLE));
    EXPECT_TRUE(diag.contains("Error: table 3 not saved"));
    c->send(Out(ClientMsgType::SAVE_TABLE).i(7));
    EXPECT_TRUE(diag.contains("SAVE_TABLE - no table 7"));
}

// Over TCP, from a client on this machine.

TEST(EditingThreaded, WithoutTheSettingEveryEditingMessageIsDropped) {
    // The setting is left alone here, which makes the refusal depend on its default. The maps
    // folder is created so that a missing file cannot be blamed on a missing folder.
    LiveServer live([](WorldFixture& w) { std::filesystem::create_directories(w.path("maps")); });
    ASSERT_TRUE(live.started());
    auto c = live.session("127.0.0.2");
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->sendFrame(everyEditingMessage().bytes));
    ScriptedMsg m;
    EXPECT_TRUE(c->waitFor(MsgType::PONG, m, 5000));
    const ShapeMap* editMap = nullptr;
    int rows = -1;
    // By now the PONG has come, and it is the last message of the payload, so all the edits before
    // it have been handled. The state is read inside runOnWorld() and not directly from the test.
    ASSERT_TRUE(live.world().runOnWorld([&] {
        for (ServedClient* client : ServedClient::servedClients()) editMap = client->handler.editMap();
        rows = live.server().dataTables.rowCount(CHARACTER_TABLE);
    }));
    EXPECT_EQ(editMap, nullptr);
    // rows began at -1, so 0 shows that the reading took place and found an empty table.
    EXPECT_EQ(rows, 0);
    EXPECT_TRUE(mapSaveWorker().waitIdle(5000));
    EXPECT_FALSE(std::filesystem::exists(live.world().path("maps/newmap")));
}

TEST(EditingThreaded, ABuiltMapIsSavedAndDownloadedWithItsCells) {
    LiveServer live([](WorldFixture& w) {
        w.settings.clientEditing = 1;
        std::filesystem::create_directories(w.path("maps"));
    });
    ASSERT_TRUE(live.started());
    auto c = live.session("127.0.0.2");
    ASSERT_TRUE(c);

    using Tile = std::tuple<int, int, int, int, int>;  // cell, layer, table, shape, walk
    // A set, because the download may send the tiles in another order than they were placed.
    std::set<Tile> placed;
    Out build = newMap(500, 500, 2);
    for (int k = 0; k < 40; k++) {
        // The largest product is 39 * 6247 = 243633, below 250000, so no cell repeats and a
        // blocked cell cannot change another tile's walk value. For k = 4 this gives cell 24988,
        // layer 1, table 5, shape 104 and walk 0.
        const int cell = k * 6247 % 250000, layer = k % 3, walk = k % 4 == 0 ? 0 : 1;
        build.then(setLayer(cell, layer, 1 + k % 5, 100 + k, walk));
        placed.insert({cell, layer, 1 + k % 5, 100 + k, walk});
    }
    build.then(link(3, "Gate", "Elsewhere"))
        .then(Out(ClientMsgType::EDIT_MAP_ADD_MONSTER_SOURCE).i(7).i(2).s("ab"))
        .then(npc(10, 12, 100, "Morla"))
        .then(saveMap("newmap"));
    // The whole map is built by a single frame, so adding messages above must keep the payload
    // within this size.
    ASSERT_LE(build.bytes.size(), 2028u);
    ASSERT_TRUE(c->sendFrame(build.bytes));
    ASSERT_TRUE(LiveServer::waitUntil(
        [&] { return std::filesystem::exists(live.world().path("maps/newmap")); }, 20000));

    Out request(ClientMsgType::REQUEST_MAP);
    request.s("newmap");
    ASSERT_TRUE(c->sendFrame(request.bytes));
    ScriptedMsg m;
    ASSERT_TRUE(c->waitFor(MsgType::MAP_START, m, 5000));
    // Byte 0 is the message type, so the width starts at 1 and the height at 5.
    EXPECT_EQ(readTestInt(m.bytes, 1), 500);
    EXPECT_EQ(readTestInt(m.bytes, 5), 500);
    std::set<Tile> tiles;
    // Each acknowledgement asks for one more chunk. The layer byte doubles as a marker:
    // TILE_LIST_END closes a chunk and leads to the next acknowledgement, TILE_LIST_LINKS closes
    // the tile list for good.
    for (bool more = true; more;) {
        // Emptied before each request and not after the last chunk, so the links and NPCs that
        // follow the tiles are still there to be counted at the end.
        c->inbox().clear();
        ASSERT_TRUE(c->sendType(ClientMsgType::MAP_CHUNK_ACK));
        for (;;) {
            ASSERT_TRUE(c->waitFor(MsgType::MAP_TILE, m, 5000));
            const int layer = m.bytes[5];
            if (layer == TILE_LIST_END) break;
            if (layer == TILE_LIST_LINKS) {
                more = false;
                break;
            }
            // After the type come the cell at 1, the layer at 5, the table at 6, the shape at 10
            // and the walk byte at 14.
            tiles.insert({readTestInt(m.bytes, 1), layer, readTestInt(m.bytes, 6), readTestInt(m.bytes, 10),
                          m.bytes[14]});
        }
    }
    EXPECT_EQ(tiles, placed);
    // The counts below are only final once the end of the download has arrived.
    ASSERT_TRUE(c->waitFor(MsgType::MAP_COMPLETE, m, 5000));
    EXPECT_EQ(c->countInInbox(MsgType::MAP_LINK), 1);
    EXPECT_EQ(c->countInInbox(MsgType::MAP_NPC), 1);
}

}  // namespace
