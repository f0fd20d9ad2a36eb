// RIFF WAVE sound files: the header reader (openWave), a sound's data delivered in the engine's
// format (WaveSource), PCM conversion between formats, and the writer the asset generator and
// tests use.
//
// What is accepted: a "RIFF" file of form "WAVE" whose "fmt " chunk (at least 16 bytes) says PCM
// (tag 1), 1-2 channels, 8 or 16 bits and a rate of 1000..192000 Hz, followed somewhere by a
// "data" chunk. Chunks are walked only within the file's real size; the data size is the smaller
// of the chunk's header and the bytes actually present. Block alignment
// and byte rate are derived from the channels, bits and rate, never taken from the file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/sound/SoundDevice.h"

struct WaveInfo {
    SoundFormat format;
    uint32_t dataBytes = 0;
    long dataOffset = 0;  // file offset of the first data byte
};

// Reads the header of an open file; on success the file is at the start of the data. On failure
// why (when given) names the fault.
bool readWaveHeader(FILE* f, WaveInfo& info, const char** why = nullptr);

// Opens a sound file by its name (backslashes and case-blind lookup as the path layer does) and
// reads its header; null when it does not open or is not a usable WAV file (that one with a
// diagnostic line). The file is left at the start of the data.
FILE* openWave(const char* name, WaveInfo& info);

// PCM of one format in another (rate, channels and width), linearly interpolated.
std::vector<unsigned char> convertPcm(const unsigned char* data, size_t bytes, const SoundFormat& from,
                                      const SoundFormat& to);

// A whole WAV file image of the PCM data.
std::vector<unsigned char> buildWave(const SoundFormat& format, const void* data, size_t bytes);

// A sound's data in a target format: read from the file as it stands when the formats match,
// else converted whole when it is opened.
class WaveSource {
public:
    WaveSource() = default;
    ~WaveSource() { close(); }
    WaveSource(const WaveSource&) = delete;
    WaveSource& operator=(const WaveSource&) = delete;

    bool open(const char* name, const SoundFormat& target);
    void close();
    bool isOpen() const { return file_ != nullptr || converted_; }
    // Data bytes in the target format.
    uint32_t size() const { return size_; }
    // Reads up to n bytes from the current place; returns how many were read.
    uint32_t read(unsigned char* to, uint32_t n);
    // Moves to a byte offset within the data.
    bool seek(uint32_t offset);
    uint32_t tell() const { return place_; }

private:
    FILE* file_ = nullptr;
    WaveInfo info_;
    std::unique_ptr<std::vector<unsigned char>> converted_;
    uint32_t size_ = 0;
    uint32_t place_ = 0;
};
