// Sound files for tests: PCM data (a tone, or a byte pattern that shows where every byte came
// from) written as WAV files into a temporary base folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound/SoundDevice.h"
#include "tests/support/TempBase.h"

// The engine format of the tests: 22,050 Hz, 16-bit, mono.
SoundFormat testSoundFormat();

// bytes of 16-bit mono PCM: a sine of the given frequency and peak (0..1).
std::vector<unsigned char> toneData(const SoundFormat& format, uint32_t bytes, double hz, double peak);
// bytes of data where each 2-byte sample is a distinct pseudo-random value of the seed.
std::vector<unsigned char> patternData(uint32_t bytes, uint32_t seed);

// Writes relative (under the base) as a WAV file of the data; returns its full path (empty on
// failure). declaredBytes, when given, is written into the data header instead of the real size.
std::string writeSoundFile(const TempBase& base, const std::string& relative, const SoundFormat& format,
                           const std::vector<unsigned char>& data, int64_t declaredBytes = -1);
