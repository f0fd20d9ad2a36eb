// The client's inbound framing (little-endian lengths) over bytes that arrive in pieces of sizes
// the input chooses: every packet handed on lies inside what arrived and within the frame limit,
// and nothing is handed on after a bad length.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "OrrinClient/InboundFramer.h"
#include "fuzz/QuietDiag.h"

namespace {
struct Checker : InboundFramer::Sink {
    size_t handed = 0;
    bool failed = false;
    void packet(const unsigned char* p, int length) override {
        if (failed || length <= 0 || length > InboundFramer::MAX_PACKET) __builtin_trap();
        volatile unsigned char first = p[0], last = p[length - 1];
        (void)first;
        (void)last;
        handed += static_cast<size_t>(length) + 4;
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quietDiagnostics();
    if (size < 1) return 0;
    const size_t piece = 1 + data[0] % 131;
    InboundFramer framer;
    Checker sink;
    size_t fed = 0;
    for (size_t at = 1; at < size; at += piece) {
        const size_t n = std::min(piece, size - at);
        std::vector<uint8_t> chunk(data + at, data + at + n);  // exact size: reads past it are caught
        bool ok = framer.feed(chunk.data(), chunk.size(), sink);
        fed += n;
        if (!ok) sink.failed = true;
        if (!ok && !framer.failed()) __builtin_trap();
        if (!sink.failed && sink.handed + static_cast<size_t>(framer.pending()) > fed) __builtin_trap();
    }
    return 0;
}
