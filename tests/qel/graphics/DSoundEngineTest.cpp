/*
 * Runs the sound engine on a virtual device and a fake clock, then reads back what it left in its
 * buffers: bytes, volume, play count and running state. The fixture writes sound files into a
 * temporary directory, builds an engine from a format file and gives it the device, keeping a raw
 * pointer to look inside. From there a sound goes into a channel of the small or large bank, a
 * keyed loop with its own buffer, or the stream buffer. Sounds age just when a test advances the
 * clock. The last tests build engines that have no usable device and check what they report and
 * return.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/clock/FakeClock.h"
#include "platform/sound/VirtualSoundDevice.h"
#include "qel/graphics/DSoundEngine.h"
#include "qel/graphics/QEL_DSound.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/SoundFiles.h"

namespace {

constexpr int LARGE = DSoundEngine::BANK_LARGE;
constexpr int SMALL = DSoundEngine::BANK_SMALL;

class SoundEngine : public ::testing::Test {
protected:
    SoundEngine() {
        QEL_TimeReq::resetForTests();
        formatFile = writeSoundFile(base, "support/test.wav", testSoundFormat(),
                                    toneData(testSoundFormat(), 2000, 440, 0.5));
        make(2, 310000, 8, 25000);
    }
    ~SoundEngine() override { QEL_TimeReq::resetForTests(); }

    // Replaces the engine, so a test can ask for other bank sizes than the constructor's 2 large
    // and 8 small channels. References to the old engine's channels, buffers or device are dead
    // after this call.
    void make(int largeCount, int largeBytes, int smallCount, int smallBytes) {
        engine.reset();
        auto d = std::make_unique<VirtualSoundDevice>();
        // The raw pointer has to be taken before the move, which leaves d empty.
        device = d.get();
        engine = std::make_unique<DSoundEngine>(std::move(d), formatFile.c_str(), largeCount, largeBytes,
                                                smallCount, smallBytes, 0);
        ASSERT_TRUE(engine->isAvailable());
    }
    std::string sound(const std::string& name, uint32_t bytes, uint32_t seed = 1) {
        return writeSoundFile(base, "sounds/" + name, testSoundFormat(), patternData(bytes, seed));
    }
    // The cast holds because make() builds each engine of this fixture on a VirtualSoundDevice.
    static VirtualSoundBuffer& buffer(SoundChannel* c) {
        return *static_cast<VirtualSoundBuffer*>(c->buffer.get());
    }
    VirtualSoundBuffer& stream() { return *static_cast<VirtualSoundBuffer*>(engine->streamBuffer()); }
    int volumeOf(int bank, int index) { return engine->channel(bank, index)->buffer->volume(); }

    TempBase base;
    FakeClock clock;
    std::string formatFile;
    // Owned by the engine; valid until the next make() or until the engine is destroyed.
    VirtualSoundDevice* device = nullptr;
    std::unique_ptr<DSoundEngine> engine;
};

TEST_F(SoundEngine, BuffersAreMadeOnceInTheFormatFilesFormat) {
    // Two large, eight small and one stream buffer. The large ones are made first, so index 2 is
    // the first small one.
    ASSERT_EQ(device->buffers().size(), 2u + 8u + 1u);
    EXPECT_EQ(device->buffers()[0]->size(), 310000u);
    EXPECT_EQ(device->buffers()[2]->size(), 25000u);
    EXPECT_EQ(engine->streamBuffer()->size(), 2u * 44100u) << "two seconds of the format";
    EXPECT_EQ(engine->getStreamVolume(), 50);
    EXPECT_EQ(engine->streamBuffer()->volume(), -5000);
}

// The limit of a bank is inclusive: 25000 bytes still fit the small bank and 25001 go to the large
// one. 400000 bytes fit neither, so the first 310000 are kept in the large bank.
TEST_F(SoundEngine, SizeDecidesTheBankAndLongSoundsAreCut) {
    struct Case {
        uint32_t bytes;
        int bank;
        uint32_t kept;
    } cases[] = {{25000, SMALL, 25000}, {25001, LARGE, 25001}, {400000, LARGE, 310000}, {100, SMALL, 100}};
    for (const Case& c : cases) {
        std::string name = sound("s" + std::to_string(c.bytes) + ".wav", c.bytes, c.bytes);
        int bank = -1;
        int index = engine->loadSound(name.c_str(), bank);
        ASSERT_GE(index, 0);
        EXPECT_EQ(bank, c.bank) << c.bytes;
        const auto& bytes = buffer(engine->channel(bank, index)).contents();
        std::vector<unsigned char> want = patternData(c.bytes, c.bytes);
        // Cuts the expected bytes to what is kept, then pads with zeros to the whole buffer, so
        // stale bytes behind a short sound would fail too.
        want.resize(std::min<size_t>(c.kept, bytes.size()), 0);
        want.resize(bytes.size(), 0);
        EXPECT_TRUE(bytes == want) << c.bytes << ": the sound, cut, then silence";
    }
    int bank;
    // An engine with sound answers -1 for a missing file; one without sound answers 0, as the last
    // test shows.
    EXPECT_EQ(engine->loadSound((base.path() + "/sounds/none.wav").c_str(), bank), -1);
}

// 20000 bytes last about 453 ms at 44100 bytes a second, so none of the plays, 1 ms apart, has
// ended when the ninth comes. It takes channel 0, the earliest started, and leaves the free large
// bank alone.
TEST_F(SoundEngine, NinePlaysFillTheSmallBankThenRestartTheOldest) {
    std::string name = sound("hit.wav", 20000);
    for (int i = 0; i < 9; ++i) {
        engine->play(name.c_str());
        clock.advance(1);
    }
    for (int i = 0; i < 8; ++i) {
        SoundChannel* c = engine->channel(SMALL, i);
        EXPECT_EQ(c->name, name);
        EXPECT_TRUE(c->playing);
        EXPECT_EQ(buffer(c).playCount(), i == 0 ? 2 : 1) << "channel " << i;
    }
    EXPECT_EQ(engine->channel(SMALL, 0)->startTick, clock.now() - 1) << "the oldest was restarted";
    EXPECT_FALSE(engine->channel(LARGE, 0)->loaded);

    // Once they have ended, the loaded copy plays again without the file.
    clock.advance(1000);
    std::remove(name.c_str());
    engine->play(name.c_str());
    EXPECT_EQ(buffer(engine->channel(SMALL, 0)).playCount(), 3);
}

TEST_F(SoundEngine, ARefilledChannelHoldsOnlyTheBytesReallyPresent) {
    // With a single small channel the second load must reuse the buffer of the first. That one
    // held 24000 bytes, so anything not overwritten or cleared after the 5000 real bytes would
    // show.
    make(1, 310000, 1, 25000);
    std::string a = sound("a.wav", 24000, 1);
    // The header claims 20000 bytes; only 5000 are there.
    std::string b = writeSoundFile(base, "sounds/b.wav", testSoundFormat(), patternData(5000, 2), 20000);
    int bank;
    ASSERT_EQ(engine->loadSound(a.c_str(), bank), 0);
    ASSERT_EQ(engine->loadSound(b.c_str(), bank), 0);
    EXPECT_EQ(bank, SMALL);
    std::vector<unsigned char> want = patternData(5000, 2);
    want.resize(25000, 0);
    EXPECT_TRUE(buffer(engine->channel(SMALL, 0)).contents() == want) << "none of the previous sound is left";
}

TEST_F(SoundEngine, VolumesAndDistance) {
    engine->setVolume(150);
    EXPECT_EQ(engine->getVolume(), 100);
    engine->setVolume(-5);
    EXPECT_EQ(engine->getVolume(), 0);

    std::string name = sound("bang.wav", 1000);
    // A placed sound gets -(204 - falloff - volume) x 100, held at -10000. On the listener's tile
    // the falloff is 100, so volume 98 gives -(204 - 100 - 98) x 100 = -600. At distance 10 it is
    // 81, which gives -2500. Volume 0 would give -10400 and is held at -10000.
    struct Case {
        int volume, x, y, expect;
    } cases[] = {
        {98, 0, 0, -600},                          // the listener's own tile
        {100, 0, 0, -400},    {98, 5, 10, -2500},  // diamond distance 10
        {98, 15, 30, -10000},                      // distance 30
        {0, 0, 0, -10000},                         // never below silence
    };
    for (const Case& c : cases) {
        engine->setVolume(c.volume);
        engine->playAt(name.c_str(), c.x, c.y);
        EXPECT_EQ(volumeOf(SMALL, 0), c.expect) << c.volume << " at " << c.x << "," << c.y;
        // The clock stands still here, so the sound would still be playing at the next case.
        // Stopping it lets each case land in channel 0 again. The index comes before the bank, the
        // reverse of channel().
        engine->stopChannel(0, SMALL);
    }
    engine->setVolume(98);
    engine->play(name.c_str());
    EXPECT_EQ(volumeOf(SMALL, 0), -200) << "not placed: (v - 100) x 100";
}

// The second argument is the range. Distances 1 and 2 are at full strength and 34 is already
// silent. Zero and negative distances give 0 as well, although a sound on the listener's own tile
// is heard at 100 percent.
TEST_F(SoundEngine, FalloffCurve) {
    const int at[][2] = {{1, 100}, {2, 100}, {10, 81}, {18, 48}, {25, 20},
                         {33, 1},  {34, 0},  {35, 0},  {0, 0},   {-3, 0}};
    for (const auto& c : at) EXPECT_EQ(DSoundEngine::falloffPercent(c[0], 35), c[1]) << c[0];
}

TEST_F(SoundEngine, ChannelZeroFollowsTheVolumeAndTheListener) {
    std::string flat = sound("flat.wav", 30000, 3);     // large bank, channel 0
    std::string placed = sound("placed.wav", 1000, 4);  // small bank, channel 0
    engine->play(flat.c_str());
    engine->playAt(placed.c_str(), 0, 0);
    ASSERT_EQ(volumeOf(LARGE, 0), -200);
    ASSERT_EQ(volumeOf(SMALL, 0), -600);
    // A volume change reaches sounds that are already playing. The unplaced one goes to (50 - 100)
    // x 100 = -5000, the placed one to -(204 - 100 - 50) x 100 = -5400. Moving the listener then
    // changes the placed one to -7300.
    engine->setVolume(50);
    EXPECT_EQ(volumeOf(LARGE, 0), -5000);
    EXPECT_EQ(volumeOf(SMALL, 0), -(204 - 100 - 50) * 100);
    engine->setListener(5, 10);
    EXPECT_EQ(volumeOf(SMALL, 0), -(204 - 81 - 50) * 100) << "moved 10 away";
}

TEST_F(SoundEngine, ALoopFromTwoPlacesPlaysAtTheNearer) {
    std::string name = sound("fountain.wav", 4000);
    engine->playLoopAt(name.c_str(), 124, 15, 30);
    // The lookup goes by the key: a different name with 124 still finds the loop.
    SoundChannel* loop = engine->keyedSound("other name", 124);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->buffer->volume(), -10000);
    // The new place is nearer to the listener at 0,0, so the volume rises from -10000 to -2500.
    // The running buffer is not restarted, hence a play count of 1.
    engine->playLoopAt(name.c_str(), 124, 5, 10);
    engine->playLoopAt(name.c_str(), 124, 5, 10);
    EXPECT_EQ(loop->positions.size(), 2u) << "a place is added once";
    EXPECT_EQ(loop->buffer->volume(), -2500);
    EXPECT_TRUE(buffer(loop).looping());
    EXPECT_EQ(buffer(loop).playCount(), 1);
    EXPECT_EQ(loop->buffer->size(), 4000u) << "a buffer of its own, the sound's size";
    // The listener now stands on the first place, so that one decides the volume.
    engine->setListener(15, 30);
    EXPECT_EQ(loop->buffer->volume(), -600);
    EXPECT_EQ(engine->keyedSounds().getCount(), 1);

    engine->playLoopAt((base.path() + "/missing.wav").c_str(), 7, 0, 0);
    EXPECT_EQ(engine->keyedSounds().getCount(), 1) << "a missing keyed sound is skipped";
}

// The clock does not move in this test, so a buffer that is no longer playing was stopped and did
// not simply run out. The unplaced sound takes channel 0 and the placed one channel 1.
TEST_F(SoundEngine, StopAllStopsPlacedSoundsLoopsAndMusicOnly) {
    std::string flat = sound("flat.wav", 20000, 1);
    std::string placed = sound("placed.wav", 20000, 2);
    std::string loop = sound("loop.wav", 4000, 3);
    std::string music = sound("music.wav", 100000, 4);
    engine->play(flat.c_str());
    engine->playAt(placed.c_str(), 3, 3);
    engine->playLoopAt(loop.c_str(), 124, 50, 50);
    engine->playStream(music.c_str());
    engine->stopAll();
    EXPECT_TRUE(engine->channel(SMALL, 0)->buffer->isPlaying()) << "not placed: plays to its end";
    EXPECT_FALSE(engine->channel(SMALL, 1)->buffer->isPlaying());
    EXPECT_FALSE(engine->channel(SMALL, 1)->playing);
    SoundChannel* l = engine->keyedSound(loop.c_str(), 124);
    EXPECT_FALSE(l->buffer->isPlaying());
    EXPECT_FALSE(engine->streamBuffer()->isPlaying());

    // On the next map the loop sounds from its new places only.
    engine->playLoopAt(loop.c_str(), 124, 0, 0);
    ASSERT_EQ(l->positions.size(), 1u);
    EXPECT_EQ(l->positions[0].x, 0);
    EXPECT_TRUE(l->buffer->isPlaying());
}

TEST(SoundEngineNoDevice, SaysSoOnceThenStaysSilent) {
    FakeClock clock;
    DiagCapture diag;
    // A null device produces the message in the constructor. The calls below must neither fail nor
    // repeat it, which the final count checks.
    QEL_DSound sound(nullptr, "support\\test.wav", nullptr, 2, 310000, 8, 25000, 0, 1);
    EXPECT_EQ(diag.count("Your sound card could not be found. Orrindel will continure without sound."), 1);
    EXPECT_TRUE(diag.contains("Sound Card  Error"));
    EXPECT_EQ(sound.loadSound("x.wav"), 0);
    sound.play("x.wav");
    sound.playAt("x.wav", 1, 1);
    sound.playLoopAt("x.wav", 1, 1, 1);
    sound.playStream("x.wav");
    sound.setVolume(10);
    sound.setListener(4, 4);
    sound.stopAll();
    sound.stopStream();
    EXPECT_FALSE(sound.engine()->isAvailable());
    EXPECT_EQ(diag.count("Sound Card"), 1);
}

// The hook is a plain function, so what it receives is copied into these two strings for the test
// to read.
std::string lastText, lastCaption;
void recordMessage(const char* text, const char* caption) {
    lastText = text;
    lastCaption = caption;
}

TEST(SoundEngineNoDevice, TheMessageGoesToTheInstalledHook) {
    SoundMessageHook previous = setSoundMessageHook(&recordMessage);
    DiagCapture diag;
    { DSoundEngine engine(nullptr, "support\\test.wav", 2, 310000, 8, 25000, 0); }
    // The hook is global and must be put back, or later tests would not find the message in their
    // captured output.
    setSoundMessageHook(previous);
    EXPECT_EQ(lastText, "Your sound card could not be found. Orrindel will continure without sound.");
    EXPECT_EQ(lastCaption, "Sound Card  Error");
    EXPECT_EQ(diag.out() + diag.err(), "");
}

TEST(SoundEngineNoDevice, AMissingFormatFileOrFailedBuffersMeanNoSound) {
    TempBase base;
    DiagCapture diag;
    // The format file is written only after this engine is built, so the device works but the
    // format cannot be read.
    DSoundEngine a(std::make_unique<VirtualSoundDevice>(), base.pathOf("support/test.wav").c_str(), 2, 310000,
                   8, 25000, 0);
    EXPECT_FALSE(a.isAvailable());
    std::string format = writeSoundFile(base, "support/test.wav", testSoundFormat(),
                                        toneData(testSoundFormat(), 200, 440, 0.5));
    auto d = std::make_unique<VirtualSoundDevice>();
    d->failCreates(true);
    DSoundEngine b(std::move(d), format.c_str(), 2, 310000, 8, 25000, 0);
    EXPECT_FALSE(b.isAvailable());
    int bank;
    EXPECT_EQ(b.loadSound(format.c_str(), bank), 0);
}

}  // namespace
