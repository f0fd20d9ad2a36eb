#include "tools/assetgen/SoundAssets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "platform/log/Diag.h"
#include "qel/graphics/WaveFile.h"

namespace {

// The client's sound table by folder; ids run on from 0 in this order, music is ids 19..24 and
// id 25 has no file.
struct Folder {
    const char* name;
    const char* files;
};
const Folder FOLDERS[] = {
    {"sounds/player",
     "swish1 swish2 swish3 lwalk1 rwalk1 lwalk2 rwalk2 lwalk3 rwalk3 lwalk4 rwalk4 lwalk5 rwalk5 lwalk7 "
     "rwalk7 "
     "mchant mchant2 fchant fchant2"},
    {"sounds/music", "track1 track2 track3 track4 track5 track6"},
    {"", "-"},
    {"sounds/doorways", "citygo citystoplp dungeongo dungeonstoplp"},
    {"sounds/interface", "button moveinventory screenclose"},
    {"sounds/merchant", "buy drop exchange place sell"},
    {"sounds/monsters",
     "brognabdie brognabgen crackler1 crackler2 dragondie dragondie2 dragondie3 dragondie4 dragongen "
     "eartheldie "
     "earthelgen floaterdie floatergen gargoyledie gargoylegen gouldie goulgen giantdie giantgen hammetdie "
     "hammetgen kobolddie koboldgen lichdie lichgen nitdie nitgen ogredie ogregen scevandie scevangen "
     "skeletondie "
     "skeletongen slapperdie slappergen swegledie sweglegen vampiredie vampiregen whirlwinddie whirlwindgen "
     "ynglingdie ynglinggen zombiedie zombie"},
    {"sounds/pickup",
     "chatreceive chatsent drinkbad drinkbad1 drinkgood drinkgood1 joinfamily levelgained pickup readscroll "
     "vote"},
    {"sounds/Player",
     "blunthit blunthit1 bow drawsword die1 die2 die3 die4 fdie1 fdie2 mdie1 mdie2 returnsword swordhit "
     "swordhit1 "
     "swordhit2 swordhit3 frecoil frecoil2 mrecoil mrecoil2"},
    {"sounds/quest", "questaccept questcomplete"},
    {"sounds/objects",
     "fireplace fireplace1 fireplace2 flag flag1 flag2 flag3 fountain fountain1 teleporter teleporter1 "
     "teleporter2"},
    {"sounds/spells",
     "ballightning burstlight burstspark colorflash fireball flames gascloudg gascloudp glow insectswarm "
     "lightningbolt meteorstrike sonicwave thunderclouds tornadolg tornadosm twinklight twinklight1 vines"},
};

constexpr uint32_t RATE = 22050;
constexpr double PI = 3.14159265358979323846;

struct Asset {
    std::string name;
    int id;  // -1 for the probe
};

std::vector<Asset> assets() {
    std::vector<Asset> list{{"support/test.wav", -1}};
    int id = 0;
    for (const Folder& f : FOLDERS) {
        std::istringstream words(f.files);
        std::string w;
        while (words >> w) {
            if (w != "-") list.push_back({std::string(f.name) + "/" + w + ".wav", id});
            ++id;
        }
    }
    return list;
}

// A small deterministic noise source (no library randomness: the bytes must not change).
struct Noise {
    uint32_t state;
    double next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

std::vector<int16_t> synthesize(int id) {
    const bool music = id >= 19 && id <= 24;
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
            const double f = base * notes[static_cast<size_t>(t * 2) % 4];
            v = 0.5 * std::sin(2 * PI * f * t) + 0.2 * std::sin(2 * PI * base * 0.5 * t);
        } else if (kind == 0) {
            v = 0.6 * std::sin(2 * PI * base * t);
        } else if (kind == 1) {
            low += (noise.next() - low) * (0.05 + 0.01 * (id % 20));
            v = 1.5 * low;
        } else {
            phase += 2 * PI * base * (1.5 - t / seconds) / RATE;
            v = 0.6 * std::sin(phase);
        }
        // Short fades keep the ends from clicking.
        const double edge = std::min({1.0, t / 0.005, (seconds - t) / 0.005});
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
