// Map download to one client, the map handlers without sockets, cell changes to the heroes of a
// region, and the region clean-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "qel/foundation/ByteOrder.h"
#include "qel/foundation/MsgTypes.h"
#include "server/heroes/Hero.h"
#include "server/heroes/Treasure.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/ServedClient.h"
#include "server/world/GameServer.h"
#include "server/world/Monster.h"
#include "server/world/MonsterSource.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"
#include "tests/support/CapturingSender.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/MapFiles.h"
#include "tests/support/WorldFixture.h"

namespace {

// The messages of a payload stream, split by the layouts of the map messages.
struct Msg {
    int type;
    std::vector<int> fields;  // ints and bytes as ints; strings are skipped
    std::string text;         // the first string field
};

// Messages stand back to back, a type byte and then the fields, with no length in front. A layout
// must therefore match its message exactly, and an unknown type ends the split, since the start of
// the next message can't be found. In a layout, i is a little-endian int, b a byte and s a string.
std::vector<Msg> splitMessages(const std::vector<unsigned char>& s) {
    auto layout = [](int type) -> std::string {
        switch (type) {
            case MsgType::MAP_START:
                return "iiisi";
            case MsgType::MAP_TILE:
                return "ibiib";
            case MsgType::MAP_COMPLETE:
                return "iii";
            case MsgType::MAP_TILE_UPDATE:
                return "iiiii";
            case MsgType::MAP_CELL_CHANGE:
                return "iiiibiib";
            case MsgType::MAP_LINK:
                return "isssssssssssiiiiiiiiii";
            case MsgType::MAP_NPC:
                return "iiiis";
            case MsgType::ENTER_GAME:
                return "iii";
            default:
                return "?";
        }
    };
    std::vector<Msg> out;
    size_t at = 0;
    while (at < s.size()) {
        Msg m{s[at++], {}, {}};
        const std::string fields = layout(m.type);
        if (fields == "?") {
            ADD_FAILURE() << "unexpected message type " << m.type;
            break;
        }
        for (char f : fields) {
            if (f == 'b') {
                m.fields.push_back(s[at++]);
            } else if (f == 'i') {
                m.fields.push_back(static_cast<int>(loadLE32(&s[at])));
                at += 4;
            } else {
                // The count includes the terminating zero, so "StartMap" arrives with 9 and keeps
                // eight characters; a count of 0 gives an empty text.
                const uint32_t n = loadLE32(&s[at]);
                if (m.text.empty()) m.text.assign(reinterpret_cast<const char*>(&s[at + 4]), n ? n - 1 : 0);
                at += 4 + n;
            }
        }
        out.push_back(m);
    }
    return out;
}

// Joins a server, a client whose output is captured and a folder for map files. SetUp stores no
// map: a test writes those it needs, passes raw messages to the client's handler and reads back
// what was sent.
class MapWorld : public testing::Test {
protected:
    void SetUp() override {
        world.settings.startMap = "StartMap";
        world.buildServer();
        std::filesystem::create_directories(world.path("maps"));
        client = std::make_unique<ServedClient>(0x7F000002);
        client->msgBuffer()->setSender(&sent);
    }
    void TearDown() override {
        // The client goes first, while its sender and the server still exist. The map registry is
        // shared by the whole process, so a map left in it would be found by the next test.
        client.reset();
        ShapeMaps::unloadAll();
    }
    void store(const ShapeMap& map, const std::string& name) {
        ASSERT_TRUE(storeMap(map, world.path("maps/" + name)));
    }
    // Gives only the messages since the previous call, because the capture is emptied; a bare call
    // drops output that a test doesn't look at.
    std::vector<Msg> received() {
        auto msgs = splitMessages(sent.allPayloads());
        sent.clear();
        return msgs;
    }
    int handle(std::vector<unsigned char> bytes) {
        return client->handler.dispatch(bytes.data(), static_cast<int>(bytes.size()));
    }
    int ack() { return handle({static_cast<unsigned char>(ClientMsgType::MAP_CHUNK_ACK)}); }
    // The level goes over the four zeros as a little-endian int. The tests expect 5 back, the size
    // of this message, and 1 for an acknowledgement, which is a type byte alone.
    int playCharacter(int level) {
        std::vector<unsigned char> m{static_cast<unsigned char>(ClientMsgType::PLAY_CHARACTER), 0, 0, 0, 0};
        storeLE32(static_cast<uint32_t>(level), &m[1]);
        return handle(m);
    }

    WorldFixture world;
    CapturingSender sent;
    std::unique_ptr<ServedClient> client;
};

TEST_F(MapWorld, DownloadStreamsBatchesThenLinksNpcsAndCompletion) {
    // 50 x 50 = 2500 cells: batches of 1000, 1000 and 500.
    auto map = patternedMap(50, 50, 2, 1, 2, true);
    store(*map, "StartMap");
    ASSERT_EQ(playCharacter(3), 5);
    std::vector<Msg> msgs = received();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].type, MsgType::MAP_START);
    EXPECT_EQ(msgs[0].fields, (std::vector<int>{50, 50, 7, map->countUsedLayers()}));
    EXPECT_EQ(msgs[0].text, "StartMap");
    // 834 is a third of 2500 rounded up. One tile message goes out for each used layer, so
    // cellsSeen must reach this total of 3334 as well.
    EXPECT_EQ(map->countUsedLayers(), 2500 + 834);
    ShapeMap* loaded = ShapeMaps::get().findShapeMap("StartMap");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(world.server().mapsMovingTo, std::vector<int>{loaded->getId()});

    std::vector<int> cellsSeen;
    for (int batch : {1000, 1000, 500}) {
        ASSERT_EQ(ack(), 1);
        msgs = received();
        ASSERT_FALSE(msgs.empty());
        const Msg& end = msgs.back();
        EXPECT_EQ(end.type, MsgType::MAP_TILE);
        EXPECT_EQ(end.fields, (std::vector<int>{0, TILE_LIST_END, 0, 0, 0}));
        int first = -1, last = -1;
        for (size_t i = 0; i + 1 < msgs.size(); i++) {
            const Msg& t = msgs[i];
            ASSERT_EQ(t.type, MsgType::MAP_TILE);
            // Compared with the map built in the test, not with the loaded one, so the trip
            // through the file is checked too. The walk value belongs to the cell and is repeated
            // with each of its layers.
            const ShapeMapCell& c = map->cell(t.fields[0]);
            EXPECT_EQ(t.fields[2], c.getTable(t.fields[1]));
            EXPECT_EQ(t.fields[3], c.getShape(t.fields[1]));
            EXPECT_EQ(t.fields[4], c.getWalk());
            if (first < 0) first = t.fields[0];
            last = t.fields[0];
            // One number for each pair of cell and layer while layers run from 0 to 2: cell 4,
            // layer 1 gives 13.
            cellsSeen.push_back(t.fields[0] * 3 + t.fields[1]);
        }
        // A batch is measured in cells, not messages: the first covers cells 0 to 999, however
        // many layers they draw. The check relies on a drawn layer in the first and last cell of
        // the batch.
        EXPECT_EQ(last - first + 1, batch);
    }
    EXPECT_EQ(static_cast<int>(cellsSeen.size()), map->countUsedLayers());
    EXPECT_EQ(client->mapCellsSent, 2500);

    // The fourth acknowledgement finds no cells left and brings the tail of the download: the
    // links record, two links, two NPCs and the completion, in that order.
    ASSERT_EQ(ack(), 1);
    msgs = received();
    ASSERT_EQ(msgs.size(), 1u + 2 + 2 + 1);
    EXPECT_EQ(msgs[0].fields, (std::vector<int>{0, TILE_LIST_LINKS, 0, 0, 0}));
    EXPECT_EQ(msgs[1].type, MsgType::MAP_LINK);
    EXPECT_EQ(msgs[1].text, "Link0");  // reversed once by the file, newest first again
    EXPECT_EQ(msgs[1].fields[0], 1);
    EXPECT_EQ(msgs[2].text, "Link1");
    EXPECT_EQ(msgs[3].type, MsgType::MAP_NPC);
    EXPECT_EQ(msgs[4].type, MsgType::MAP_NPC);
    EXPECT_EQ(msgs[5].type, MsgType::MAP_COMPLETE);
    EXPECT_EQ(msgs[5].fields, (std::vector<int>{loaded->getId(), 1, world.server().playerKilling}));
    EXPECT_EQ(client->mapInTransit, 0);
    EXPECT_EQ(client->peacefulMap, 1);

    // No download running: an acknowledgement sends nothing.
    ASSERT_EQ(ack(), 1);
    EXPECT_TRUE(received().empty());

    // The map is loaded now: a second PLAY_CHARACTER sends MAP_START from the registry.
    ASSERT_EQ(playCharacter(3), 5);
    msgs = received();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].type, MsgType::MAP_START);
    EXPECT_EQ(client->mapCellCount, 2500);
    EXPECT_EQ(world.server().mapsMovingTo.size(), 2u);
    EXPECT_EQ(ShapeMaps::get().count(), 1);
}

// Cells without a drawn layer still go through a batch, so two acknowledgements are needed: the
// first brings the end record alone, the second the links record followed directly by the
// completion.
TEST_F(MapWorld, EmptyMapStillEndsWithTheLinksRecordAndFlagZero) {
    ShapeMap bare(4 * 4, 4, 1);
    store(bare, "StartMap");
    ASSERT_EQ(playCharacter(1), 5);
    received();
    ASSERT_EQ(ack(), 1);
    std::vector<Msg> msgs = received();
    ASSERT_EQ(msgs.size(), 1u);  // no drawn layer: only the end of the batch
    EXPECT_EQ(msgs[0].fields[1], TILE_LIST_END);
    ASSERT_EQ(ack(), 1);
    msgs = received();
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].fields[1], TILE_LIST_LINKS);
    EXPECT_EQ(msgs[1].type, MsgType::MAP_COMPLETE);
    EXPECT_EQ(msgs[1].fields[1], 0);
}

TEST_F(MapWorld, PlayCharacterLevelLimits) {
    store(*patternedMap(10, 10), "StartMap");
    // With minLevel 1, level 50 gets in although maxLevel is 10; with minLevel 2 the same level is
    // answered with 1. In the last row the limits cross: 15 is above 10 and below 20, and the
    // answer 2 shows that the lower limit decides.
    struct Case {
        int minLevel, maxLevel, level, answer;  // answer -1: the download starts
    } cases[] = {
        {1, 10, 50, -1}, {2, 10, 50, 1}, {2, 10, 1, 2}, {2, 10, 5, -1}, {20, 10, 15, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minLevel << " " << c.maxLevel << " " << c.level);
        world.server().minLevel = c.minLevel;
        world.server().maxLevel = c.maxLevel;
        ASSERT_EQ(playCharacter(c.level), 5);
        std::vector<Msg> msgs = received();
        ASSERT_EQ(msgs.size(), 1u);
        if (c.answer < 0) {
            EXPECT_EQ(msgs[0].type, MsgType::MAP_START);
            // Choosing again while the map is in transit changes nothing; the download ends.
            ASSERT_EQ(playCharacter(c.level), 5);
            EXPECT_TRUE(received().empty());
            // The download has to end before the next case, since a choice made in transit is
            // ignored. The 100 cells need two acknowledgements; the limit of 5 keeps a download
            // that doesn't end from hanging the test.
            for (int n = 0; n < 5 && client->mapInTransit != 0; ++n) ack();
            EXPECT_EQ(client->mapInTransit, 0);
            received();
        } else {
            EXPECT_EQ(msgs[0].type, MsgType::ENTER_GAME);
            EXPECT_EQ(msgs[0].fields, (std::vector<int>{c.answer, world.server().leaveFamilyCost,
                                                        world.server().joinFamilyReward}));
        }
    }
}

TEST_F(MapWorld, MissingStartMapSendsNothingWithoutAHero) {
    DiagCapture diag;
    ASSERT_EQ(playCharacter(1), 5);
    EXPECT_TRUE(received().empty());
    EXPECT_TRUE(diag.contains("cannot open shape map file"));
    EXPECT_TRUE(world.server().mapsMovingTo.empty());
    // A truncated message is malformed and starts nothing.
    EXPECT_LT(handle({static_cast<unsigned char>(ClientMsgType::PLAY_CHARACTER), 1}), 0);
}

TEST_F(MapWorld, TileChangesReachTheHeroesWithClients) {
    store(*patternedMap(10, 10), "Tiles");
    ShapeMap* map = ShapeMaps::get().loadShapeMap(nullptr, "Tiles");
    ASSERT_NE(map, nullptr);
    Region* region = Region::findByName("Tiles");
    // Both heroes are listed but only one has a client, so each change must arrive once and the
    // other hero must be passed over.
    Hero watching(client.get()), silent;
    region->addHero(&silent);
    region->addHero(&watching);

    map->updateTile(region, 100, 1, 9, 77, 1);  // cell count: outside
    map->updateTile(nullptr, 5, 1, 9, 77, 1);
    EXPECT_TRUE(received().empty());
    map->updateTile(region, 12, 2, 9, 77, 1);
    std::vector<Msg> msgs = received();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].type, MsgType::MAP_TILE_UPDATE);
    EXPECT_EQ(msgs[0].fields, (std::vector<int>{12, 2, 9, 77, 1}));
    EXPECT_EQ(map->cell(12).getShape(2), 77);

    // updateTileBy sends the acting hero's sprite id and position ahead of the cell data, so the
    // hero is placed first: 3 and 4 come back as the second and third fields.
    watching.getLocation().set(region, 3, 4);
    map->updateTileBy(&watching, region, 13, 1, 8, 66, 0);
    msgs = received();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].type, MsgType::MAP_CELL_CHANGE);
    EXPECT_EQ(msgs[0].fields, (std::vector<int>{watching.getSpriteId(), 3, 4, 13, 1, 8, 66, 0}));
    EXPECT_EQ(map->cell(13).getWalk(), 0);
    // The heroes are locals and the region outlives this test body, so they must leave its list
    // before they are destroyed.
    region->removeHero(&watching);
    region->removeHero(&silent);
}

TEST_F(MapWorld, CleanUpRemovesMonsterOnlyRegionsWithTheirContents) {
    for (const char* name : {"Empty", "Heroic", "Moving", "Wild"}) store(*patternedMap(10, 10), name);
    GameServer& server = world.server();
    for (const char* name : {"Empty", "Heroic", "Moving", "Wild"})
        ASSERT_NE(ShapeMaps::get().loadShapeMap(nullptr, name), nullptr);
    // One region for each outcome: Empty has no monsters, Heroic has a hero beside its monster,
    // Moving is listed in mapsMovingFrom, and Wild, with monsters and no hero, is the one to go.
    Hero hero;
    Region::findByName("Heroic")->addHero(&hero);
    Region::findByName("Heroic")->addMonster(new Monster);
    Region* moving = Region::findByName("Moving");
    moving->addMonster(new Monster);
    server.mapsMovingFrom.push_back(moving->getShapeMap()->getId());
    Region* wild = Region::findByName("Wild");
    wild->addMonster(new Monster);
    wild->addMonster(new Monster);
    wild->addTreasure(new Gold(1, nullptr, 0));
    wild->addMonsterSource(nullptr, Location(wild, 1, 1));
    const int wildId = wild->getShapeMap()->getId();

    DiagCapture diag;
    server.cleanUpRegions();
    // The region list is newest first: Wild, Moving, Heroic, Empty.
    EXPECT_EQ(diag.out(), "Found Map a Map someone was moving From" +
                              std::to_string(moving->getShapeMap()->getId()) +
                              "\nDid Not Clean Up Region because of hero Move To or From Moving\n"
                              "Did Not Clean Up Region because of hero or No Monsters Heroic\n"
                              "Cleaned Up Region Wild Mon[2] Tres[1] MS[1]\n");
    EXPECT_FALSE(diag.contains("Empty"));
    EXPECT_EQ(Region::findByName("Wild"), nullptr);
    EXPECT_EQ(Region::findByShapeMapId(wildId), nullptr);
    EXPECT_EQ(ShapeMaps::get().findShapeMap("Wild"), nullptr);
    EXPECT_NE(Region::findByName("Moving"), nullptr);
    EXPECT_NE(Region::findByName("Empty"), nullptr);
    // The stored count is the 4 regions found before the clean-up, not the 3 that remain.
    EXPECT_EQ(server.lastCleanupRegionCount, 4);

    // Same count as last time: only the note.
    diag.clear();
    server.lastCleanupRegionCount = 3;
    server.cleanUpRegions();
    EXPECT_EQ(diag.out(), "No New maps to clean up [3][3]\n");

    // Locked by the console: nothing goes, but the count is taken.
    server.mapsMovingFrom.clear();
    // Zero differs from the 3 regions present, so the call gets past the count check. With the
    // moving list empty too, only the lock still keeps Moving.
    server.lastCleanupRegionCount = 0;
    server.cleanupLocked = 1;
    diag.clear();
    server.cleanUpRegions();
    EXPECT_NE(Region::findByName("Moving"), nullptr);
    EXPECT_EQ(server.lastCleanupRegionCount, 3);
    server.cleanupLocked = 0;
    // The locked call stored 3, so without this reset the next one would stop at the count check.
    server.lastCleanupRegionCount = 0;
    server.cleanUpRegions();
    EXPECT_EQ(Region::findByName("Moving"), nullptr);
    Region::findByName("Heroic")->removeHero(&hero);
}

}  // namespace
