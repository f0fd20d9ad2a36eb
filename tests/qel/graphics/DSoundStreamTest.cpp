// The music stream on the virtual device: the fake clock moves the play position, the time
// requests run the 250 ms refill.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "platform/clock/FakeClock.h"
#include "platform/sound/VirtualSoundDevice.h"
#include "qel/graphics/DSoundEngine.h"
#include "tests/support/SoundFiles.h"

namespace {

// Each test gets a new engine and stream buffer. The buffer holds two seconds, 88200 bytes, and
// the tests compare what was played from it with the music file's pattern.
class SoundStream : public ::testing::Test {
protected:
    SoundStream() {
        QEL_TimeReq::resetForTests();
        std::string format = writeSoundFile(base, "support/test.wav", testSoundFormat(), patternData(200, 9));
        auto d = std::make_unique<VirtualSoundDevice>();
        engine = std::make_unique<DSoundEngine>(std::move(d), format.c_str(), 2, 310000, 8, 25000, 0);
    }
    ~SoundStream() override {
        // The engine goes first, while the clock and the time requests it uses still exist; the
        // members would otherwise be destroyed only after this body.
        engine.reset();
        QEL_TimeReq::resetForTests();
    }
    std::string track(const std::string& name, uint32_t bytes, uint32_t seed) {
        return writeSoundFile(base, "sounds/music/" + name, testSoundFormat(), patternData(bytes, seed));
    }
    VirtualSoundBuffer& stream() { return *static_cast<VirtualSoundBuffer*>(engine->streamBuffer()); }
    // Moves time in steps of one refill period and runs the due requests after each. A single long
    // jump would let the play position pass the end of the data written so far. A time that is no
    // multiple of 250 is rounded up.
    void runFor(int ms) {
        for (int t = 0; t < ms; t += 250) {
            clock.advance(250);
            QEL_TimeReq::runDue();
        }
    }
    // True when every played byte is the music's byte at that place, the music repeating.
    static ::testing::AssertionResult isRepeated(const std::vector<unsigned char>& played,
                                                 const std::vector<unsigned char>& music) {
        // Byte 0 of played must be byte 0 of the music. An empty vector passes, so this check
        // alone does not prove that anything was heard.
        for (size_t i = 0; i < played.size(); ++i)
            if (played[i] != music[i % music.size()])
                return ::testing::AssertionFailure() << "byte " << i << " of " << played.size();
        return ::testing::AssertionSuccess();
    }

    TempBase base;
    FakeClock clock;
    std::unique_ptr<DSoundEngine> engine;
};

TEST_F(SoundStream, AFiveSecondTrackLoopsWithoutEnd) {
    const uint32_t size = 5 * 44100;
    std::string name = track("track1.wav", size, 1);
    engine->playStream(name.c_str());
    ASSERT_TRUE(engine->isStreaming());
    EXPECT_TRUE(stream().looping());
    EXPECT_EQ(stream().volume(), -5000) << "the saved volume is back";
    // Twelve seconds are 529200 bytes, 2.4 times the 220500 bytes of the track, so its end is
    // crossed twice.
    runFor(12000);
    const auto& played = stream().played();
    EXPECT_EQ(played.size(), 12u * 44100u);
    EXPECT_TRUE(isRepeated(played, patternData(size, 1)));
    EXPECT_EQ(stream().runs().size(), 1u) << "never heard at the muted volume";
}

TEST_F(SoundStream, BothPartsOfAWrappingRefillAreRight) {
    // The extra 1000 bytes keep the track from being a multiple of the buffer or of a refill, so
    // the music's end and the buffer's end fall at different places.
    const uint32_t size = 3 * 44100 + 1000;
    std::string name = track("track2.wav", size, 2);
    const std::vector<unsigned char> music = patternData(size, 2);
    const uint32_t buf = engine->streamBuffer()->size();
    engine->playStream(name.c_str());
    // Refills that lock across the buffer's end happen between 2 and 2.25 s and on every lap.
    for (int step = 1; step <= 20; ++step) {
        runFor(250);
        // Every byte of the buffer holds the latest music written to its place.
        const uint64_t written = buf + step * 250ull * 22050 / 1000 * 2;
        const auto& bytes = stream().contents();
        for (uint32_t p = 0; p < buf; ++p) {
            // Finds the last stream position below written that falls on place p. At step 1, place
            // 0 holds position 88200 from the refill, while place 11024 still holds position 11024
            // from the first fill.
            const uint64_t s = p + static_cast<uint64_t>(buf) * ((written - 1 - p) / buf);
            ASSERT_EQ(bytes[p], music[s % size]) << "step " << step << " place " << p;
        }
    }
}

TEST_F(SoundStream, MusicShorterThanTheBufferRepeatsInsideIt) {
    std::string name = track("short.wav", 30000, 3);
    engine->playStream(name.c_str());
    // The first fill already has to start the music over: 88200 bytes take two whole copies and
    // 28200 bytes of a third.
    EXPECT_TRUE(isRepeated(stream().contents(), patternData(30000, 3)));
    runFor(3000);
    EXPECT_TRUE(isRepeated(stream().played(), patternData(30000, 3)));
}

TEST_F(SoundStream, ASecondTrackReplacesTheFirstAndAMissingOneChangesNothing) {
    std::string one = track("one.wav", 100000, 4), two = track("two.wav", 120000, 5);
    engine->playStream(one.c_str());
    runFor(1000);
    stream().forgetPlayed();
    engine->playStream((base.path() + "/sounds/music/none.wav").c_str());
    runFor(1000);
    const std::vector<unsigned char> first = patternData(100000, 4);
    // One second, 44100 bytes, was played before the record was cleared, so the music goes on from
    // there. The 55900 bytes left cover the next second; beyond them this shifted copy would no
    // longer match a real loop.
    std::vector<unsigned char> shifted(first.begin() + 44100, first.end());
    EXPECT_TRUE(isRepeated(stream().played(), shifted)) << "the first track goes on";

    stream().forgetPlayed();
    engine->playStream(two.c_str());
    runFor(6000);
    EXPECT_TRUE(isRepeated(stream().played(), patternData(120000, 5)));
    // Starting the second track must not leave the first one's request running beside its own.
    EXPECT_EQ(QEL_TimeReq::pendingCount(), 1) << "one stream timer";
}

TEST_F(SoundStream, AFailedReadIsRetriedAtTheNextPeriod) {
    const uint32_t size = 4 * 44100;
    std::string name = track("track3.wav", size, 6);
    std::vector<unsigned char> whole = base.readFile("sounds/music/track3.wav");
    engine->playStream(name.c_str());
    runFor(1000);
    // The file loses its data for half a second, then comes back.
    ASSERT_EQ(truncate(name.c_str(), 44), 0);
    runFor(500);
    FILE* f = std::fopen(name.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fwrite(whole.data(), 1, whole.size(), f);
    std::fclose(f);
    runFor(8000);
    EXPECT_TRUE(isRepeated(stream().played(), patternData(size, 6)));
    // 1 + 0.5 + 8 seconds are 9.5 seconds of sound: the lost periods cause neither a gap nor a
    // skipped part.
    EXPECT_EQ(stream().played().size(), 95u * 44100u / 10u);
}

// Stopping everything silences the buffer but leaves the refill request pending. Only stopping
// channel -1 ends the stream together with its request.
TEST_F(SoundStream, StopAllKeepsTheTimerAndANegativeStopEndsIt) {
    std::string name = track("t.wav", 100000, 7);
    engine->playStream(name.c_str());
    engine->stopAll();
    runFor(500);
    EXPECT_EQ(stream().played().size(), 0u);
    EXPECT_EQ(QEL_TimeReq::pendingCount(), 1);
    engine->stopChannel(-1, 0);
    EXPECT_EQ(QEL_TimeReq::pendingCount(), 0);
}

TEST_F(SoundStream, MusicSwitchedOffPlaysNothing) {
    std::string name = track("t.wav", 100000, 8);
    engine->setMusicEnabled(false);
    engine->playStream(name.c_str());
    EXPECT_FALSE(engine->isStreaming());
    EXPECT_FALSE(engine->streamBuffer()->isPlaying());
}

}  // namespace
