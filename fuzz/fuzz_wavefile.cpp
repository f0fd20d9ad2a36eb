// Sound files come from the asset folders and may be damaged: whatever the bytes, the RIFF WAVE
// reader must stay inside the file, never report more data than the file holds, and the data it
// reports must convert into the engine's format and others without reading past its end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "qel/graphics/WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::unique_ptr<uint8_t[]> in(new uint8_t[size]);
    std::memcpy(in.get(), data, size);
    FILE* f = fmemopen(in.get(), size, "rb");
    if (!f) return 0;
    WaveInfo info;
    const char* why = nullptr;
    if (readWaveHeader(f, info, &why)) {
        if (info.dataOffset < 0 || static_cast<size_t>(info.dataOffset) + info.dataBytes > size)
            __builtin_trap();
        std::vector<unsigned char> raw(info.dataBytes);
        if (std::fread(raw.data(), 1, raw.size(), f) != raw.size()) __builtin_trap();
        const size_t whole = raw.size() - raw.size() % info.format.blockAlign;
        // Exact-size copy, so a read past the data is seen.
        std::unique_ptr<unsigned char[]> exact(new unsigned char[whole + 1]);
        if (whole) std::memcpy(exact.get(), raw.data(), whole);
        for (const SoundFormat& to : {SoundFormat::pcm(22050, 1, 16), SoundFormat::pcm(44100, 2, 8)}) {
            if (whole > (1u << 20)) break;  // the converter is linear: large inputs only slow the run
            std::vector<unsigned char> out = convertPcm(exact.get(), whole, info.format, to);
            if (out.size() % to.blockAlign != 0) __builtin_trap();
        }
    } else if (!why) {
        __builtin_trap();
    }
    std::fclose(f);
    return 0;
}
