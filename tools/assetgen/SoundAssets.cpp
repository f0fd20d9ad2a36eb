/*
 * Computes short sounds from their table ids and saves them as wave files. assets() builds the one
 * list that both public functions walk, so the reported names and the written files agree in
 * content and order. For each entry synthesize makes the samples, writeSoundAssets lays them out
 * as little-endian bytes and buildWave wraps them for writeAll. The first file that cannot be
 * written ends the run.
 */
#include "tools/assetgen/SoundAssets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "OrrinClient/ClientTables.h"
#include "platform/log/Diag.h"
#include "qel/graphics/WaveFile.h"

namespace {

constexpr uint32_t RATE = 22050;
constexpr double PI = 3.14159265358979323846;

struct Asset {
    std::string name;
    int id;  // -1 for the probe
};

std::vector<Asset> assets() {
    std::vector<Asset> list{{"support/test.wav", -1}};
    for (int id = 0; id < client_tables::SOUND_COUNT; ++id) {
        std::string name = client_tables::soundName(id);
        // Ids without a name are left out, so a position in the list is not an id; each entry
        // carries its own.
        if (name.empty()) continue;
        std::replace(name.begin(), name.end(), '\\', '/');
        list.push_back({name, id});
    }
    return list;
}

// A small deterministic noise source (no library randomness: the bytes must not change).
struct Noise {
    uint32_t state;
    double next() {
        state = state * 1664525u + 1013904223u;
        // Uses the upper 24 bits, as the low bits of such a generator repeat quickly. The result
        // lies in -1 up to but not including 1.
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

std::vector<int16_t> synthesize(int id) {
    const bool music = id >= 19 && id <= 24;
    // Music lasts 2.5 to 3.75 seconds and the other table sounds 0.12 to 0.76. Id 10 gets 0.12 +
    // 0.08 * 1 = 0.2 seconds of noise.
    double seconds = music ? 2.5 + 0.25 * (id - 19) : id < 0 ? 0.1 : 0.12 + 0.08 * (id % 9);
    const size_t n = static_cast<size_t>(seconds * RATE);
    std::vector<int16_t> out(n);
    const double base = id < 0 ? 440.0 : 180.0 + 17.0 * id;
    const int kind = id < 0 ? 0 : id % 3;  // 0 tone, 1 noise, 2 falling chirp
    Noise noise{static_cast<uint32_t>(id + 7) * 2654435761u};
    double low = 0, phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / RATE;
        double v;
        if (music) {
            const double notes[] = {1.0, 1.25, 1.5, 2.0};
            // A new note every half second, so the four repeat after two seconds.
            const double f = base * notes[static_cast<size_t>(t * 2) % 4];
            v = 0.5 * std::sin(2 * PI * f * t) + 0.2 * std::sin(2 * PI * base * 0.5 * t);
        } else if (kind == 0) {
            v = 0.6 * std::sin(2 * PI * base * t);
        } else if (kind == 1) {
            // A running average that softens the noise; a larger id % 20 lets more of the high
            // part through.
            low += (noise.next() - low) * (0.05 + 0.01 * (id % 20));
            v = 1.5 * low;
        } else {
            // The pitch falls from 1.5 to 0.5 times base. Adding up the phase sample by sample
            // keeps the wave continuous while the frequency changes.
            phase += 2 * PI * base * (1.5 - t / seconds) / RATE;
            v = 0.6 * std::sin(phase);
        }
        // Short fades keep the ends from clicking.
        const double edge = std::min({1.0, t / 0.005, (seconds - t) / 0.005});
        // Clamping before the scaling keeps the value within ±30000, which fits 16 bits.
        out[i] = static_cast<int16_t>(std::lround(std::clamp(v * edge, -1.0, 1.0) * 30000.0));
    }
    return out;
}

bool writeAll(const std::string& path, const std::vector<unsigned char>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

std::vector<std::string> soundAssetNames() {
    std::vector<std::string> names;
    for (const Asset& a : assets()) names.push_back(a.name);
    return names;
}

bool writeSoundAssets(const std::string& folder) {
    const SoundFormat format = SoundFormat::pcm(RATE, 1, 16);
    for (const Asset& a : assets()) {
        const std::filesystem::path path = std::filesystem::path(folder) / a.name;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        std::vector<int16_t> pcm = synthesize(a.id);
        std::vector<unsigned char> le(pcm.size() * 2);
        for (size_t i = 0; i < pcm.size(); ++i) {
            // Splitting by hand fixes the byte order whatever the machine's own is.
            le[2 * i] = static_cast<unsigned char>(static_cast<uint16_t>(pcm[i]));
            le[2 * i + 1] = static_cast<unsigned char>(static_cast<uint16_t>(pcm[i]) >> 8);
        }
        if (!writeAll(path.string(), buildWave(format, le.data(), le.size()))) {
            diagErr("assetgen: cannot write %s\n", path.string().c_str());
            return false;
        }
    }
    return true;
}
