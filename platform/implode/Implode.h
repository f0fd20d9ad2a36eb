// The implode/explode codec and its crc32. Stands in for the compression library the game's
// packet compressor was written against: the same compressed format (literal mode byte,
// dictionary-size byte, then an LSB-first bit stream of literals and length/distance pairs
// ended by the end-of-stream length), the same crc32 running value, but one call per whole
// buffer instead of the library's read/write callbacks. It keeps no state between calls and is
// safe to use from several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace implode {

// How literals are coded: binary writes each byte as 8 plain bits, ASCII uses the format's
// fixed Huffman code that favours text. The values are those of the stream's first byte.
enum class LiteralMode : uint8_t { BINARY = 0, ASCII = 1 };

enum class Result {
    OK,
    BAD_PARAMETER,  // unknown literal mode or dictionary size
    OUTPUT_FULL,    // the result does not fit the output area
    BAD_HEADER,     // explode: the two header bytes are not a valid mode and dictionary size
    BAD_DATA,       // explode: a code or a distance that no valid stream holds
    TRUNCATED,      // explode: the input ended before the end-of-stream code
};

// Dictionary sizes the format knows; anything else is BAD_PARAMETER.
constexpr int DICT_1024 = 1024;
constexpr int DICT_2048 = 2048;
constexpr int DICT_4096 = 4096;

// Largest imploded size of n input bytes (every byte a literal of the longest code, plus the
// header and the end code); an output area of this size never gives OUTPUT_FULL.
constexpr size_t maxImplodedSize(size_t n) {
    return 2 + (n * 14 + 7) / 8 + 4;
}

// Implodes in[0..inLen) into out[0..outCap). On OK, *outLen is the size of the stream.
// On OUTPUT_FULL nothing beyond outCap is written and *outLen is 0.
Result implodeBuffer(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap, size_t* outLen,
                     LiteralMode mode, int dictSize);

// Explodes one stream. Never reads past in[inLen) nor writes past out[outCap), whatever the
// input holds. On OK, *outLen is the number of bytes produced; on failure it is the number
// produced before the fault was found (their contents are not to be trusted).
Result explodeBuffer(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap, size_t* outLen);

// The library's crc32 running value: CRC-32 (reflected, polynomial 0xEDB88320) carried on from
// crc with no final inversion. Callers start from 0xFFFFFFFF.
uint32_t crc32Update(uint32_t crc, const uint8_t* data, size_t n);

const char* resultText(Result r);

}  // namespace implode
