/*
 * Tests how messages are gathered into a payload, framed, handed to a sender, and read back field
 * by field. A message starts with putByte and grows with the push calls; sending wraps the payload
 * in a 20-byte header, imploded where that helps, and zeroes the buffer afterwards. A capturing
 * sender keeps the frames so that the tests can look at raw header bytes or at the decoded
 * payload. The final tests feed hand-built bytes to the readers, at their limits and just beyond,
 * where a failed read must leave the cursor where it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/implode/Implode.h"
#include "qel/foundation/ByteOrder.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/Path.h"
#include "qel/foundation/QEL_String.h"
#include "tests/platform/ImplodeSamples.h"
#include "tests/support/CapturingSender.h"
#include "tests/support/DiagCapture.h"

namespace {

// Fixture with a buffer already wired to a capturing sender. The sender is declared first and
// therefore destroyed last, so the pointer held by the buffer stays valid for the buffer's whole
// life.
class MsgBufferTest : public ::testing::Test {
protected:
    MsgBufferTest() { buffer.setSender(&sender); }

    // One message of exactly n bytes: type byte, then filler bytes.
    void message(int type, int n, const std::vector<unsigned char>* fill = nullptr, size_t from = 0) {
        // The type byte counts towards n, so n must be at least 1 and fill must hold n - 1 bytes
        // starting at from. Without fill, the body repeats the type value, which makes it easy to
        // tell messages apart in a payload.
        buffer.putByte(type);
        std::vector<unsigned char> bytes(static_cast<size_t>(n - 1), static_cast<unsigned char>(type));
        if (fill) std::memcpy(bytes.data(), fill->data() + from, bytes.size());
        buffer.pushBytes(bytes.data(), n - 1);
    }

    CapturingSender sender;
    MsgBuffer buffer;
};

}  // namespace

TEST_F(MsgBufferTest, SmallPayloadLeavesRaw) {
    message(5, 127);
    buffer.send();
    ASSERT_EQ(sender.frameCount(), 1);
    const std::vector<unsigned char>& f = sender.frame(0);
    // The 20-byte header plus 127 payload bytes sent as they are.
    ASSERT_EQ(f.size(), 147u);
    EXPECT_EQ(std::vector<unsigned char>(f.begin(), f.begin() + 4),
              (std::vector<unsigned char>{0xFC, 0xFD, 0xFE, 0xFF}));
    EXPECT_EQ(f[4], 0);
    // A raw frame leaves the packed size (bytes 5 to 8) and the CRC (bytes 13 to 16) at zero; the
    // length of the payload stands at byte 9 in little-endian order.
    for (int i : {5, 6, 7, 8, 13, 14, 15, 16, 17, 18, 19}) EXPECT_EQ(f[i], 0) << i;
    EXPECT_EQ(loadLE32(f.data() + 9), 127u);
    DecodedFrame d = sender.decoded(0);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.payload[0], 5);
}

TEST_F(MsgBufferTest, CompressiblePayloadLeavesImploded) {
    std::vector<unsigned char> text = implode_samples::textLike(1000);
    message(7, 1000, &text, 1);
    // Copied before sending, because send wipes the payload.
    std::vector<unsigned char> expected(buffer.payload(), buffer.payload() + 1000);
    buffer.send();
    ASSERT_EQ(sender.frameCount(), 1);
    const std::vector<unsigned char>& f = sender.frame(0);
    EXPECT_EQ(f[4], 1);
    // For an imploded frame the packed size is filled in and gives the length of the body after
    // the header, while byte 9 still carries the unpacked length that the receiver needs.
    const uint32_t packedSize = loadLE32(f.data() + 5);
    EXPECT_EQ(f.size(), 20 + packedSize);
    EXPECT_LT(packedSize, 1000u);
    EXPECT_EQ(loadLE32(f.data() + 9), 1000u);
    // The CRC covers the payload before compression and is the running value from a start of
    // 0xFFFFFFFF, with no final inversion.
    EXPECT_EQ(loadLE32(f.data() + 13), implode::crc32Update(0xFFFFFFFFu, expected.data(), expected.size()));
    EXPECT_TRUE(sender.decoded(0).crcMatches);
    // A separate compressor object plays the receiver, which shows that the frame alone is enough
    // to restore the payload.
    PacketCompressor receiver;
    const unsigned char* out = receiver.decompress(f.data() + 20, 0, static_cast<int>(packedSize), 1000);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 1000), expected);
}

TEST_F(MsgBufferTest, IncompressiblePayloadLeavesRawAfterDiagnostics) {
    std::vector<unsigned char> noise = implode_samples::randomBytes(200);
    message(9, 200, &noise, 0);
    std::vector<unsigned char> expected(buffer.payload(), buffer.payload() + 200);
    DiagCapture diag;
    buffer.send();
    // When packing gains nothing, the buffer reports it and falls back to a raw frame, whose
    // compressed flag and CRC must be zero as for a small payload.
    EXPECT_TRUE(diag.contains("The Compression Did Not Work\n1 Compressed[0][200] \n"));
    ASSERT_EQ(sender.frameCount(), 1);
    DecodedFrame d = sender.decoded(0);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.compressed, 0);
    EXPECT_EQ(d.crc, 0u);
    EXPECT_EQ(d.payload, expected);
}

TEST_F(MsgBufferTest, EmptySendOrNoSenderSendsNothing) {
    // A distinctive result tells whether the sender was called: an empty send must leave the last
    // result at 0, and the first real frame turns it into 7.
    sender.result = 7;
    buffer.send();
    EXPECT_EQ(sender.frameCount(), 0);
    EXPECT_EQ(buffer.getLastResult(), 0);

    MsgBuffer lone;
    lone.putByte(3);
    lone.send();
    EXPECT_EQ(lone.getLength(), 1);  // kept until a sender takes it

    message(4, 10);
    buffer.send();
    EXPECT_EQ(buffer.getLastResult(), 7);
    EXPECT_EQ(buffer.getLength(), 0);
    // The whole payload area is checked, not just the 10 bytes that were used.
    for (int i = 0; i < MSG_FRAME_LIMIT; ++i) ASSERT_EQ(buffer.payload()[i], 0) << i;
}

TEST_F(MsgBufferTest, ReleaseSendsFromTheBatchThreshold) {
    buffer.hold();
    // One byte short of the 1536-byte threshold, so releasing the hold keeps the data. The
    // one-byte message that follows brings it to exactly 1536, and the next release sends both in
    // one frame.
    message(1, 1535);
    buffer.release();
    EXPECT_EQ(sender.frameCount(), 0);
    EXPECT_EQ(buffer.isHolding(), 0);
    buffer.hold();
    message(2, 1);
    buffer.release();
    ASSERT_EQ(sender.frameCount(), 1);
    EXPECT_EQ(sender.decoded(0).rawSize, 1536u);
}

TEST_F(MsgBufferTest, MessageThatDoesNotFitGoesToTheNextFrame) {
    message(1, 1200);
    message(2, 1000);  // 2200 bytes would exceed 2028: the first message leaves alone
    ASSERT_EQ(sender.frameCount(), 1);
    EXPECT_EQ(sender.decoded(0).payload.size(), 1200u);
    // The second message moved over as a whole, type byte included, so its first byte must now
    // open the payload.
    EXPECT_EQ(buffer.getLength(), 1000);
    EXPECT_EQ(buffer.payload()[0], 2);
    buffer.send();
    ASSERT_EQ(sender.frameCount(), 2);
    DecodedFrame second = sender.decoded(1);
    ASSERT_EQ(second.payload.size(), 1000u);
    EXPECT_EQ(second.payload[0], 2);
    EXPECT_EQ(second.payload[999], 2);
}

TEST_F(MsgBufferTest, MessageTooLongForAFrameIsDiscarded) {
    DiagCapture diag;
    message(1, 100);
    // This message reaches 1 + 4 + 1500 + 1500 = 3005 bytes, more than the 2028 a frame can carry
    // even by itself. It is dropped entirely, including the pushInt that follows the overflow,
    // until the next putByte starts a new message.
    buffer.putByte(66);
    std::vector<unsigned char> big(3000, 0x66);
    buffer.pushInt(1);
    buffer.pushBytes(big.data(), 1500);
    buffer.pushBytes(big.data(), 1500);  // ignored with the rest of message 66
    buffer.pushInt(2);
    message(3, 50);
    buffer.send();

    // The loss is reported once per message, not once per ignored push.
    EXPECT_EQ(diag.count("discarded"), 1);
    EXPECT_TRUE(diag.err().find("type 66") != std::string::npos) << diag.err();
    std::vector<unsigned char> all = sender.allPayloads();
    // The neighbours of the dropped message survive back to back: 100 bytes of type 1, then 50
    // bytes of type 3 from index 100.
    ASSERT_EQ(all.size(), 150u);
    EXPECT_EQ(all[0], 1);
    EXPECT_EQ(all[100], 3);
    for (int i = 0; i < sender.frameCount(); ++i) EXPECT_LE(sender.frame(i).size(), 2048u);
}

TEST_F(MsgBufferTest, APayloadIsAllZeroAgainAfterEachSend) {
    // Gives the index of the first non-zero byte, or -1 when there is none, so a failure shows
    // where the leftover lies.
    auto clean = [&] {
        for (int i = 0; i < MSG_FRAME_LIMIT; ++i)
            if (buffer.payload()[i] != 0) return i;
        return -1;
    };
    // A long message, a discarded one beyond the frame, one carried into a second frame.
    message(9, 1500);
    buffer.send();
    EXPECT_EQ(clean(), -1);
    DiagCapture diag;
    message(8, 40);
    buffer.putByte(66);
    std::vector<unsigned char> big(2100, 0x66);
    buffer.pushBytes(big.data(), 2100);
    buffer.send();
    EXPECT_EQ(clean(), -1);
    // 1800 + 600 exceeds 2028, so the second message is carried into a fresh frame, and its old
    // place must be wiped too.
    message(7, 1800);
    message(6, 600);
    buffer.send();
    EXPECT_EQ(clean(), -1);
    // The sum leaves out the 2101 bytes of message 66, which must not appear in any frame.
    EXPECT_EQ(sender.allPayloads().size(), 1500u + 40 + 1800 + 600);
}

TEST_F(MsgBufferTest, FullPayloadStaysWithinTheFrameLimit) {
    // 2028 bytes of noise: implosion does not help, and the raw frame is exactly 2048 bytes.
    std::vector<unsigned char> noise = implode_samples::randomBytes(2028);
    DiagCapture diag;
    message(8, 2028, &noise, 0);
    buffer.send();
    ASSERT_EQ(sender.frameCount(), 1);
    EXPECT_EQ(sender.frame(0).size(), 2048u);
}

TEST_F(MsgBufferTest, HeaderOnlyFrameCarriesTheConnectFlagOnce) {
    // The connect flag sits at byte 17 of the header. It goes out with one frame and is then
    // reset, so the ordinary frame sent next must carry 0.
    buffer.setConnect(1);
    buffer.sendEmptyFrame();
    ASSERT_EQ(sender.frameCount(), 1);
    std::vector<unsigned char> expected(20, 0);
    expected[17] = 1;
    EXPECT_EQ(sender.frame(0), expected);  // no send yet: mark bytes still zero
    EXPECT_EQ(buffer.getConnect(), 0);

    message(1, 10);
    buffer.send();
    buffer.sendEmptyFrame();
    ASSERT_EQ(sender.frameCount(), 3);
    // After a normal send the four mark bytes stay in the header, so a later header-only frame has
    // them although the first one did not.
    expected = {0xFC, 0xFD, 0xFE, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(sender.frame(2), expected);
    EXPECT_EQ(sender.decoded(1).connect, 0);
}

TEST_F(MsgBufferTest, SendToAddressesTheTarget) {
    message(1, 10);
    buffer.sendTo(42);
    ASSERT_EQ(sender.frameCount(), 1);
    EXPECT_TRUE(sender.sent()[0].addressed);
    EXPECT_EQ(sender.sent()[0].target, 42);
}

TEST_F(MsgBufferTest, LongTextTravelsInPieces) {
    // Text is cut every 512 characters: 1100 gives 512, 512 and 76. An exact 512 yields no empty
    // extra piece, yet an empty text still sends one empty piece so that the receiver sees an end.
    struct Case {
        int length;
        std::vector<int> pieces;
    };
    const Case cases[] = {
        {0, {0}}, {512, {512}}, {513, {512, 1}}, {1100, {512, 512, 76}}, {2100, {512, 512, 512, 512, 52}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // The buffer and sender serve all cases, so frames captured by the previous case must be
        // dropped first.
        sender.clear();
        std::string text;
        for (int i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
        buffer.sendLongText(1, QEL_String(text.c_str()));
        EXPECT_EQ(buffer.getLength(), 0);

        // Pieces may be spread over several frames; joining the payloads lets one cursor read them
        // in sequence.
        std::vector<unsigned char> all = sender.allPayloads();
        MsgReadCursor cur(all.data(), static_cast<int>(all.size()));
        std::string joined;
        for (size_t k = 0; k < c.pieces.size(); ++k) {
            int type = 0, last = -1, kind = -1;
            QEL_String piece;
            ASSERT_TRUE(readByte(cur, type) && readInt(cur, last) && readInt(cur, kind) &&
                        readString(cur, piece));
            EXPECT_EQ(type, MsgType::TEXT_LINE);
            // The flag is 1 on the final piece and 0 before it, which is how a reader knows when
            // the text is complete.
            EXPECT_EQ(last, k + 1 == c.pieces.size() ? 1 : 0);
            EXPECT_EQ(kind, 1);
            EXPECT_EQ(piece.length(), c.pieces[k]);
            joined += piece.getText();
        }
        EXPECT_EQ(cur.remaining(), 0);
        EXPECT_EQ(joined, text);
    }
}

TEST_F(MsgBufferTest, PushedFieldsReadBack) {
    const int ints[3] = {-1, 0, 0x12345678};
    QEL_String strings[2] = {QEL_String("alpha"), QEL_String("")};
    QEL_Path path;
    path.addTail(3, 4);
    path.addTail(-5, 6);
    buffer.putByte(0x89);
    buffer.pushInt(-2);
    buffer.pushIntArray(3, ints);
    buffer.pushString(QEL_String("abc"));
    buffer.pushStringArray(2, strings);
    buffer.pushPath(path);
    buffer.pushBytes("xyz", 3);
    buffer.send();

    std::vector<unsigned char> p = sender.allPayloads();
    // Fields carry no tags, so they have to be read in the order in which they were pushed.
    MsgReadCursor cur(p.data(), static_cast<int>(p.size()));
    int type = 0, value = 0, count = 0, back[3] = {};
    QEL_String s;
    std::unique_ptr<QEL_String[]> arr;
    QEL_Path readBack;
    readBack.addTail(9, 9);  // cleared by the reader
    char raw[3];
    ASSERT_TRUE(readByte(cur, type));
    // readByte extends the sign: 0x89 is 137, which comes back as 137 - 256 = -119.
    EXPECT_EQ(type, -119);
    ASSERT_TRUE(readInt(cur, value));
    EXPECT_EQ(value, -2);
    ASSERT_TRUE(readIntArray(cur, count, back, 3));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(back[2], 0x12345678);
    ASSERT_TRUE(readString(cur, s));
    EXPECT_TRUE(s == "abc");
    ASSERT_TRUE(readStringArray(cur, count, arr));
    ASSERT_EQ(count, 2);
    EXPECT_TRUE(arr[0] == "alpha");
    EXPECT_EQ(arr[1].length(), 0);
    ASSERT_TRUE(readPath(cur, readBack));
    ASSERT_EQ(readBack.getCount(), 2);
    int x = 0, y = 0;
    readBack.getLast(x, y);
    EXPECT_EQ(x, -5);
    EXPECT_EQ(y, 6);
    // Raw bytes travel without a length, so the reader must already know that there are 3.
    ASSERT_TRUE(readBytes(cur, raw, 3));
    EXPECT_EQ(std::string(raw, 3), "xyz");
    EXPECT_EQ(cur.remaining(), 0);
}

namespace {

// Builds the 4-byte little-endian form of each integer: 1001 is 0x3E9 and becomes E9 03 00 00. The
// cast to unsigned makes negative values shift predictably, so -4 becomes FC FF FF FF.
std::vector<unsigned char> le(std::initializer_list<int> ints) {
    std::vector<unsigned char> v;
    for (int i : ints)
        for (int k = 0; k < 4; ++k)
            v.push_back(static_cast<unsigned char>(static_cast<uint32_t>(i) >> (8 * k)));
    return v;
}
std::vector<unsigned char> operator+(std::vector<unsigned char> a, const std::vector<unsigned char>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Takes the length explicitly because some samples contain a NUL in the middle or lack one at the
// end.
std::vector<unsigned char> bytes(const char* s, size_t n) {
    return std::vector<unsigned char>(s, s + n);
}

enum class Field { String, IntArray, Path, Int, Byte, StringArray };

}  // namespace

TEST(MsgReaders, LimitsAtTheirEdgesAreAccepted) {
    // Lays out a string of size 1, which is just its NUL, then integer arrays of 0 and 1000
    // entries and point lists of 0 and 999, the largest counts accepted.
    std::vector<unsigned char> p = le({1}) + bytes("", 1) + le({0}) + le({1000});
    for (int i = 0; i < 1000; ++i) p = p + le({i});
    p = p + le({0}) + le({999});
    for (int i = 0; i < 999; ++i) p = p + le({i, -i});
    MsgReadCursor cur(p.data(), static_cast<int>(p.size()));
    // Starts with text in it to show that reading an empty string replaces the old contents.
    QEL_String s("old");
    ASSERT_TRUE(readString(cur, s));
    EXPECT_EQ(s.length(), 0);
    std::vector<int> values(1000);
    int count = -1;
    ASSERT_TRUE(readIntArray(cur, count, values.data(), 1000));
    EXPECT_EQ(count, 0);
    ASSERT_TRUE(readIntArray(cur, count, values.data(), 1000));
    EXPECT_EQ(count, 1000);
    EXPECT_EQ(values[999], 999);
    QEL_Path path;
    ASSERT_TRUE(readPath(cur, path));
    EXPECT_TRUE(path.isEmpty());
    ASSERT_TRUE(readPath(cur, path));
    EXPECT_EQ(path.getCount(), 999);
    EXPECT_EQ(cur.remaining(), 0);
}

TEST(MsgReaders, MalformedFieldsFailWithoutReadingPastThePayload) {
    // The room is the capacity given to readIntArray; the other readers ignore it.
    struct Case {
        const char* name;
        Field field;
        std::vector<unsigned char> payload;
        int room;
    };
    // All 1001 values are present and the room is 2000, so nothing but the count limit can make
    // this case fail. The 1000-point list below is complete for the same reason.
    std::vector<unsigned char> bigArray = le({1001});
    for (int i = 0; i < 1001; ++i) bigArray = bigArray + le({i});
    std::vector<unsigned char> bigPath = le({1000});
    for (int i = 0; i < 1000; ++i) bigPath = bigPath + le({i, i});
    const Case cases[] = {
        {"string size 0", Field::String, le({0}) + bytes("", 1), 0},
        {"string size 10001", Field::String, le({10001}) + std::vector<unsigned char>(10001, 0), 0},
        {"string size negative", Field::String, le({-4}) + bytes("abc", 4), 0},
        {"string size larger than its text", Field::String, le({5}) + bytes("ab\0cd", 5), 0},
        {"string size smaller than its text", Field::String, le({2}) + bytes("abc", 4), 0},
        {"string without NUL in the payload", Field::String, le({4}) + bytes("abcd", 4), 0},
        {"string running past the payload", Field::String, le({9}) + bytes("abc", 4), 0},
        {"string size cut short", Field::String, bytes("\x04\x00", 2), 0},
        {"int array count 1001", Field::IntArray, bigArray, 2000},
        {"int array count beyond room", Field::IntArray, le({3, 1, 2, 3}), 2},
        {"int array negative count", Field::IntArray, le({-1}), 10},
        {"int array past the payload", Field::IntArray, le({3, 1, 2}), 10},
        {"point list of 1000", Field::Path, bigPath, 0},
        {"point list negative count", Field::Path, le({-1}), 0},
        {"point list past the payload", Field::Path, le({2, 1, 1, 2}), 0},
        {"truncated int", Field::Int, bytes("\x01\x02\x03", 3), 0},
        {"byte of an empty payload", Field::Byte, {}, 0},
        {"string array with a bad string", Field::StringArray, le({2, 2}) + bytes("a", 2) + le({0}), 0},
        {"string array count beyond the payload", Field::StringArray, le({1000}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An exact-size heap copy, so that any read past it is caught by the address sanitizer.
        std::unique_ptr<unsigned char[]> exact(new unsigned char[c.payload.size()]);
        // An empty vector may return a null data pointer, which memcpy must not be given.
        if (!c.payload.empty()) std::memcpy(exact.get(), c.payload.data(), c.payload.size());
        MsgReadCursor cur(exact.get(), static_cast<int>(c.payload.size()));
        // A failed read has to restore the cursor even after partial progress. In the bad string
        // array the count and the first string are fine, and the second string's size of 0 must
        // still undo both.
        const unsigned char* start = cur.at;
        DiagCapture diag;
        bool ok = true;
        int value = 0, count = 0;
        // One element more than the room keeps the vector non-empty when the room is 0.
        std::vector<int> values(static_cast<size_t>(c.room) + 1);
        QEL_String s;
        QEL_Path path;
        std::unique_ptr<QEL_String[]> arr;
        switch (c.field) {
            case Field::String:
                ok = readString(cur, s);
                break;
            case Field::IntArray:
                ok = readIntArray(cur, count, values.data(), c.room);
                break;
            case Field::Path:
                ok = readPath(cur, path);
                break;
            case Field::Int:
                ok = readInt(cur, value);
                break;
            case Field::Byte:
                ok = readByte(cur, value);
                break;
            case Field::StringArray:
                ok = readStringArray(cur, count, arr);
                break;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(cur.at, start);
        EXPECT_FALSE(diag.err().empty());
    }
}
