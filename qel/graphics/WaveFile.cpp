/*
 * Reads, converts and builds PCM WAV data. openWave opens a file and has readWaveHeader walk its
 * chunks, which leaves the file at the first data byte. WaveSource::open then either keeps that
 * file for direct reads or loads the data and converts it whole through convertPcm. After that
 * read and seek work on one place counter, whichever of the two holds the data. buildWave goes the
 * other way and puts a header before PCM bytes.
 */
#include "qel/graphics/WaveFile.h"

#include <algorithm>
#include <cstring>

#include "platform/files/PathLayer.h"
#include "platform/log/Diag.h"
#include "platform/sound/MixBuffer.h"
#include "qel/foundation/ByteOrder.h"

namespace {

constexpr uint32_t RATE_MIN = 1000;
constexpr uint32_t RATE_MAX = 192000;

uint16_t loadLE16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void storeLE16(uint16_t v, unsigned char* p) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

bool fail(const char** why, const char* reason) {
    if (why) *why = reason;
    return false;
}

bool readFmt(const unsigned char* b, SoundFormat& f, const char** why) {
    const uint16_t tag = loadLE16(b), channels = loadLE16(b + 2), bits = loadLE16(b + 14);
    const uint32_t rate = loadLE32(b + 4);
    if (tag != 1) return fail(why, "not PCM");
    if (channels < 1 || channels > 2) return fail(why, "not 1 or 2 channels");
    if (bits != 8 && bits != 16) return fail(why, "not 8 or 16 bits");
    if (rate < RATE_MIN || rate > RATE_MAX) return fail(why, "sample rate out of range");
    // Written only after every check has passed, so a rejected format leaves f as it was.
    f = SoundFormat::pcm(rate, channels, bits);
    return true;
}

}  // namespace

bool readWaveHeader(FILE* f, WaveInfo& info, const char** why) {
    if (std::fseek(f, 0, SEEK_END) != 0) return fail(why, "cannot seek");
    const long fileSize = std::ftell(f);
    if (fileSize < 12 || std::fseek(f, 0, SEEK_SET) != 0) return fail(why, "too short");
    unsigned char head[12];
    if (std::fread(head, 1, 12, f) != 12) return fail(why, "too short");
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return fail(why, "not a RIFF WAVE file");
    bool haveFmt = false;
    long place = 12;
    // A chunk header takes 8 bytes; a shorter tail ends the walk and is reported below as a
    // missing chunk.
    while (fileSize - place >= 8) {
        unsigned char chunk[8];
        if (std::fseek(f, place, SEEK_SET) != 0 || std::fread(chunk, 1, 8, f) != 8) break;
        const uint32_t declared = loadLE32(chunk + 4);
        const long body = place + 8;
        const long present = fileSize - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char b[16];
            if (declared < 16 || present < 16) return fail(why, "format chunk too short");
            if (std::fread(b, 1, 16, f) != 16) return fail(why, "format chunk too short");
            if (!readFmt(b, info.format, why)) return false;
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFmt) return fail(why, "data before the format chunk");
            info.dataBytes = static_cast<uint32_t>(std::min<long>(declared, present));
            info.dataOffset = body;
            if (std::fseek(f, body, SEEK_SET) != 0) return fail(why, "cannot seek");
            return true;
        }
        if (static_cast<long>(declared) > present) break;  // the chunk claims more than the file has
        // Chunk bodies are padded to an even length: a body at 20 with 5 declared bytes puts the
        // next header at 20 + 5 + 1 = 26.
        place = body + static_cast<long>(declared) + (declared & 1);
    }
    return fail(why, haveFmt ? "no data chunk" : "no format chunk");
}

// On success the caller owns the open file and must close it; a file with a bad header is closed
// here.
FILE* openWave(const char* name, WaveInfo& info) {
    if (!name || !*name) return nullptr;
    FILE* f = std::fopen(resolvePath(name).c_str(), "rb");
    if (!f) return nullptr;
    const char* why = nullptr;
    if (!readWaveHeader(f, info, &why)) {
        diagErr("Sound file %s is not a usable WAV file: %s\n", name, why);
        std::fclose(f);
        return nullptr;
    }
    return f;
}

// Works in whole input frames, so trailing bytes short of a frame are ignored. Both blockAlign and
// the source rate are divisors and must not be zero.
std::vector<unsigned char> convertPcm(const unsigned char* data, size_t bytes, const SoundFormat& from,
                                      const SoundFormat& to) {
    const uint32_t inFrames = static_cast<uint32_t>(bytes / from.blockAlign);
    // Rounded up, so a fraction of a frame at the end still gets an output frame: 3 frames from
    // 44100 to 22050 Hz are 1.5, which gives 2.
    const uint64_t outFrames64 =
        (static_cast<uint64_t>(inFrames) * to.samplesPerSec + from.samplesPerSec - 1) / from.samplesPerSec;
    // With frames of at most 4 bytes (two 16-bit channels), this limit keeps the output's byte
    // count within 32 bits, the width WaveSource keeps its size in.
    const uint32_t outFrames = static_cast<uint32_t>(std::min<uint64_t>(outFrames64, UINT32_MAX / 4));
    std::vector<int32_t> acc(static_cast<size_t>(outFrames) * to.channels, 0);
    PcmCursor cursor;
    renderPcm(data, inFrames, from, cursor, pcmStep(from.samplesPerSec, to.samplesPerSec), false, 65536,
              acc.data(), to.channels, outFrames);
    std::vector<unsigned char> out(acc.size() * (to.bitsPerSample / 8));
    for (size_t i = 0; i < acc.size(); ++i) {
        // The mix buffer is 32 bits wide, so samples are held to the 16-bit range before they are
        // narrowed; a plain cast would wrap loud ones to the opposite sign.
        const int32_t s = std::clamp(acc[i], -32768, 32767);
        // 8-bit WAV samples are unsigned with silence at 128: -32768 becomes 0, 0 becomes 128 and
        // 32767 becomes 255.
        if (to.bitsPerSample == 8)
            out[i] = static_cast<unsigned char>((s >> 8) + 128);
        else
            storeLE16(static_cast<uint16_t>(static_cast<int16_t>(s)), &out[i * 2]);
    }
    return out;
}

std::vector<unsigned char> buildWave(const SoundFormat& format, const void* data, size_t bytes) {
    std::vector<unsigned char> w(44 + bytes);
    unsigned char* p = w.data();
    std::memcpy(p, "RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 1000 data bytes make a file of 1044 bytes
    // and a size field of 1036.
    storeLE32(static_cast<uint32_t>(36 + bytes), p + 4);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    storeLE32(16, p + 16);
    storeLE16(format.formatTag, p + 20);
    storeLE16(format.channels, p + 22);
    storeLE32(format.samplesPerSec, p + 24);
    storeLE32(format.avgBytesPerSec, p + 28);
    storeLE16(format.blockAlign, p + 32);
    storeLE16(format.bitsPerSample, p + 34);
    std::memcpy(p + 36, "data", 4);
    storeLE32(static_cast<uint32_t>(bytes), p + 40);
    if (bytes) std::memcpy(p + 44, data, bytes);
    return w;
}

// Closes the previous sound first, so a failed open leaves the source closed with size 0 rather
// than still on the old sound.
bool WaveSource::open(const char* name, const SoundFormat& target) {
    close();
    FILE* f = openWave(name, info_);
    if (!f) return false;
    if (info_.format.sameLayout(target)) {
        // Unbuffered: every read goes to the file, so a read that fails is seen as failed.
        std::setvbuf(f, nullptr, _IONBF, 0);
        file_ = f;
        size_ = info_.dataBytes;
        place_ = 0;
        return true;
    }
    std::vector<unsigned char> raw(info_.dataBytes);
    const size_t got = raw.empty() ? 0 : std::fread(raw.data(), 1, raw.size(), f);
    std::fclose(f);
    // Sized by what was really read and cut to whole frames: 10 bytes read with a block of 4 leave
    // 8.
    raw.resize(got - got % info_.format.blockAlign);
    // The vector is set even when there is no data, so an empty sound that needed converting still
    // counts as open.
    converted_ = std::make_unique<std::vector<unsigned char>>(
        convertPcm(raw.data(), raw.size(), info_.format, target));
    size_ = static_cast<uint32_t>(converted_->size());
    place_ = 0;
    return true;
}

void WaveSource::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    converted_.reset();
    size_ = 0;
    place_ = 0;
}

uint32_t WaveSource::read(unsigned char* to, uint32_t n) {
    // The inner min keeps the subtraction from wrapping below zero. With size 100 and place 90, a
    // request for 20 bytes becomes 10.
    n = std::min(n, size_ - std::min(place_, size_));
    uint32_t got = 0;
    if (n == 0) return 0;
    if (converted_) {
        std::memcpy(to, converted_->data() + place_, n);
        got = n;
    } else if (file_) {
        got = static_cast<uint32_t>(std::fread(to, 1, n, file_));
        // Clears the end-of-file or error mark so a later read tries the file again. The place
        // moves on only by the bytes delivered.
        if (got < n) std::clearerr(file_);
    }
    place_ += got;
    return got;
}

// An offset equal to the size is allowed and makes the next read return 0. The place changes only
// once the file has moved, so a failed seek keeps the old one.
bool WaveSource::seek(uint32_t offset) {
    if (offset > size_) return false;
    if (file_ && std::fseek(file_, info_.dataOffset + static_cast<long>(offset), SEEK_SET) != 0) return false;
    place_ = offset;
    return true;
}
