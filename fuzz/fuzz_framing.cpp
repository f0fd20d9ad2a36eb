// The length framing of a read line, the first code a peer's bytes meet: the input arrives in
// pieces of sizes it chooses itself and is framed with small per-turn shares, as the read thread
// does. Every packet handed on lies inside what arrived and within the frame limit.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/QuietDiag.h"
#include "server/net/QEL_Socket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quietDiagnostics();
    if (size < 1) return 0;
    const size_t piece = 1 + data[0] % 97;
    const int share = 1 + data[0] % 5;
    PacketFramer framer;
    size_t fed = 0, handedBytes = 0;
    bool closed = false;
    for (size_t at = 1; at < size && !closed; at += piece) {
        const size_t n = std::min(piece, size - at);
        std::vector<uint8_t> chunk(data + at, data + at + n);  // exact size: reads past it are caught
        framer.append(chunk.data(), chunk.size());
        fed += n;
        for (;;) {
            PacketFramer::Outcome out = framer.take(share, [&](const unsigned char* p, int length) {
                if (length <= 0 || length > PacketFramer::MAX_PACKET) __builtin_trap();
                volatile unsigned char first = p[0], last = p[length - 1];
                (void)first;
                (void)last;
                handedBytes += static_cast<size_t>(length) + 4;
            });
            if (out == PacketFramer::Outcome::Close) closed = true;
            if (out != PacketFramer::Outcome::Budget) break;
        }
        if (!closed && handedBytes + framer.buffered() > fed) __builtin_trap();
    }
    return 0;
}
