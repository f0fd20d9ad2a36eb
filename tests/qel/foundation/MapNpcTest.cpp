/*
 * Sends a map NPC record as a network message and stores it in a compressed file image, then
 * rebuilds it from the bytes and compares it with the original. Truncated or inconsistent input
 * must give an object that reports itself invalid. The last test pins the defaults of a fresh hero
 * record and the lookup of skill slots.
 */
#include <gtest/gtest.h>

#include "qel/foundation/ClientHeroRecord.h"
#include "qel/foundation/CompressedFile.h"
#include "qel/foundation/MapNpc.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "tests/support/CapturingSender.h"
#include "tests/support/DiagCapture.h"

TEST(MapNpc, MessageIsSentAtOnceAndReadsBack) {
    CapturingSender sender;
    MsgBuffer buffer;
    buffer.setSender(&sender);
    MapNpc npc("Brann", 18, 7, 12, -3);
    npc.sendMsg(buffer);
    ASSERT_EQ(sender.frameCount(), 1);
    std::vector<unsigned char> p = sender.decoded(0).payload;
    // One type byte, four 4-byte integers, a 4-byte name size and the 6 bytes of "Brann" with its
    // NUL: 1 + 16 + 4 + 6 = 27.
    ASSERT_EQ(p.size(), 27u);
    EXPECT_EQ(p[0], MsgType::MAP_NPC);
    MsgReadCursor cur(p.data(), static_cast<int>(p.size()));
    MapNpc back(cur);
    EXPECT_TRUE(back.isValid());
    EXPECT_TRUE(back == npc);
    EXPECT_EQ(cur.remaining(), 0);
}

TEST(MapNpc, MalformedNameRejectsTheMessage) {
    // x, y, role, npcType, then a name whose size claims more than its text.
    std::vector<unsigned char> p = {58, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 9, 0, 0, 0, 'a', 0};
    DiagCapture diag;
    // The name claims 9 bytes while 2 are left. The second cursor stops at 10 bytes, one byte into
    // the role, so an integer is cut short instead.
    MsgReadCursor cur(p.data(), static_cast<int>(p.size()));
    EXPECT_FALSE(MapNpc(cur).isValid());
    MsgReadCursor cut(p.data(), 10);
    EXPECT_FALSE(MapNpc(cut).isValid());
}

TEST(MapNpc, CompressedFormRoundTripsInNativeOrder) {
    MapNpc npc("Old Mira", 9999, 3, 40, 41);
    CompressedFile out(64);
    ASSERT_TRUE(npc.serializeC(out));
    // Four integers, the name size, and 8 letters plus the NUL. This form has no leading type
    // byte.
    EXPECT_EQ(out.getCursor(), 16 + 4 + 9);
    const uint8_t* img = out.getImage();
    EXPECT_EQ(img[0], 40);  // x first, little-endian
    EXPECT_EQ(img[8], 0x0F);
    EXPECT_EQ(img[9], 0x27);  // role 9999 = 0x270F
    out.setCursor(0);
    MapNpc back(out);
    EXPECT_TRUE(back.isValid());
    EXPECT_TRUE(back == npc);

    DiagCapture diag;
    // Ten bytes hold two of the integers but not a third, so both writing and reading back must
    // fail.
    CompressedFile tiny(10);
    EXPECT_FALSE(npc.serializeC(tiny));
    tiny.setCursor(0);
    EXPECT_FALSE(MapNpc(tiny).isValid());
}

TEST(ClientHero, FreshRecordHasItsDefaults) {
    ClientHero h;
    EXPECT_TRUE(h.name == "Defaut");
    EXPECT_TRUE(h.mapName == "startmap");
    EXPECT_EQ(h.stats[ClientHero::LEVEL], 1);
    EXPECT_EQ(h.stats[ClientHero::BASE_SPELLS], 10);
    EXPECT_EQ(h.stats[ClientHero::MAX_MANA], 50);
    EXPECT_EQ(h.modifiedStats[ClientHero::STRENGTH], 50);
    EXPECT_EQ(h.bodyPoints, 100);
    EXPECT_EQ(h.manaPoints, 50);
    EXPECT_EQ(h.activeHand, 3);
    EXPECT_EQ(h.questNumber, -1);
    EXPECT_EQ(h.familyName.length(), 0);
    EXPECT_EQ(h.findSkillSlot(0), 0);
    EXPECT_EQ(h.findSkillSlot(17), ClientHero::NO_SLOT);
    h.skillKeys[0] = 5;
    // Two slots hold key 17, and the lower one must win. Key 0 finds the first free slot, which
    // moves from 0 to 1 once slot 0 is filled.
    h.skillKeys[4] = 17;
    h.skillKeys[9] = 17;
    EXPECT_EQ(h.findSkillSlot(17), 4);
    EXPECT_EQ(h.findSkillSlot(0), 1);
}
