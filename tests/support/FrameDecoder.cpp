/*
 * Splits a frame into a DecodedFrame by reading the fixed 20-byte header and then checking the
 * body length against the size the header gives. A failed check returns early with error set and
 * ok still false, but header fields read by then stay filled in.
 */
#include "tests/support/FrameDecoder.h"

#include <cstring>

#include "platform/implode/Implode.h"
#include "qel/foundation/ByteOrder.h"

DecodedFrame decodeFrame(const unsigned char* frame, int length) {
    DecodedFrame d;
    if (length < 20) {
        d.error = "frame shorter than its header";
        return d;
    }
    std::memcpy(d.mark, frame, 4);
    d.compressed = frame[4];
    d.packedSize = loadLE32(frame + 5);
    d.rawSize = loadLE32(frame + 9);
    d.crc = loadLE32(frame + 13);
    d.connect = frame[17];
    // Byte 18 is the low half: bytes 0x34 0x12 give 0x1234.
    d.reserved = frame[18] | frame[19] << 8;
    const unsigned char* body = frame + 20;
    const size_t bodyLength = static_cast<size_t>(length - 20);
    if (d.compressed == 0) {
        if (bodyLength != d.rawSize) {
            d.error = "raw frame length differs from 20 + rawSize";
            return d;
        }
        d.payload.assign(body, body + bodyLength);
    } else {
        if (bodyLength != d.packedSize) {
            d.error = "imploded frame length differs from 20 + packedSize";
            return d;
        }
        // One byte beyond rawSize leaves room for output that is longer than declared, which the
        // test on produced then refuses.
        d.payload.resize(d.rawSize + 1);
        size_t produced = 0;
        implode::Result r =
            implode::explodeBuffer(body, bodyLength, d.payload.data(), d.payload.size(), &produced);
        if (r != implode::Result::OK || produced != d.rawSize) {
            d.error = std::string("explode failed: ") + implode::resultText(r);
            return d;
        }
        d.payload.resize(produced);
        // A wrong crc leaves ok true, so callers have to look at crcMatches themselves.
        d.crcMatches = implode::crc32Update(0xFFFFFFFFu, d.payload.data(), d.payload.size()) == d.crc;
    }
    d.ok = true;
    return d;
}
