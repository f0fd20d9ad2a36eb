// The engine on the SDL2 device with the dummy driver: the callback mixes on SDL's audio thread
// while this thread plays, changes volumes, moves the listener and refills the stream.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/clock/Clock.h"
#include "platform/sound/sdl/SdlSoundDevice.h"
#include "qel/graphics/DSoundEngine.h"
#include "tests/support/SoundFiles.h"

namespace {

// Nothing is compared inside the loop: the test is that 700 ms of calls from this thread, against
// a mixing callback on another, end without a crash or a hang. It is also the kind of run in which
// a thread checker can find unguarded access.
TEST(SoundSdlThreaded, PlaysVolumesAndRefillsAgainstTheRunningCallback) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Time requests are shared by the process, so they are cleared before the test and again once
    // the engine is gone.
    QEL_TimeReq::resetForTests();
    TempBase base;
    const SoundFormat f = testSoundFormat();
    std::string format = writeSoundFile(base, "support/test.wav", f, patternData(100, 1));
    std::string names[] = {writeSoundFile(base, "a.wav", f, toneData(f, 6000, 300, 0.2)),
                           writeSoundFile(base, "b.wav", f, toneData(f, 30000, 500, 0.2)),
                           writeSoundFile(base, "c.wav", f, toneData(f, 2000, 700, 0.2))};
    std::string music = writeSoundFile(base, "m.wav", f, toneData(f, 60000, 200, 0.2));
    std::unique_ptr<SoundDevice> device = SdlSoundDevice::open();
    ASSERT_NE(device, nullptr);
    {
        DSoundEngine engine(std::move(device), format.c_str(), 2, 310000, 8, 25000, 0);
        ASSERT_TRUE(engine.isAvailable());
        engine.playStream(music.c_str());
        const uint32_t start = tickCount();
        // The remainders have different periods, so sounds, places and volumes meet in ever new
        // combinations.
        for (int i = 0; tickDiff(tickCount(), start) < 700; ++i) {
            const char* n = names[i % 3].c_str();
            engine.play(n);
            engine.playAt(n, i % 40, i % 30);
            engine.playLoopAt(n, i % 4, i % 7, i % 5);
            engine.setVolume(50 + i % 50);
            engine.setStreamVolume(i % 100);
            engine.setListener(i % 9, i % 11);
            engine.refillStream();
            QEL_TimeReq::runDue();
            // The first turn is included, so sounds are also stopped right after they were
            // started.
            if (i % 25 == 0) engine.stopAll();
            sleepMs(2);
        }
    }
    QEL_TimeReq::resetForTests();
}

}  // namespace
