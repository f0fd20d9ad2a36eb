/*
 * Generates the sound set twice into separate folders and holds each listed name to the same
 * checks: equal bytes in both, a header that openWave accepts, one sample format, and content that
 * no other name shares.
 */
#include <gtest/gtest.h>

#include <set>

#include "qel/graphics/WaveFile.h"
#include "tests/support/TempBase.h"
#include "tools/assetgen/SoundAssets.h"

namespace {

TEST(SoundAssets, TheSoundSetIsCompleteUsableAndTheSameEveryRun) {
    TempBase base;
    ASSERT_TRUE(writeSoundAssets(base.pathOf("a")));
    ASSERT_TRUE(writeSoundAssets(base.pathOf("b")));
    const std::vector<std::string> names = soundAssetNames();
    // Ids 0..147 are 148 numbers; without 25 they are 147, and the probe makes 148 names.
    EXPECT_EQ(names.size(), 1u + 147u) << "the probe and ids 0..147 but 25";
    EXPECT_EQ(names.front(), "support/test.wav");
    // Holds whole file contents, so two names with the same bytes leave it smaller than the name
    // list.
    std::set<std::vector<unsigned char>> distinct;
    int music = 0;
    for (const std::string& n : names) {
        std::vector<unsigned char> a = base.readFile("a/" + n);
        ASSERT_FALSE(a.empty()) << n;
        EXPECT_TRUE(a == base.readFile("b/" + n)) << n << " differs between runs";
        distinct.insert(a);
        WaveInfo info;
        FILE* f = openWave(base.pathOf("a/" + n).c_str(), info);
        ASSERT_NE(f, nullptr) << n;
        std::fclose(f);
        EXPECT_EQ(info.format.samplesPerSec, 22050u);
        EXPECT_EQ(info.format.channels, 1);
        EXPECT_EQ(info.format.bitsPerSample, 16);
        if (n.rfind("sounds/music/", 0) == 0) {
            ++music;
            // At 22050 samples of 2 bytes a second, these 88200 bytes are two seconds of sound.
            EXPECT_GT(info.dataBytes, 2u * 44100u) << n << " is longer than the stream buffer";
        }
    }
    EXPECT_EQ(music, 6);
    EXPECT_EQ(distinct.size(), names.size()) << "every sound is its own";
    // The table's own spellings: both player folders, as written.
    EXPECT_TRUE(base.exists("a/sounds/player/swish1.wav"));
    EXPECT_TRUE(base.exists("a/sounds/Player/mrecoil2.wav"));
    EXPECT_TRUE(base.exists("a/sounds/monsters/zombie.wav"));
    EXPECT_TRUE(base.exists("a/sounds/spells/vines.wav"));
}

}  // namespace
