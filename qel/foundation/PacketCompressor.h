// The implode work object of a message buffer and of a served client's frame reader: implodes
// outgoing payloads (ASCII literals, 4096-byte dictionary) and explodes received ones, always
// into its own 2048-byte output area.
#pragma once

#include <cstdint>

class PacketCompressor {
public:
    static constexpr int BUFFER_SIZE = 2048;

    PacketCompressor();

    // Implodes length bytes of input into the output area and returns the area. checksum gets
    // the crc32 running value of the input, compressedSize the imploded size. The imploded bytes
    // may take at most length bytes; when they would need more, the diagnostics are printed and
    // compressedSize is at least length, so that the caller sends the payload raw. length is
    // left as given.
    unsigned char* compress(const unsigned char* input, uint32_t& checksum, int& compressedSize, int& length);

    // Explodes packedSize bytes into the output area, writes a zero byte at rawLength and
    // returns the area. Returns null (after its diagnostics) when rawLength is outside
    // 0..BUFFER_SIZE-1, when the stream is damaged, or when it yields other than rawLength
    // bytes: the caller drops such a frame. check is not used.
    const unsigned char* decompress(const unsigned char* bytes, uint32_t check, int packedSize,
                                    int rawLength);

    const unsigned char* output() const { return area_; }
    int bufferSize() const { return bufferSize_; }

private:
    int bufferSize_;
    unsigned char area_[BUFFER_SIZE];
};
