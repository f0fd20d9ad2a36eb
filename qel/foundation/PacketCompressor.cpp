#include "qel/foundation/PacketCompressor.h"

#include <cstring>

#include "platform/implode/Implode.h"
#include "platform/log/Diag.h"

PacketCompressor::PacketCompressor() : bufferSize_(BUFFER_SIZE) {
    std::memset(area_, 0, sizeof area_);
}

unsigned char* PacketCompressor::compress(const unsigned char* input, uint32_t& checksum, int& compressedSize,
                                          int& length) {
    checksum = 0xFFFFFFFFu;
    compressedSize = length;
    if (length <= 0 || !input) return area_;
    checksum = implode::crc32Update(0xFFFFFFFFu, input, static_cast<size_t>(length));
    const size_t limit =
        length < bufferSize_ ? static_cast<size_t>(length) : static_cast<size_t>(bufferSize_);
    // One implosion serves both outcomes: where the payload fits the area it goes into room for the
    // worst case, so that a payload that does not shrink still tells how large it came out.
    static constexpr size_t SCRATCH = implode::maxImplodedSize(BUFFER_SIZE);
    size_t needed = 0;
    if (static_cast<size_t>(length) <= static_cast<size_t>(BUFFER_SIZE)) {
        unsigned char scratch[SCRATCH];
        if (implode::implodeBuffer(input, static_cast<size_t>(length), scratch, SCRATCH, &needed,
                                   implode::LiteralMode::ASCII, implode::DICT_4096) != implode::Result::OK)
            needed = 0;
        if (needed > 0 && needed <= limit) {
            std::memcpy(area_, scratch, needed);
            compressedSize = static_cast<int>(needed);
            return area_;
        }
    } else {
        size_t produced = 0;
        if (implode::implodeBuffer(input, static_cast<size_t>(length), area_, limit, &produced,
                                   implode::LiteralMode::ASCII, implode::DICT_4096) == implode::Result::OK) {
            compressedSize = static_cast<int>(produced);
            return area_;
        }
    }
    const int reported = static_cast<int>(needed) > length ? static_cast<int>(needed) : length;
    // The codec hands over its output in one write: nothing had been produced before it, and the
    // write was the whole imploded stream.
    diagOut("Compes Size = %d\n", 0);
    diagOut("Size        = %d\n", reported);
    diagOut("Buffer Size = %d\n", static_cast<int>(limit));
    diagOut("Compressed data will overflow buffer. Increase size of buffer!\n");
    compressedSize = reported;
    return area_;
}

const unsigned char* PacketCompressor::decompress(const unsigned char* bytes, uint32_t, int packedSize,
                                                  int rawLength) {
    bool good = false;
    if (bytes && packedSize >= 0 && rawLength >= 0 && rawLength < bufferSize_) {
        size_t produced = 0;
        implode::Result r = implode::explodeBuffer(bytes, static_cast<size_t>(packedSize), area_,
                                                   static_cast<size_t>(rawLength), &produced);
        good = r == implode::Result::OK && produced == static_cast<size_t>(rawLength);
    }
    if (!good) {
        diagOut("Error in compressed data!");
        diagOut("origsize = %d compresed size = %d\n", rawLength, packedSize);
        return nullptr;
    }
    area_[rawLength] = 0;
    return area_;
}
