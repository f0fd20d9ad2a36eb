/*
 * Both send paths append an owned copy of the frame to one list, so order holds across them and
 * the caller may reuse its buffer; decoding waits until a test asks for payloads.
 */
#include "tests/support/CapturingSender.h"

int CapturingSender::send(const unsigned char* frame, int length) {
    sent_.push_back({std::vector<unsigned char>(frame, frame + length), false, 0});
    return result;
}

int CapturingSender::sendTo(const unsigned char* frame, int length, int target) {
    sent_.push_back({std::vector<unsigned char>(frame, frame + length), true, target});
    return result;
}

std::vector<unsigned char> CapturingSender::allPayloads() const {
    std::vector<unsigned char> all;
    for (const Sent& s : sent_) {
        DecodedFrame d = decodeFrame(s.frame);
        all.insert(all.end(), d.payload.begin(), d.payload.end());
    }
    return all;
}
