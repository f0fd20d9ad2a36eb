// Splits the byte stream of one inbound line into packets: each packet is a 4-byte little-endian
// length followed by that many bytes (one frame). Lengths 0..MAX_PACKET are accepted; a packet of
// length 0 is consumed and dropped. A length outside that range cannot be resynchronised: the
// framer refuses every later byte and the line is to be closed.
//
// Bytes may arrive in any split; the framer keeps a partial packet between feeds, so one line's
// half packet never holds up another line.
#pragma once

#include <cstddef>
#include <cstdint>

class InboundFramer {
public:
    static constexpr int MAX_PACKET = 2048;

    // Called for each complete packet of length 1..MAX_PACKET; the bytes live until it returns.
    class Sink {
    public:
        virtual ~Sink() = default;
        virtual void packet(const unsigned char* bytes, int length) = 0;
    };

    // Takes n bytes; false once a bad length has been seen (badLength() tells which). Packets
    // completed before the bad length have been delivered.
    bool feed(const unsigned char* bytes, size_t n, Sink& sink);

    bool failed() const { return failed_; }
    int64_t badLength() const { return badLength_; }
    // Bytes of a packet (length or body) held until the rest arrives.
    int pending() const { return haveHeader_ ? 4 + have_ : have_; }

private:
    unsigned char header_[4] = {0, 0, 0, 0};
    unsigned char body_[MAX_PACKET];
    int have_ = 0;
    int length_ = 0;
    bool haveHeader_ = false;
    bool failed_ = false;
    int64_t badLength_ = 0;
};
