/*
 * Checks a game server from its default values and settings to its clients and the frames they
 * send. A WorldFixture builds the server, and a test that wants other settings or table files must
 * put them in the fixture first, because they are read while the server is built. For frames,
 * frameOf makes the header and body, receivePacket checks them against the client and the sizes,
 * and a poster set by the test fixture keeps a copy of each resulting message. DiagCapture
 * collects the printed diagnostics, which tell why a frame was dropped or a lookup failed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "qel/foundation/PacketCompressor.h"
#include "qel/foundation/PathFinder.h"
#include "server/net/ClientMsg.h"
#include "server/net/ServedClient.h"
#include "server/world/GameServer.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/WorldFixture.h"

namespace {

TEST(GameServerDefaults, MatchTheServerStateTable) {
    WorldFixture world;
    // Replaces what the fixture had prepared, so the values below are the server's own defaults.
    world.settings = ServerSettings();  // the defaults, base folder "." included
    GameServer& s = world.buildServer();
    EXPECT_EQ(s.clientCount(), 0);
    EXPECT_EQ(s.cleanupLocked.load(), 0);
    EXPECT_EQ(s.playerLimit.load(), 1);
    EXPECT_EQ(s.playerCount.load(), 0);
    EXPECT_EQ(s.listenPort, 0);
    EXPECT_EQ(s.saveOnDisconnect, 0);
    EXPECT_EQ(s.recordAttackers, 1);
    EXPECT_STREQ(s.goAwayText.getText(), "Go Away");
    EXPECT_STREQ(s.noBusinessText.getText(), "You have no business here.");
    EXPECT_STREQ(s.findQuestGiverText.getText(), "Go find a Quest Giver and receive a quest.");
    EXPECT_EQ(s.gui, nullptr);
    EXPECT_EQ(s.regen, nullptr);
    EXPECT_STREQ(s.baseDir.getText(), ".");
    EXPECT_STREQ(s.serverName.getText(), "OD Server");
    EXPECT_STREQ(s.serverPassword.getText(), "");
    EXPECT_STREQ(s.worldInfo.getText(), "None at this Time");
    EXPECT_STREQ(s.messageOfTheDay.getText(), "None at this Time");
    EXPECT_STREQ(s.mapsDir.getText(), "maps");
    EXPECT_STREQ(s.startMap.getText(), "StartMap");
    // Pairs of actual and expected value. A failure names just the position, counted from 0, so
    // "entry 7" is heroSpeed; adding a row in the middle shifts the numbers after it.
    const int ints[][2] = {
        {s.startX, 19},
        {s.startY, 47},
        {s.worldLevel, 1},
        {s.lastCleanupRegionCount, 0},
        {s.minLevel, 1},
        {s.maxLevel, 5000},
        {s.playerKilling, 1},
        {s.heroSpeed, 250},
        {s.heroAttackTime, 1000},
        {s.bpRegenSeconds, 7},
        {s.manaRegenSeconds, 14},
        {s.monsterMoveTime1, 13},
        {s.monsterMoveTime2, 9},
        {s.monsterMultiplier, 100},
        {s.spellFreezeMillis, 1200},
        {s.gemCharges, 101},
        {s.potionCharges, 1},
        {s.herbCharges, 1},
        {s.meleeFirstDelay, 1000},
        {s.meleeRepeatBase, 1300},
        {s.panicPenaltyLevel, 99},
        {s.monstersHeal, 1},
        {s.joinFamilyReward, 10000},
        {s.leaveFamilyCost, 20000},
        {s.version, 124},
        {s.dropAllWhenKilled, 0},
        {s.killedDropSetting, 0},
        {s.dropRandomWhenKilled, 1},
        {s.saveWhenKilled, 0},
        {s.cleanupPeriod, 3},
        {s.buyBackMaxPercent, 100},
        {s.buyBackMinPercent, 1},
    };
    for (size_t i = 0; i < sizeof ints / sizeof ints[0]; ++i)
        EXPECT_EQ(ints[i][0], ints[i][1]) << "entry " << i;
    for (int flag : s.slotDropFlags) EXPECT_EQ(flag, 1);
    ASSERT_NE(s.pathFinder, nullptr);
    EXPECT_EQ(s.pathFinder->getColumns(), 30);
    EXPECT_EQ(s.pathFinder->getRows(), 50);
    EXPECT_TRUE(s.connectQueue.empty());
    // At least 64, not exactly, since a container may reserve more than it was asked for.
    EXPECT_GE(s.connectQueue.capacity(), 64u);
    EXPECT_TRUE(s.chatLog.empty());
    EXPECT_EQ(s.stopFlag.load(), 0);
}

TEST(GameServerSettings, OverrideTheConsoleFieldsAndTheTablesComeFromTheBaseFolder) {
    WorldFixture world;
    // One Spells row in the base folder, big-endian.
    const unsigned char image[] = {0xAB, 0xCD, 0xAB, 0xCD, 0, 0, 0, 13, 0, 0, 0, 1};
    std::string file(reinterpret_cast<const char*>(image), sizeof image);
    file.append(13 * 4, '\0');
    // The first value starts right after the 12 header bytes, and in big-endian order its fourth
    // byte is the lowest, so the column reads 42.
    file[12 + 3] = 42;  // column 0 = 42
    world.writeFile("table/table_2.dat", file);
    world.settings.playerLimit = 40;
    world.settings.serverName = "Test Realm";
    world.settings.startX = 3;
    world.settings.monsterMultiplier = 250;
    world.settings.cleanupPeriod = 1;

    GameServer& s = world.buildServer();
    EXPECT_EQ(s.playerLimit.load(), 40);
    EXPECT_STREQ(s.serverName.getText(), "Test Realm");
    EXPECT_EQ(s.startX, 3);
    EXPECT_EQ(s.monsterMultiplier, 250);
    EXPECT_EQ(s.cleanupPeriod, 1);
    EXPECT_EQ(s.gui, &world.gui);
    EXPECT_STREQ(s.baseDir.getText(), world.baseDir().c_str());
    ASSERT_EQ(s.dataTables.rowCount(SPELL_TABLE), 1);
    EXPECT_EQ(DataTableVal(SPELL_TABLE, 0, 0), 42);

    ServerSettings later;
    later.serverName = "Renamed";
    // Settings can also be applied to a server that is already built; the new name replaces the
    // one it was built with.
    s.applySettings(later);
    EXPECT_STREQ(s.serverName.getText(), "Renamed");
}

// The first server built stays the instance. A second one is reported and does not take over, and
// its end must not clear the pointer to the first, which the check after the inner block covers.
TEST(GameServerInstance, IsTheLiveServerUntilItGoes) {
    EXPECT_EQ(GameServer::instance(), nullptr);
    {
        WorldFixture world;
        GameServer& first = world.buildServer();
        EXPECT_EQ(GameServer::instance(), &first);
        DiagCapture diag;
        {
            GameServer second;
            EXPECT_EQ(GameServer::instance(), &first);
            EXPECT_TRUE(diag.contains("second GameServer"));
        }
        EXPECT_EQ(GameServer::instance(), &first);
    }
    EXPECT_EQ(GameServer::instance(), nullptr);
}

// Clients are found by id, and ids 7 and 107 share a bucket, so a lookup has to compare ids within
// it and removing one must leave the other in place.
TEST(GameServerClients, ConnectFindAndDelete) {
    WorldFixture world;
    GameServer& s = world.server();
    EXPECT_EQ(s.lookupClient(7), nullptr);
    ServedClient* a = s.connectClient(7);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getId(), 7);
    EXPECT_EQ(s.connectClient(7), a);        // a second connect frame keeps the client
    ServedClient* b = s.connectClient(107);  // same bucket
    EXPECT_EQ(s.findClient(7), a);
    EXPECT_EQ(s.findClient(107), b);
    EXPECT_EQ(s.clientCount(), 2);

    // An entry whose client reports id 0 is stale: taken out on the first lookup that meets it.
    b->setId(0);
    {
        DiagCapture diag;
        EXPECT_EQ(s.findClient(107), nullptr);
        EXPECT_EQ(diag.out(), "Did not find client, id = 107\n");
    }
    EXPECT_EQ(s.lookupClient(107), nullptr);
    // Taking out the stale entry does not free the client, so the test has to. Client 7 is still
    // listed and is left to deleteClient.
    delete b;

    EXPECT_TRUE(s.deleteClient(7));
    EXPECT_FALSE(s.deleteClient(7));
    EXPECT_EQ(s.clientCount(), 0);
}

// The call needs no server object; it adds the "ERROR: " prefix and the line end itself.
TEST(GameServerReportError, PrintsTheErrorLine) {
    DiagCapture diag;
    GameServer::reportError("monster lost its region");
    EXPECT_EQ(diag.out(), "ERROR: monster lost its region\n");
}

// --- received frames ---

void putLE32(std::vector<unsigned char>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// Builds four fixed bytes, a flag for a compressed body, the packed size at 5 and the raw size at
// 9, then the body after the header. The sizes are written as given and not taken from the body,
// so a test can make a frame that lies about them. The checksum at 13 stays 0 unless the test
// fills it in.
std::vector<unsigned char> frameOf(bool imploded, uint32_t packedSize, uint32_t rawSize,
                                   const std::vector<unsigned char>& body) {
    std::vector<unsigned char> f(FRAME_HEADER_BYTES, 0);
    f[0] = 0xFC, f[1] = 0xFD, f[2] = 0xFE, f[3] = 0xFF;
    f[4] = imploded ? 1 : 0;
    putLE32(f, 5, packedSize);
    putLE32(f, 9, rawSize);
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

class ReceivePacketTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = &world.server();
        // The poster owns the message it is handed, so it copies the bytes and the client id and
        // then deletes it.
        server->setMessagePoster([this](ClientMsg* m) {
            posted.push_back(m->bytes());
            postedIds.push_back(m->getClientId());
            delete m;
        });
        // Frames are accepted only from a connected client, so one is made before each test.
        server->connectClient(CLIENT);
    }
    static constexpr int CLIENT = 0x0100007F;
    WorldFixture world;
    GameServer* server = nullptr;
    std::vector<std::vector<unsigned char>> posted;
    std::vector<int> postedIds;
};

TEST_F(ReceivePacketTest, RawFrameQueuesItsPayload) {
    std::vector<unsigned char> payload = {1, 2, 3, 0, 9};
    // The body will hold six bytes while the raw size says 5; the size in the header decides where
    // the message ends.
    std::vector<unsigned char> f = frameOf(false, 0, 5, payload);
    f.push_back(0xEE);  // bytes past the raw size are not part of the message
    EXPECT_TRUE(server->receivePacket(CLIENT, f.data(), static_cast<int>(f.size())));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], payload);
    EXPECT_EQ(postedIds[0], CLIENT);

    // A header-only frame becomes an empty message.
    std::vector<unsigned char> empty = frameOf(false, 0, 0, {});
    EXPECT_TRUE(server->receivePacket(CLIENT, empty.data(), static_cast<int>(empty.size())));
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_TRUE(posted[1].empty());
}

TEST_F(ReceivePacketTest, ImplodedFrameQueuesTheExpandedPayload) {
    std::vector<unsigned char> payload;
    // The text has 12 characters, so 600 bytes are 50 repeats of it, which is sure to compress
    // well.
    for (int i = 0; i < 600; ++i) payload.push_back(static_cast<unsigned char>("walk north; "[i % 12]));
    PacketCompressor packer;
    uint32_t crc = 0;
    int packed = 0, length = static_cast<int>(payload.size());
    const unsigned char* out = packer.compress(payload.data(), crc, packed, length);
    ASSERT_LT(packed, length) << "a repetitive payload must implode smaller";
    std::vector<unsigned char> body(out, out + packed);
    std::vector<unsigned char> f = frameOf(true, static_cast<uint32_t>(packed), 600, body);
    // The checksum is the compressor's own, put in its place at 13 behind the two sizes.
    putLE32(f, 13, crc);
    EXPECT_TRUE(server->receivePacket(CLIENT, f.data(), static_cast<int>(f.size())));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], payload);

    // The same body claiming another raw size expands to other than it: dropped.
    putLE32(f, 9, 599);
    DiagCapture diag;
    EXPECT_FALSE(server->receivePacket(CLIENT, f.data(), static_cast<int>(f.size())));
    EXPECT_TRUE(diag.contains("did not expand")) << diag.out();
    EXPECT_EQ(posted.size(), 1u);
}

TEST_F(ReceivePacketTest, UnknownAndDeadClientsQueueNothing) {
    std::vector<unsigned char> f = frameOf(false, 0, 1, {7});
    DiagCapture diag;
    EXPECT_FALSE(server->receivePacket(CLIENT + 1, f.data(), static_cast<int>(f.size())));
    // The flag alone is enough: the client is still in the table, but its frames no longer count.
    // Neither case prints anything, unlike a malformed frame.
    server->lookupClient(CLIENT)->dead.store(1);
    EXPECT_FALSE(server->receivePacket(CLIENT, f.data(), static_cast<int>(f.size())));
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(diag.out(), "");
}

TEST_F(ReceivePacketTest, MalformedFramesAreDroppedWithADiagnostic) {
    std::vector<unsigned char> ten(10, 0x41);
    std::vector<unsigned char> big(2100, 0x41);
    struct Case {
        const char* name;
        std::vector<unsigned char> frame;
        int length;  // -1: the frame's size
        const char* diagnostic;
    };
    // Each frame breaks one rule and names the diagnostic it must give. The 2048 case carries 2100
    // bytes, so it is the size limit that refuses it and not a lack of bytes. The huge size has to
    // be read as unsigned, or it would pass for -1.
    const Case cases[] = {
        {"shorter than the header", frameOf(false, 0, 0, {}), 19, "shorter than its header"},
        {"raw size beyond the bytes", frameOf(false, 0, 11, ten), -1, "raw size 11 but 10 bytes"},
        {"packed size beyond the bytes", frameOf(true, 11, 40, ten), -1, "packed size 11 but 10 bytes"},
        {"raw size of 2048", frameOf(false, 0, 2048, big), -1, "raw size 2048"},
        {"huge raw size", frameOf(true, 10, 0xFFFFFFFFu, ten), -1, "raw size 4294967295"},
        {"body that does not expand", frameOf(true, 10, 40, ten), -1, "did not expand"},
    };
    for (const Case& c : cases) {
        DiagCapture diag;
        // The first case passes 19 for a frame that is really longer, since receivePacket has to
        // go by the length it is told.
        int length = c.length < 0 ? static_cast<int>(c.frame.size()) : c.length;
        EXPECT_FALSE(server->receivePacket(CLIENT, c.frame.data(), length)) << c.name;
        EXPECT_TRUE(diag.contains(c.diagnostic)) << c.name << ": " << diag.out();
    }
    EXPECT_TRUE(posted.empty());
    // A null frame is refused whatever length comes with it.
    EXPECT_FALSE(server->receivePacket(CLIENT, nullptr, 40));
    EXPECT_TRUE(posted.empty());
}

}  // namespace
