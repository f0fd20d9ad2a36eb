/*
 * Checks how WAV data is recognised, measured and converted, first on byte vectors in memory and
 * then through files and the sound engine. Most header cases start from one well-formed wave,
 * change a few bytes at fixed offsets and hand the result to the header reader through an
 * in-memory stream. The offsets hold just for the plain layout, where the format chunk starts at
 * 12, the data chunk at 36 and the samples at 44. The conversion cases use sample values whose
 * result can be worked out by hand, and the last one follows a file into an engine buffer.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/clock/FakeClock.h"
#include "platform/sound/VirtualSoundDevice.h"
#include "qel/foundation/ByteOrder.h"
#include "qel/graphics/DSoundEngine.h"
#include "qel/graphics/WaveFile.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/SoundFiles.h"

namespace {

// Each call builds a new vector, so a caller may damage its copy freely. The 100 data bytes follow
// a 44-byte header.
std::vector<unsigned char> goodWave() {
    std::vector<unsigned char> d = patternData(100, 1);
    return buildWave(testSoundFormat(), d.data(), d.size());
}

// Stores the low byte first, as WAV fields need: the value 3 becomes the bytes 3, 0. The caller
// must keep at + 1 inside the vector, since nothing is checked here.
void put16(std::vector<unsigned char>& w, size_t at, uint16_t v) {
    w[at] = static_cast<unsigned char>(v);
    w[at + 1] = static_cast<unsigned char>(v >> 8);
}

// Reads straight from the vector's memory. The cast is there because fmemopen takes a non-const
// pointer, and the "rb" mode keeps the bytes unwritten. The result is also false when the stream
// cannot be opened, and then why keeps its old value.
bool header(const std::vector<unsigned char>& bytes, WaveInfo& info, const char** why = nullptr) {
    FILE* f = fmemopen(const_cast<unsigned char*>(bytes.data()), bytes.size(), "rb");
    bool ok = f && readWaveHeader(f, info, why);
    if (f) std::fclose(f);
    return ok;
}

TEST(WaveFile, ReadsTheHeaderAndStopsAtTheData) {
    TempBase base;
    std::string path = writeSoundFile(base, "Sounds/a.wav", testSoundFormat(), patternData(100, 1));
    WaveInfo info;
    // The file was written as Sounds/a.wav, so this open succeeds only if backslashes and a
    // different letter case still find it.
    FILE* f = openWave((base.path() + "\\sounds\\A.wav").c_str(), info);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(info.format.samplesPerSec, 22050u);
    // 22050 samples a second at 2 bytes each, one channel, make 44100 bytes a second.
    EXPECT_EQ(info.format.avgBytesPerSec, 44100u);
    EXPECT_EQ(info.dataBytes, 100u);
    EXPECT_EQ(info.dataOffset, 44);
    // The stream is left on the first sample byte: 12 bytes of RIFF header, 24 of format chunk and
    // 8 of data chunk header. A caller can read samples without seeking.
    EXPECT_EQ(std::ftell(f), 44);
    std::fclose(f);
}

TEST(WaveFile, RefusesWhatIsNotAUsablePcmFile) {
    struct Case {
        const char* what;
        void (*spoil)(std::vector<unsigned char>&);
    } cases[] = {
        {"not a RIFF WAVE file", [](std::vector<unsigned char>& w) { w[8] = 'X'; }},
        {"not PCM", [](std::vector<unsigned char>& w) { put16(w, 20, 3); }},
        {"not 1 or 2 channels", [](std::vector<unsigned char>& w) { put16(w, 22, 3); }},
        {"not 1 or 2 channels", [](std::vector<unsigned char>& w) { put16(w, 22, 0); }},
        {"not 8 or 16 bits", [](std::vector<unsigned char>& w) { put16(w, 34, 24); }},
        {"sample rate out of range", [](std::vector<unsigned char>& w) { storeLE32(0, &w[24]); }},
        {"format chunk too short", [](std::vector<unsigned char>& w) { storeLE32(14, &w[16]); }},
        {"data before the format chunk",
         [](std::vector<unsigned char>& w) { std::memcpy(&w[12], "junk", 4); }},
        {"no data chunk", [](std::vector<unsigned char>& w) { std::memcpy(&w[36], "list", 4); }},
        // A chunk claiming more than the file holds ends the walk.
        {"no format chunk",
         [](std::vector<unsigned char>& w) {
             // With the renamed chunk alone the walk would go on to the data chunk and give the
             // reason of the earlier "junk" case. The huge size makes it end before that, so the
             // reason is the absent format chunk.
             std::memcpy(&w[12], "junk", 4);
             storeLE32(0xFFFFFFF0u, &w[16]);
         }},
        {"too short", [](std::vector<unsigned char>& w) { w.resize(10); }},
    };
    for (const Case& c : cases) {
        // A new wave for each case, because spoil changes the bytes in place and damage would
        // otherwise pile up.
        std::vector<unsigned char> w = goodWave();
        c.spoil(w);
        WaveInfo info;
        const char* why = nullptr;
        EXPECT_FALSE(header(w, info, &why)) << c.what;
        EXPECT_STREQ(why, c.what);
    }
    TempBase base;
    std::vector<unsigned char> w = goodWave();
    put16(w, 20, 2);
    base.writeFile("bad.wav", w.data(), w.size());
    DiagCapture diag;
    WaveInfo info;
    // The path version returns null on refusal, so there is no stream to close, and it reports the
    // reason itself.
    EXPECT_EQ(openWave(base.pathOf("bad.wav").c_str(), info), nullptr);
    EXPECT_TRUE(diag.contains("is not a usable WAV file: not PCM")) << diag.err();
}

TEST(WaveFile, DataSizeIsWhatIsPresentAndOddChunksArePadded) {
    std::vector<unsigned char> w = goodWave();
    // The header now claims 1000000 bytes of data while 100 follow it.
    storeLE32(1000000, &w[40]);
    WaveInfo info;
    ASSERT_TRUE(header(w, info));
    EXPECT_EQ(info.dataBytes, 100u) << "never more than the file holds";

    // fmt, an odd-sized chunk with its pad byte, then data.
    std::vector<unsigned char> v(w.begin(), w.begin() + 36);
    // Size 3 leaves the three letters and one pad byte, 12 bytes with the chunk header. A reader
    // that skipped 3 bytes instead of 4 would look for the next chunk one byte early and miss
    // "data".
    const unsigned char odd[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    v.insert(v.end(), odd, odd + sizeof odd);
    v.insert(v.end(), w.begin() + 36, w.end());
    // The vector ends with the 4-byte data size and 100 samples bytes, so the size field sits 104
    // from the end. It still held the 1000000 copied from w.
    storeLE32(100, &v[v.size() - 104]);
    ASSERT_TRUE(header(v, info));
    EXPECT_EQ(info.dataOffset, 36 + 12 + 8);
    EXPECT_EQ(info.dataBytes, 100u);
}

TEST(WaveFile, OtherFormatsAreConvertedAtLoad) {
    // 8-bit stereo at 11025 Hz: left full up, right full down.
    const SoundFormat from = SoundFormat::pcm(11025, 2, 8);
    std::vector<unsigned char> d;
    // Unsigned 8-bit samples rest at 0x80, so 0xC0 is 0x40 above the middle and 0x40 is as far
    // below it. Mixed to one channel they cancel to 0. Doubling the rate turns 1000 frames into
    // 2000 of 2 bytes each.
    for (int i = 0; i < 1000; ++i) {
        d.push_back(0xC0);
        d.push_back(0x40);
    }
    std::vector<unsigned char> out = convertPcm(d.data(), d.size(), from, testSoundFormat());
    ASSERT_EQ(out.size(), 2000u * 2);
    for (size_t i = 0; i < out.size(); i += 2)
        ASSERT_EQ(out[i] | out[i + 1] << 8, 0) << "the average of the two";

    const SoundFormat mono8 = SoundFormat::pcm(22050, 1, 8);
    // As 16-bit values these are 0, 0x4000 and -0x4000. Three frames at twice the rate give six,
    // each 4 bytes wide in 16-bit stereo.
    std::vector<unsigned char> up = {0x80, 0xC0, 0x40};
    std::vector<unsigned char> wide = convertPcm(up.data(), up.size(), mono8, SoundFormat::pcm(44100, 2, 16));
    ASSERT_EQ(wide.size(), 6u * 4);
    // Joins the two bytes of one channel, low byte first, and the cast restores the sign.
    auto at = [&](size_t frame, int ch) {
        return static_cast<int16_t>(wide[frame * 4 + ch * 2] | wide[frame * 4 + ch * 2 + 1] << 8);
    };
    EXPECT_EQ(at(0, 0), 0);
    // Output frame 1 falls between source samples 0 and 0x4000, hence 0x2000. Frame 2 is source
    // sample 1 itself, read here from the right channel to show that mono fills both.
    EXPECT_EQ(at(1, 0), 0x2000) << "halfway, interpolated";
    EXPECT_EQ(at(2, 1), 0x4000);
    EXPECT_EQ(std::vector<unsigned char>(
                  convertPcm(wide.data(), wide.size(), SoundFormat::pcm(44100, 2, 16), mono8))
                  .size(),
              3u);

    // In the engine: a one-second 44.1 kHz stereo file becomes one second of the engine's format.
    FakeClock clock;
    TempBase base;
    std::string format = writeSoundFile(base, "support/test.wav", testSoundFormat(), patternData(100, 1));
    std::string name =
        writeSoundFile(base, "big.wav", SoundFormat::pcm(44100, 2, 16), patternData(44100 * 4, 2));
    DSoundEngine engine(std::make_unique<VirtualSoundDevice>(), format.c_str(), 2, 310000, 8, 25000, 0);
    // Left unset on purpose of the call below: loadSound fills it, and the ASSERT ends the test
    // before bank is read if loading fails.
    int bank;
    ASSERT_EQ(engine.loadSound(name.c_str(), bank), 0);
    EXPECT_EQ(bank, DSoundEngine::BANK_LARGE);
    SoundChannel* loop = engine.keyedSound(name.c_str(), 5);
    ASSERT_NE(loop, nullptr);
    // One second at 22050 frames of 2 bytes is 44100 bytes, a quarter of the 176400 bytes of
    // sample data in the file.
    EXPECT_EQ(loop->buffer->size(), 44100u);
}

}  // namespace
