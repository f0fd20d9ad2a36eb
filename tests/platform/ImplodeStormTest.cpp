// Cross-checks our codec against an independent implementation of the same format (the
// StormLib package's implode/explode), in both directions. Only this test links it.
#include <StormLib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/implode/Implode.h"
#include "tests/platform/ImplodeSamples.h"

using namespace implode;

namespace {

// The input is taken by value because the library asks for a non-const pointer; the caller's
// sample can't be changed that way.
bool stormImplode(std::vector<uint8_t> in, std::vector<uint8_t>& out) {
    out.assign(maxImplodedSize(in.size()) + 64, 0);
    // Goes in as the room available and comes back as the number of bytes written, which is why
    // the buffer is cut to it afterwards. The library counts in int, hence the casts.
    int outLen = static_cast<int>(out.size());
    if (!SCompImplode(out.data(), &outLen, in.data(), static_cast<int>(in.size()))) return false;
    out.resize(static_cast<size_t>(outLen));
    return true;
}

// Takes the expected size only to choose the output area; comparing the bytes is left to the
// caller. The 16 spare bytes leave room for output that runs too long, which then shows up as a
// difference.
bool stormExplode(std::vector<uint8_t> in, size_t expected, std::vector<uint8_t>& out) {
    // Their explode wants an output area at least as large as its input.
    out.assign(std::max(expected, in.size()) + 16, 0);
    int outLen = static_cast<int>(out.size());
    if (!SCompExplode(out.data(), &outLen, in.data(), static_cast<int>(in.size()))) return false;
    out.resize(static_cast<size_t>(outLen));
    return true;
}

}  // namespace

TEST(ImplodeStorm, OurExplodeReadsTheirStreams) {
    for (const auto& sample : implode_samples::crossCheckSamples()) {
        if (sample.bytes.empty()) continue;  // their implode refuses empty input
        SCOPED_TRACE(sample.name);
        std::vector<uint8_t> theirs;
        ASSERT_TRUE(stormImplode(sample.bytes, theirs));
        // The spare 16 bytes let a stream that unpacks too far finish and fail the comparison,
        // instead of ending as a full output area.
        std::vector<uint8_t> back(sample.bytes.size() + 16);
        size_t len = 0;
        ASSERT_EQ(explodeBuffer(theirs.data(), theirs.size(), back.data(), back.size(), &len), Result::OK);
        back.resize(len);
        EXPECT_EQ(back, sample.bytes);
    }
}

// Their side must read each of the six combinations of literal mode and dictionary size, since it
// learns both from our stream alone: stormExplode passes neither.
TEST(ImplodeStorm, TheirExplodeReadsOurStreams) {
    for (const auto& sample : implode_samples::crossCheckSamples()) {
        if (sample.bytes.empty()) continue;
        for (LiteralMode mode : {LiteralMode::BINARY, LiteralMode::ASCII}) {
            for (int dict : {DICT_1024, DICT_2048, DICT_4096}) {
                SCOPED_TRACE(sample.name + " mode " + std::to_string(static_cast<int>(mode)) + " dict " +
                             std::to_string(dict));
                // The area is as large as the worst case for this input, so a full output area
                // here would mean that maxImplodedSize is too low.
                std::vector<uint8_t> ours(maxImplodedSize(sample.bytes.size()));
                size_t len = 0;
                ASSERT_EQ(implodeBuffer(sample.bytes.data(), sample.bytes.size(), ours.data(), ours.size(),
                                        &len, mode, dict),
                          Result::OK);
                ours.resize(len);
                std::vector<uint8_t> back;
                ASSERT_TRUE(stormExplode(ours, sample.bytes.size(), back));
                EXPECT_EQ(back, sample.bytes);
            }
        }
    }
}
