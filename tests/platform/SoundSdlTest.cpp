// The SDL2 sound device, run on SDL's disk driver (what the mixer makes lands in a file) and its
// dummy driver. Each test is its own process, so each sets the driver before SDL starts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/clock/Clock.h"
#include "platform/sound/sdl/SdlSoundDevice.h"
#include "qel/graphics/QEL_DSound.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/SoundFiles.h"

namespace {

// Plays a one-second 440 Hz tone at the given effects volume on the disk driver; returns the
// left channel of what came out, from where the sound starts.
std::vector<int16_t> captureTone(const TempBase& base, int volume, int* rate) {
    // The volume is part of the name, so two captures under the same base don't overwrite each
    // other.
    const std::string out = base.pathOf("out" + std::to_string(volume) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    // Without a delay the driver doesn't wait out the real time between writes, so the tone is
    // captured faster than it would play.
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    std::string format = writeSoundFile(base, "support/test.wav", testSoundFormat(), patternData(100, 1));
    std::string tone =
        writeSoundFile(base, "tone.wav", testSoundFormat(), toneData(testSoundFormat(), 44100, 440, 0.5));
    {
        std::unique_ptr<SoundDevice> device = SdlSoundDevice::open();
        // The empty result is caught by the size checks in the test.
        if (!device) return {};
        auto* sdl = static_cast<SdlSoundDevice*>(device.get());
        *rate = sdl->outRate();
        EXPECT_EQ(sdl->outChannels(), 2);
        // The engine takes over the device, so the device goes away with the engine at the end of
        // this block.
        DSoundEngine engine(std::move(device), format.c_str(), 2, 310000, 8, 25000, 0);
        EXPECT_TRUE(engine.isAvailable());
        engine.setVolume(volume);
        engine.play(tone.c_str());
        SoundChannel* c = engine.channel(DSoundEngine::BANK_LARGE, 0);
        // The limit of ten seconds keeps a sound that never ends from hanging the test; the check
        // after the loop then fails.
        const uint32_t start = tickCount();
        while (c->buffer->isPlaying() && tickDiff(tickCount(), start) < 10000) sleepMs(1);
        EXPECT_FALSE(c->buffer->isPlaying());
    }
    // Read only after the block has closed the engine and its device, so that nothing is still
    // being written.
    std::vector<unsigned char> raw = base.readFile("out" + std::to_string(volume) + ".raw");
    std::vector<int16_t> left;
    size_t i = 0;
    while (i + 3 < raw.size() && raw[i] == 0 && raw[i + 1] == 0) i += 4;  // the driver ran ahead in silence
    // A frame is four bytes, two for each side, and only the left is kept. The cast restores the
    // sign: bytes 18 FC give 0xFC18, which is -1000.
    for (; i + 3 < raw.size(); i += 4) left.push_back(static_cast<int16_t>(raw[i] | raw[i + 1] << 8));
    return left;
}

// The caller must make sure that from + n lies within s and that n is above 0. Summing in double
// leaves room for squares of up to 2^30 each.
double rms(const std::vector<int16_t>& s, size_t from, size_t n) {
    double sum = 0;
    for (size_t i = from; i < from + n; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(n));
}

TEST(SoundSdl, ToneComesOutAtItsPitchAndVolume) {
    TempBase base;
    int rate = 0;
    std::vector<int16_t> full = captureTone(base, 100, &rate);
    std::vector<int16_t> quieter = captureTone(base, 94, &rate);  // -600 mB
    ASSERT_EQ(rate, 44100);
    // The loops below read up to index 39999 without checking, so shorter captures have to end the
    // test here.
    ASSERT_GE(full.size(), 40000u);
    ASSERT_GE(quieter.size(), 40000u);

    // Rising zero crossings, interpolated, over most of the second.
    std::vector<double> rises;
    // Interpolating places a crossing between samples: from -300 to 100 it lies 0.75 past the
    // earlier one. A period is only about 100 samples, so this sharpens the pitch.
    for (size_t i = 1000; i < 40000; ++i)
        if (full[i - 1] < 0 && full[i] >= 0)
            rises.push_back(static_cast<double>(i - 1) +
                            -full[i - 1] / static_cast<double>(full[i] - full[i - 1]));
    ASSERT_GE(rises.size(), 100u);
    // N crossings enclose N - 1 periods. Dividing by the whole span spreads the error of the two
    // ends over all of them.
    const double hz = (rises.size() - 1) * rate / (rises.back() - rises.front());
    EXPECT_NEAR(hz, 440.0, 2.0);

    // -600 hundredths of a decibel is 6 dB, roughly half the amplitude. Leaving out the first 2000
    // samples keeps the start of the sound out of both averages.
    const double db = 20 * std::log10(rms(full, 2000, 30000) / rms(quieter, 2000, 30000));
    EXPECT_NEAR(db, 6.0, 0.5);
}

TEST(SoundSdl, TheDummyDriverPlaysAndStopsWithoutHanging) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TempBase base;
    std::string format = writeSoundFile(base, "support/test.wav", testSoundFormat(), patternData(100, 1));
    std::string tone =
        writeSoundFile(base, "t.wav", testSoundFormat(), toneData(testSoundFormat(), 8000, 300, 0.3));
    std::string music =
        writeSoundFile(base, "m.wav", testSoundFormat(), toneData(testSoundFormat(), 100000, 200, 0.3));
    // The opener is a global setting, so it has to be in place before the sound object is made. It
    // is reset only after that object is gone.
    setSoundDeviceOpener(&SdlSoundDevice::open);
    {
        QEL_DSound sound(format.c_str(), nullptr, 2, 310000, 8, 25000, 0, 1);
        ASSERT_TRUE(sound.engine()->isAvailable());
        sound.playStream(music.c_str());
        sound.play(tone.c_str());
        sound.playLoopAt(tone.c_str(), 3, 1, 1);
        const uint32_t start = tickCount();
        // Nothing else runs the due time requests in this test, so the loop does it while the
        // audio thread plays.
        while (tickDiff(tickCount(), start) < 300) {
            QEL_TimeReq::runDue();
            sleepMs(10);
        }
        EXPECT_GT(sound.engine()->streamBuffer()->playPosition(), 0u) << "the callback ran";
        sound.stopAll();
    }
    setSoundDeviceOpener(nullptr);
}

TEST(SoundSdl, WithoutADeviceTheEngineIsSilentAndSaysSoOnce) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    DiagCapture diag;
    setSoundDeviceOpener(&SdlSoundDevice::open);
    {
        // SDL knows no driver of this name, so opening fails. The calls that follow must do
        // nothing, and the message must still appear exactly once.
        QEL_DSound sound("support\\test.wav", nullptr, 2, 310000, 8, 25000, 0, 1);
        EXPECT_FALSE(sound.engine()->isAvailable());
        sound.play("x.wav");
        sound.playStream("y.wav");
        sound.stopAll();
    }
    setSoundDeviceOpener(nullptr);
    EXPECT_EQ(diag.count("Your sound card could not be found. Orrindel will continure without sound."), 1);
}

}  // namespace
