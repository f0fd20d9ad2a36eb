// Splits a frame as a receiver would: the header fields, and the payload (exploded when the
// frame says it is imploded). Independent of MsgBuffer's own code except the codec itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DecodedFrame {
    bool ok = false;
    std::string error;  // why ok is false
    unsigned char mark[4] = {0, 0, 0, 0};
    int compressed = 0;
    uint32_t packedSize = 0;
    uint32_t rawSize = 0;
    uint32_t crc = 0;
    int connect = 0;
    int reserved = 0;  // bytes 18-19 as a little-endian 16-bit value
    // Imploded frames: whether crc is the crc32 running value of the exploded payload.
    bool crcMatches = false;
    std::vector<unsigned char> payload;
};

DecodedFrame decodeFrame(const unsigned char* frame, int length);
inline DecodedFrame decodeFrame(const std::vector<unsigned char>& frame) {
    return decodeFrame(frame.data(), static_cast<int>(frame.size()));
}
