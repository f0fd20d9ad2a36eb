// 32-bit values as bytes in a given order. Frames, compressed files and their records are
// little-endian; plain files are big-endian. Written byte by byte, so no alignment or host
// order is assumed.
#pragma once

#include <cstdint>

inline uint32_t byteSwap32(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

inline void storeLE32(uint32_t value, unsigned char* place) {
    place[0] = static_cast<unsigned char>(value);
    place[1] = static_cast<unsigned char>(value >> 8);
    place[2] = static_cast<unsigned char>(value >> 16);
    place[3] = static_cast<unsigned char>(value >> 24);
}

inline uint32_t loadLE32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline void storeBE32(uint32_t value, unsigned char* place) { storeLE32(byteSwap32(value), place); }

inline uint32_t loadBE32(const unsigned char* p) { return byteSwap32(loadLE32(p)); }
