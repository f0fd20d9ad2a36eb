/*
 * Makes 16-bit and raw test data and stores it as WAV files. The data makers are deterministic, so
 * a test can build the same bytes again and compare.
 */
#include "tests/support/SoundFiles.h"

#include <cmath>

#include "qel/foundation/ByteOrder.h"
#include "qel/graphics/WaveFile.h"

SoundFormat testSoundFormat() {
    return SoundFormat::pcm(22050, 1, 16);
}

std::vector<unsigned char> toneData(const SoundFormat& format, uint32_t bytes, double hz, double peak) {
    // An odd size is rounded down to whole samples: 5 gives 4 bytes, two samples.
    std::vector<unsigned char> d(bytes - bytes % 2);
    for (size_t i = 0; i + 1 < d.size(); i += 2) {
        const double t = static_cast<double>(i / 2) / format.samplesPerSec;
        const auto v = static_cast<int16_t>(std::lround(std::sin(2 * M_PI * hz * t) * peak * 32767.0));
        d[i] = static_cast<unsigned char>(static_cast<uint16_t>(v));
        d[i + 1] = static_cast<unsigned char>(static_cast<uint16_t>(v) >> 8);
    }
    return d;
}

std::vector<unsigned char> patternData(uint32_t bytes, uint32_t seed) {
    std::vector<unsigned char> d(bytes);
    // Seed 0 still starts the generator at 1; its first output byte is then 60.
    uint32_t s = seed * 2654435761u + 1;
    for (auto& b : d) {
        s = s * 1664525u + 1013904223u;
        b = static_cast<unsigned char>(s >> 24);
    }
    return d;
}

std::string writeSoundFile(const TempBase& base, const std::string& relative, const SoundFormat& format,
                           const std::vector<unsigned char>& data, int64_t declaredBytes) {
    std::vector<unsigned char> w = buildWave(format, data.data(), data.size());
    // Offset 40 is the data chunk's size field behind a plain 44-byte header. Zero counts as a
    // declared size; a negative value keeps the real one.
    if (declaredBytes >= 0) storeLE32(static_cast<uint32_t>(declaredBytes), &w[40]);
    if (!base.writeFile(relative, w.data(), w.size())) return "";
    return base.pathOf(relative);
}
