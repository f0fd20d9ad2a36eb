/*
 * Fills sound buffers through lock and unlock, plays them, and checks the samples and positions
 * that result. The mixing tests call the mixer directly and look at its output; the virtual
 * buffers take their progress from a fake clock and record what was played at which volume. No
 * sound hardware is involved.
 */
#include <gtest/gtest.h>

#include "platform/clock/FakeClock.h"
#include "platform/sound/MixBuffer.h"
#include "platform/sound/VirtualSoundDevice.h"

namespace {

const SoundFormat MONO16 = SoundFormat::pcm(22050, 1, 16);

// The test relies on lock(0, 0) giving the whole buffer as the first part. Samples are written low
// byte first, and the cast to unsigned keeps the shift well defined for negative values.
void fill16(SoundBuffer& b, int16_t value) {
    SoundSpans s;
    ASSERT_TRUE(b.lock(0, 0, s));
    for (uint32_t i = 0; i + 1 < s.bytes1; i += 2) {
        s.part1[i] = static_cast<unsigned char>(static_cast<uint16_t>(value));
        s.part1[i + 1] = static_cast<unsigned char>(static_cast<uint16_t>(value) >> 8);
    }
    b.unlock(s);
}

TEST(SoundMixBuffer, LockGivesTwoPartsAcrossTheEnd) {
    VirtualSoundBuffer b(MONO16, 100);
    SoundSpans s;
    // From 90 there are 10 bytes to the end of 100, and the other 20 continue at the start, up to
    // byte 19.
    ASSERT_TRUE(b.lock(90, 30, s));
    EXPECT_EQ(s.bytes1, 10u);
    EXPECT_EQ(s.bytes2, 20u);
    SoundSpans again;
    EXPECT_FALSE(b.lock(0, 10, again)) << "one lock at a time";
    std::fill(s.part1, s.part1 + s.bytes1, 1);
    std::fill(s.part2, s.part2 + s.bytes2, 2);
    b.unlock(s);
    const auto& c = b.contents();
    EXPECT_EQ(c[89], 0);
    EXPECT_EQ(c[90], 1);
    EXPECT_EQ(c[99], 1);
    EXPECT_EQ(c[0], 2);
    EXPECT_EQ(c[19], 2);
    EXPECT_EQ(c[20], 0);
    // The earlier lock has been released, so these are refused for their range: 100 is one past
    // the last offset and 101 is more than the buffer holds.
    EXPECT_FALSE(b.lock(100, 1, again));
    EXPECT_FALSE(b.lock(0, 101, again));
}

TEST(SoundMixBuffer, MixerSumsAtTheGainOfEachVolumeAndClamps) {
    // Gains are fixed point with 65536 as 1, and volumes are hundredths of a decibel. -600 gives
    // 65536 * 10^(-600 / 2000), about 32846, so the sample 10000 becomes 5011.9 and is cut to 5011
    // in the second case.
    EXPECT_EQ(pcmGain(0), 65536);
    EXPECT_EQ(pcmGain(-600), 32846);  // 10^(-0.3)
    EXPECT_EQ(pcmGain(-10000), 0);
    struct Case {
        int16_t a, b;
        int volA, volB;
        int16_t out;
    } cases[] = {{1000, 1000, 0, 0, 2000},
                 {10000, 0, -600, 0, 5011},
                 {30000, 30000, 0, 0, 32767},
                 {-30000, -30000, 0, 0, -32768},
                 {1000, 1000, 0, -10000, 1000}};
    for (const Case& c : cases) {
        MixBuffer a(MONO16, 2000, nullptr), b(MONO16, 2000, nullptr);
        fill16(a, c.a);
        fill16(b, c.b);
        a.setVolume(c.volA);
        b.setVolume(c.volB);
        a.play(true);
        b.play(true);
        MixBuffer* both[] = {&a, &b};
        std::vector<int16_t> out(2 * 64);
        std::vector<int32_t> scratch;
        // 64 frames of two channels fill the 128 values of out. Entries 10 and 11 are the left and
        // right side of frame 5.
        mixBuffers(both, 2, out.data(), 64, 44100, 2, scratch);
        EXPECT_EQ(out[10], c.out) << c.a << "+" << c.b;
        EXPECT_EQ(out[11], c.out) << "mono goes to both sides";
    }
}

TEST(SoundMixBuffer, APlayedOnceBufferStopsAtItsEnd) {
    MixBuffer b(SoundFormat::pcm(22050, 1, 8), 10, nullptr);
    SoundSpans s;
    ASSERT_TRUE(b.lock(0, 0, s));
    // Eight-bit samples are unsigned around 128, so 0xFF is 127 above silence, and 127 << 8 on the
    // 16-bit scale.
    std::fill(s.part1, s.part1 + 10, 0xFF);
    b.unlock(s);
    b.play(false);
    std::vector<int32_t> acc(30, 0);
    // Asks for 30 frames from a buffer of 10. The rest must stay untouched, and the buffer stops
    // and goes back to its start.
    b.mixInto(acc.data(), 30, 22050, 1);
    EXPECT_EQ(acc[0], 127 << 8);
    EXPECT_EQ(acc[9], 127 << 8);
    EXPECT_EQ(acc[10], 0);
    EXPECT_FALSE(b.isPlaying());
    EXPECT_EQ(b.playPosition(), 0u);
}

TEST(SoundMixBuffer, VirtualBuffersMoveWithTheClockAndKeepWhatTheyPlayed) {
    FakeClock clock;
    VirtualSoundDevice device;
    std::unique_ptr<SoundBuffer> b = device.createBuffer(MONO16, 44100);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(device.createBuffer(SoundFormat::pcm(22050, 3, 16), 100), nullptr);
    b->play(false);
    clock.advance(100);
    // 22050 samples of two bytes make 44100 bytes a second, hence 4410 after 100 ms. The whole
    // buffer lasts one second, so the next advance carries it past its end.
    EXPECT_EQ(b->playPosition(), 4410u);
    b->setVolume(-600);
    clock.advance(1000);
    EXPECT_FALSE(b->isPlaying()) << "played once to its end";
    auto& v = *device.buffers()[0];
    // The change of volume starts a second run, which holds the remaining 39690 bytes.
    ASSERT_EQ(v.runs().size(), 2u);
    EXPECT_EQ(v.runs()[0].volume, 0);
    EXPECT_EQ(v.runs()[0].bytes, 4410u);
    EXPECT_EQ(v.runs()[1].volume, -600);
    EXPECT_EQ(v.played().size(), 44100u);
}

}  // namespace
