/*
 * Tests the compressor that packs payloads for the network and unpacks them into its own 2048-byte
 * area. Compression returns a pointer into that area and reports the size and CRC through
 * reference arguments. Decompression yields a null pointer unless the stream gives exactly the
 * stated number of bytes. Refusals and overflows must also leave a diagnostic, which the tests
 * capture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/implode/Implode.h"
#include "qel/foundation/PacketCompressor.h"
#include "tests/platform/ImplodeSamples.h"
#include "tests/support/DiagCapture.h"

namespace {

// Packs raw data and copies the result, since the returned pointer refers to the local
// compressor's buffer and dies with it. The input has to shrink, otherwise the expectation fails.
std::vector<unsigned char> packed(const std::vector<unsigned char>& raw) {
    PacketCompressor c;
    uint32_t crc = 0;
    int size = 0;
    int len = static_cast<int>(raw.size());
    const unsigned char* out = c.compress(raw.data(), crc, size, len);
    EXPECT_LT(size, len);
    return std::vector<unsigned char>(out, out + size);
}

}  // namespace

TEST(PacketCompressor, CompressReportsSizeAndRunningCrc) {
    std::vector<unsigned char> text = implode_samples::textLike(1000);
    PacketCompressor c;
    EXPECT_EQ(c.bufferSize(), 2048);
    uint32_t crc = 0;
    int size = 0;
    int len = 1000;
    const unsigned char* out = c.compress(text.data(), crc, size, len);
    EXPECT_EQ(out, c.output());
    EXPECT_EQ(len, 1000);
    EXPECT_GT(size, 2);
    EXPECT_LT(size, 700);
    // The CRC comes out as if started from 0xFFFFFFFF, although the variable passed in held 0.
    EXPECT_EQ(crc, implode::crc32Update(0xFFFFFFFFu, text.data(), text.size()));
    // ASCII literals, 4096-byte dictionary.
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 6);
}

TEST(PacketCompressor, IncompressibleInputReportsOverflow) {
    std::vector<unsigned char> noise = implode_samples::randomBytes(200);
    DiagCapture diag;
    PacketCompressor c;
    uint32_t crc = 0;
    int size = 0;
    int len = 200;
    c.compress(noise.data(), crc, size, len);
    // Failure to shrink shows in the size, which is then no smaller than the input, so callers
    // have to compare the two before using the output.
    EXPECT_GE(size, 200);
    EXPECT_TRUE(diag.contains("Compes Size = 0\nSize        = " + std::to_string(size) + "\nBuffer Size = 200\n"));
    EXPECT_TRUE(diag.contains("Compressed data will overflow buffer. Increase size of buffer!"));
}

TEST(PacketCompressor, DecompressGivesBackThePayloadWithATrailingZero) {
    // The largest payload that can be unpacked: 2047 bytes fill indexes 0 to 2046 and the closing
    // zero takes index 2047, the last of the area.
    std::vector<unsigned char> raw = implode_samples::recordLike(2047);
    std::vector<unsigned char> body = packed(raw);
    PacketCompressor d;
    const unsigned char* out = d.decompress(body.data(), 0, static_cast<int>(body.size()), 2047);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::memcmp(out, raw.data(), raw.size()), 0);
    EXPECT_EQ(out[2047], 0);
}

TEST(PacketCompressor, DecompressRefusesWhatCannotBeTheStatedPayload) {
    std::vector<unsigned char> raw = implode_samples::textLike(600);
    std::vector<unsigned char> body = packed(raw);
    // Packing 2048 bytes works, but unpacking them would need index 2048 for the closing zero, so
    // a valid stream is refused for its length alone.
    std::vector<unsigned char> big = packed(implode_samples::textLike(2048));
    std::vector<unsigned char> damaged = body;
    damaged[0] = 7;  // not a literal mode
    // Half of a valid stream ends before its data is complete.
    std::vector<unsigned char> cut(body.begin(), body.begin() + static_cast<long>(body.size() / 2));

    struct Case {
        const char* name;
        const std::vector<unsigned char>* bytes;
        int rawLength;
    };
    // The good stream holds 600 bytes, so stating 599 or 601 tests a mismatch of one byte in
    // either direction.
    const Case cases[] = {
        {"raw length 2048 would put the zero past the area", &big, 2048},
        {"negative raw length", &body, -1},
        {"stream yields more than stated", &body, 599},
        {"stream yields less than stated", &body, 601},
        {"damaged header", &damaged, 600},
        {"truncated stream", &cut, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiagCapture diag;
        // A new object per case, so no output from an earlier one can affect the result.
        PacketCompressor d;
        EXPECT_EQ(d.decompress(c.bytes->data(), 0, static_cast<int>(c.bytes->size()), c.rawLength), nullptr);
        EXPECT_TRUE(diag.contains("Error in compressed data!origsize = ")) << "one line, as it was always printed";
        EXPECT_TRUE(diag.contains("origsize = " + std::to_string(c.rawLength) +
                                  " compresed size = " + std::to_string(c.bytes->size()) + "\n"));
    }
}
