// One message of every distinct field layout, written byte by byte from the message table rather
// than built from the layout table under test: the dispatcher must consume exactly the bytes
// written, so a wrong letter in a layout row shows here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/net/ClientMsgHandler.h"
#include "server/net/ServedClient.h"
#include "tests/support/CapturingSender.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/WorldFixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Little-endian ints and counted, terminated strings, spelled out.
void i32(Bytes& b, int v) {
    // Lowest byte first: 282 is 0x11A and becomes 1A 01 00 00. The cast to unsigned keeps the
    // shift well defined for negative values.
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(static_cast<unsigned>(v) >> (8 * k)));
}
// The count includes the terminating zero: "Town" is written as 5, four letters and a 0, nine
// bytes in all.
void str(Bytes& b, const std::string& s) {
    i32(b, static_cast<int>(s.size()) + 1);
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}
// For layouts made of ints alone: the type byte and n ints, 1 + 4n bytes, so eight ints give 33.
Bytes ints(int type, int n) {
    Bytes b{static_cast<unsigned char>(type)};
    for (int k = 0; k < n; ++k) i32(b, 100 + k);
    return b;
}

struct Case {
    const char* layout;
    Bytes bytes;
};

// One buffer is filled again for each message; push_back takes a copy, so later changes leave the
// earlier cases alone.
std::vector<Case> cases() {
    std::vector<Case> c;
    c.push_back({"none (RESERVED_10)", Bytes{10}});
    c.push_back({"i (ATTACK_MELEE)", ints(46, 1)});
    c.push_back({"ii (UNLOCK_TILE)", ints(57, 2)});
    c.push_back({"iii (SET_HERO_LOCATION)", ints(7, 3)});
    c.push_back({"iiii (PICK_UP_ITEM)", ints(11, 4)});
    c.push_back({"iiiii (EQUIP_ITEM)", ints(12, 5)});
    c.push_back({"iiiiii (DROP_SPELL)", ints(63, 6)});
    c.push_back({"iiiiiii (ITEM_USABLE_QUERY)", ints(188, 7)});
    c.push_back({"iiiiiiii (SAVE_CHARACTER)", ints(147, 8)});
    c.push_back({"b (RESERVED_164)", Bytes{164, 0x85}});
    Bytes b{8};
    str(b, "a notice");
    c.push_back({"s (TEXT_NOTICE)", b});
    // The count is of points, not ints: 2 is followed by four ints, 21 bytes in all.
    b = {6};
    i32(b, 2);
    for (int v : {3, 4, 5, 6}) i32(b, v);
    c.push_back({"P (WALK_PATH)", b});
    // Single bytes stand between ints here, 15 bytes in all, so a byte read as an int would shift
    // everything after it.
    b = {18};
    i32(b, 77);
    b.push_back(2);
    i32(b, 282);
    i32(b, 9);
    b.push_back(1);
    c.push_back({"ibiib (EDIT_MAP_SET_LAYER)", b});
    b = {23};
    for (int v : {1, 0, 3, 7, 8, 9}) i32(b, v);  // table, row, count 3, three values
    c.push_back({"iiI (SET_TABLE_ROW)", b});
    // The first ten strings take 10 bytes each and "link10" takes 11, so the record has 1 + 4 +
    // 111 + 40 = 156 bytes.
    b = {24};
    i32(b, 12);
    for (int k = 0; k < 11; ++k) str(b, "link" + std::to_string(k));
    for (int k = 0; k < 10; ++k) i32(b, k);
    c.push_back({"link record (EDIT_MAP_ADD_LINK)", b});
    b = {153};
    i32(b, 4);
    i32(b, 5);
    str(b, "Town");
    c.push_back({"iis (TELEPORT)", b});
    b = {58};
    for (int v : {1, 2, 3, 4}) i32(b, v);
    str(b, "Smith");
    c.push_back({"NPC record (EDIT_MAP_ADD_NPC)", b});
    b = {138};
    for (int v : {1, 2, 3, 4}) i32(b, v);
    str(b, "Blade");
    for (int k = 0; k < 9; ++k) i32(b, k);
    c.push_back({"iiiis and nine i (CREATE_ITEM)", b});
    b = {99};
    str(b, "Clan");
    i32(b, 1);
    c.push_back({"si (FAMILY_ACTION)", b});
    b = {183};
    i32(b, 0);
    str(b, "hello");
    c.push_back({"is (CHAT)", b});
    b = {145};
    str(b, "user");
    str(b, "pass");
    c.push_back({"ss (LIST_CHARACTERS)", b});
    b = {143};
    str(b, "user");
    str(b, "pass");
    i32(b, 1);
    str(b, "Hero");
    for (int v : {0, 2, 1, 3}) i32(b, v);
    c.push_back({"ssisiiii (CREATE_CHARACTER)", b});
    // The first int of GAME_COMMAND chooses the fields that follow: two strings for 9, two ints
    // and a string for 48, and nothing for 7, which ends after five bytes.
    b = {166};
    i32(b, 9);
    str(b, "from");
    str(b, "to");
    c.push_back({"G 9: ss (GAME_COMMAND)", b});
    b = {166};
    for (int v : {48, 10, 11}) i32(b, v);
    str(b, "Start");
    c.push_back({"G 48: iis (GAME_COMMAND)", b});
    b = {166};
    i32(b, 7);
    c.push_back({"G other: nothing (GAME_COMMAND)", b});
    return c;
}

// Dispatches each message twice, once with a spare byte behind it and once with its last byte
// missing. A message of only its type byte skips the second run, as nothing would be left to
// dispatch.
TEST(DispatchBytes, EveryDistinctLayoutConsumesTheBytesOfTheMessageTable) {
    WorldFixture world;
    world.server();
    CapturingSender sent;
    ServedClient client(0x0200007f);
    // Replies written by the handlers go to the capturing sender, so no connection is needed.
    client.msgBuffer()->setSender(&sent);
    DiagCapture diag;
    for (const Case& c : cases()) {
        // A byte after the message that no layout may take.
        Bytes b = c.bytes;
        // The spare byte counts as part of the payload, so a layout one byte too long would take
        // it and return a size one too high.
        b.push_back(0xEE);
        EXPECT_EQ(client.handler.dispatch(b.data(), static_cast<int>(b.size())),
                  static_cast<int>(c.bytes.size()))
            << c.layout;
        // One byte short, the message is malformed: nothing past it is read.
        if (c.bytes.size() > 1)
            EXPECT_EQ(client.handler.dispatch(c.bytes.data(), static_cast<int>(c.bytes.size()) - 1),
                      MsgCursor::MALFORMED)
                << c.layout;
    }
}

}  // namespace
