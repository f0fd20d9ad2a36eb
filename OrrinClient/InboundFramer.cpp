/*
 * Collects first the length and then the body from whatever bytes have come; have_ counts into the
 * buffer in use, and haveHeader_ tells which one that is.
 */
#include "OrrinClient/InboundFramer.h"

#include <algorithm>
#include <cstring>

bool InboundFramer::feed(const unsigned char* bytes, size_t n, Sink& sink) {
    while (n > 0 && !failed_) {
        if (!haveHeader_) {
            size_t take = std::min<size_t>(n, 4 - static_cast<size_t>(have_));
            std::memcpy(header_ + have_, bytes, take);
            have_ += static_cast<int>(take);
            bytes += take, n -= take;
            if (have_ < 4) break;
            // The server writes the length as a signed 32-bit value.
            const int32_t length = static_cast<int32_t>(
                static_cast<uint32_t>(header_[0]) | (static_cast<uint32_t>(header_[1]) << 8) |
                (static_cast<uint32_t>(header_[2]) << 16) | (static_cast<uint32_t>(header_[3]) << 24));
            // From here on have_ counts body bytes.
            have_ = 0;
            if (length < 0 || length > MAX_PACKET) {
                failed_ = true;
                badLength_ = length;
                break;
            }
            length_ = length;
            // After a length of 0 the next bytes are read as a new length.
            haveHeader_ = length_ > 0;
            continue;
        }
        size_t take = std::min<size_t>(n, static_cast<size_t>(length_ - have_));
        std::memcpy(body_ + have_, bytes, take);
        have_ += static_cast<int>(take);
        bytes += take, n -= take;
        if (have_ == length_) {
            // The state is reset before the sink is called, so pending() is already 0 inside
            // packet().
            haveHeader_ = false;
            have_ = 0;
            sink.packet(body_, length_);
        }
    }
    return !failed_;
}
