/*
 * Packs and unpacks buffers through the codec and checks the bytes, sizes and result codes that
 * come back. Two helpers size the buffers and cut them to the reported length, so most tests
 * compare whole vectors. Round trips show that the two directions agree with each other, while a
 * fixed stream and the header checks tie them to the format. Further tests cover the compression
 * reached, bad parameters, short output areas, damaged streams, the checksum and calls from two
 * threads at once.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "platform/implode/Implode.h"
#include "tests/platform/ImplodeSamples.h"

using namespace implode;

namespace {

// Uses EXPECT because ASSERT returns without a value and so works only in void functions. After a
// failure the test goes on with whatever length was reported.
std::vector<uint8_t> implodeAll(const std::vector<uint8_t>& in, LiteralMode mode, int dict) {
    std::vector<uint8_t> out(maxImplodedSize(in.size()));
    size_t len = 0;
    EXPECT_EQ(implodeBuffer(in.data(), in.size(), out.data(), out.size(), &len, mode, dict), Result::OK);
    out.resize(len);
    return out;
}

// Hands the result code back instead of checking it, so that tests of damaged streams can use it
// too. The cap is the whole output area the codec is told about, and out ends up with the reported
// length even on failure.
Result explodeAll(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, size_t cap) {
    out.assign(cap, 0);
    size_t len = 0;
    Result r = explodeBuffer(in.data(), in.size(), out.data(), out.size(), &len);
    out.resize(len);
    return r;
}

}  // namespace

// A round trip would still pass if packing and unpacking shared the same mistake. A fixed stream
// with a known text catches that.
TEST(Implode, PublishedVectorExplodes) {
    std::vector<uint8_t> stream = {0x00, 0x04, 0x82, 0x24, 0x25, 0x8f, 0x80, 0x7f};
    std::vector<uint8_t> out;
    ASSERT_EQ(explodeAll(stream, out, 64), Result::OK);
    EXPECT_EQ(std::string(out.begin(), out.end()), "AIAIAIAIAIAIA");
}

TEST(Implode, RoundTripsEveryModeAndDictionary) {
    for (const auto& sample : implode_samples::crossCheckSamples()) {
        for (LiteralMode mode : {LiteralMode::BINARY, LiteralMode::ASCII}) {
            for (int dict : {DICT_1024, DICT_2048, DICT_4096}) {
                SCOPED_TRACE(sample.name + " mode " + std::to_string(static_cast<int>(mode)) + " dict " +
                             std::to_string(dict));
                std::vector<uint8_t> packed = implodeAll(sample.bytes, mode, dict);
                // Both header bytes are read below, so a shorter result has to end the test here.
                // Even the empty sample must give a header.
                ASSERT_GE(packed.size(), 2u);
                EXPECT_EQ(packed[0], static_cast<uint8_t>(mode));
                // The second byte is the exponent in 64 << bits: 64 << 4 is 1024, 64 << 5 is 2048
                // and 64 << 6 is 4096.
                EXPECT_EQ(packed[1], dict == DICT_1024 ? 4 : dict == DICT_2048 ? 5 : 6);
                std::vector<uint8_t> back;
                ASSERT_EQ(explodeAll(packed, back, sample.bytes.size() + 16), Result::OK);
                EXPECT_EQ(back, sample.bytes);
            }
        }
    }
}

// Inputs from 64 KB on keep 32-bit positions, shorter ones 16-bit; both sides of the switch,
// with the ring of chain links reused many times over, must give back the input.
TEST(Implode, RoundTripsAroundTheSixteenBitPositionLimit) {
    for (size_t n : {size_t{65534}, size_t{65535}, size_t{70000}}) {
        // Half records and half words, so the data changes its character midway. Taking n -
        // in.size() for the text makes up the odd byte: 65535 gives 32767 + 32768.
        std::vector<uint8_t> in = implode_samples::recordLike(n / 2, 31);
        const std::vector<uint8_t> text = implode_samples::textLike(n - in.size(), 32);
        in.insert(in.end(), text.begin(), text.end());
        for (int dict : {DICT_1024, DICT_4096}) {
            SCOPED_TRACE(std::to_string(n) + " dict " + std::to_string(dict));
            std::vector<uint8_t> packed = implodeAll(in, LiteralMode::ASCII, dict);
            // The round trip alone would also succeed if hardly any matches were found. This bound
            // notices when the search stops finding them at large positions.
            EXPECT_LT(packed.size(), in.size() / 2);
            std::vector<uint8_t> back;
            // The area is exactly as large as the input, so the codec must accept output that
            // fills it to the last byte.
            ASSERT_EQ(explodeAll(packed, back, in.size()), Result::OK);
            EXPECT_EQ(back, in);
        }
    }
}

// The bounds are loose on purpose in that they name no exact size: a different choice of matches
// may move the result a little, but losing long runs or common words breaks them.
TEST(Implode, CompressesRepetitiveInput) {
    std::vector<uint8_t> zeros(2028, 0);
    EXPECT_LT(implodeAll(zeros, LiteralMode::ASCII, DICT_4096).size(), 20u);
    std::vector<uint8_t> text = implode_samples::textLike(1000);
    EXPECT_LT(implodeAll(text, LiteralMode::ASCII, DICT_4096).size(), 600u);
}

TEST(Implode, RejectsBadParametersAndSmallOutput) {
    std::vector<uint8_t> in = implode_samples::randomBytes(300);
    std::vector<uint8_t> out(400);
    // A start value other than 0 means that the check for 0 below can't pass just because the
    // length was never written.
    size_t len = 99;
    // 512 is none of the three dictionary sizes the other tests use, and the call below passes a
    // mode beyond the two in use. Input and output area are otherwise fine, so only the parameter
    // can be refused.
    EXPECT_EQ(implodeBuffer(in.data(), in.size(), out.data(), out.size(), &len, LiteralMode::BINARY, 512),
              Result::BAD_PARAMETER);
    EXPECT_EQ(implodeBuffer(in.data(), in.size(), out.data(), out.size(), &len, static_cast<LiteralMode>(2),
                            DICT_4096),
              Result::BAD_PARAMETER);
    // Random bytes need more than their own size: an area of exactly that size overflows,
    // and nothing is written past it.
    std::vector<uint8_t> guarded(in.size() + 64, 0xAA);
    // The codec is told of 300 bytes while the vector holds 364. The last 64 keep their 0xAA
    // unless something is written past the stated end.
    EXPECT_EQ(
        implodeBuffer(in.data(), in.size(), guarded.data(), in.size(), &len, LiteralMode::ASCII, DICT_4096),
        Result::OUTPUT_FULL);
    // On overflow the length is 0 and not the part that did fit, so a caller can't take a partial
    // stream for a whole one.
    EXPECT_EQ(len, 0u);
    for (size_t i = in.size(); i < guarded.size(); ++i) ASSERT_EQ(guarded[i], 0xAA) << i;
}

TEST(Implode, ExplodeRefusesDamagedStreams) {
    std::vector<uint8_t> text = implode_samples::textLike(600);
    std::vector<uint8_t> packed = implodeAll(text, LiteralMode::ASCII, DICT_1024);
    std::vector<uint8_t> out;

    // The cap belongs to each case because a short output area is itself one of the failures.
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
        size_t cap;
        Result expected;
    };
    // Each bad header has one wrong byte beside a valid one, so it is clear which was refused.
    // Bits 3 and 7 lie just outside the valid range of 4 to 6. The short output area lacks a
    // single byte.
    std::vector<Case> cases = {
        {"empty", {}, 100, Result::TRUNCATED},
        {"header only", {0, 6}, 100, Result::TRUNCATED},
        {"mode 2", {2, 6, 0, 0}, 100, Result::BAD_HEADER},
        {"dictionary bits 3", {0, 3, 0, 0}, 100, Result::BAD_HEADER},
        {"dictionary bits 7", {1, 7, 0, 0}, 100, Result::BAD_HEADER},
        // A match as the first token refers before the start of the output.
        {"distance before start", {0, 4, 0x81, 0x24, 0x25, 0x8f, 0x80, 0x7f}, 100, Result::BAD_DATA},
        {"output area too small", packed, text.size() - 1, Result::OUTPUT_FULL},
    };
    // Cuts begin right after the two header bytes and go on in steps of 37. The condition keeps at
    // least the last two bytes off, so no case is a complete stream.
    for (size_t cut = 2; cut + 1 < packed.size(); cut += 37) {
        cases.push_back({"truncated",
                         std::vector<uint8_t>(packed.begin(), packed.begin() + static_cast<long>(cut)),
                         text.size(), Result::TRUNCATED});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(explodeAll(c.stream, out, c.cap), c.expected);
        // However the call ends, the reported length must stay within the area.
        EXPECT_LE(out.size(), c.cap);
    }
}

// 0xCBF43926 is the well-known CRC-32 check value for these nine digits and includes the final
// inversion. The function leaves that step to its caller, which is why the complement is expected
// and why its result can be passed back in as the next start value.
TEST(Implode, Crc32IsTheRunningValueWithoutFinalInversion) {
    const std::string check = "123456789";
    const auto* p = reinterpret_cast<const uint8_t*>(check.data());
    EXPECT_EQ(crc32Update(0xFFFFFFFFu, p, check.size()), ~0xCBF43926u);
    // Carried on over pieces it gives the same value as over the whole.
    EXPECT_EQ(crc32Update(crc32Update(0xFFFFFFFFu, p, 4), p + 4, 5), ~0xCBF43926u);
    // No bytes leave the running value as it was.
    EXPECT_EQ(crc32Update(0xFFFFFFFFu, p, 0), 0xFFFFFFFFu);
}

// Two threads pack and unpack different data at the same time. If the calls shared working memory,
// one thread's data could turn up in the other's result.
TEST(ImplodeThreaded, ConcurrentCallsKeepTheirOwnWork) {
    const std::vector<uint8_t> a = implode_samples::textLike(1800, 1);
    const std::vector<uint8_t> b = implode_samples::recordLike(1800, 2);
    // Reports through a flag and stops at the first failure. The buffers are made anew in each
    // round, so nothing is carried over from an earlier one, and the && order unpacks only what
    // was packed successfully.
    auto run = [](const std::vector<uint8_t>& in, bool& ok) {
        ok = true;
        for (int i = 0; i < 50 && ok; ++i) {
            std::vector<uint8_t> packed(maxImplodedSize(in.size())), back(in.size());
            size_t len = 0, backLen = 0;
            ok = implodeBuffer(in.data(), in.size(), packed.data(), packed.size(), &len, LiteralMode::ASCII,
                               DICT_4096) == Result::OK &&
                 explodeBuffer(packed.data(), len, back.data(), back.size(), &backLen) == Result::OK &&
                 back == in;
        }
    };
    bool okA = false, okB = false;
    // std::thread copies its arguments, so the references have to be wrapped. Each thread writes
    // only its own flag, and the flags are read after both joins, which makes the writes visible
    // here.
    std::thread ta(run, std::cref(a), std::ref(okA));
    std::thread tb(run, std::cref(b), std::ref(okB));
    ta.join();
    tb.join();
    EXPECT_TRUE(okA);
    EXPECT_TRUE(okB);
}
