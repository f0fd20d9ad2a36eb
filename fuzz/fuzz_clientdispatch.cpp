// Random packets through the client's receive dispatch with a live ClientGlobals: no read past
// a packet or its payload, no crash, no hang, whatever the header's sizes, the type bytes and
// the counts say. The input is a run of packets, each behind a 2-byte length; an odd first byte
// puts a well-formed raw header in front of each, so that most inputs reach the handlers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "OrrinClient/ClientGlobals.h"
#include "fuzz/QuietDiag.h"

namespace {

class FuzzComm : public QEL_ClientComm {
public:
    std::deque<std::vector<unsigned char>> packets;
    int send(const unsigned char*, int, int) override { return 0; }
    int sendDirect(const unsigned char*, int) override { return 0; }
    int receive(unsigned char* buffer, int max) override {
        if (packets.empty()) return 0;
        std::vector<unsigned char> p = std::move(packets.front());
        packets.pop_front();
        int n = std::min(static_cast<int>(p.size()), max);
        if (n > 0) std::memcpy(buffer, p.data(), static_cast<size_t>(n));
        return n;
    }
    void shutdown() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quietDiagnostics();
    if (size < 1) return 0;
    resetClientGlobals();
    ClientGlobals& g = clientGlobals();
    auto comm = std::make_unique<FuzzComm>();
    FuzzComm* c = comm.get();
    g.comm = std::move(comm);
    const bool framed = data[0] & 1;
    g.singlePlayer = (data[0] >> 1) & 1;
    for (size_t at = 1; at + 2 <= size;) {
        size_t n = static_cast<size_t>(data[at] | (data[at + 1] << 8)) % 2200;
        at += 2;
        n = std::min(n, size - at);
        std::vector<unsigned char> p;
        if (framed) {
            n = std::min<size_t>(n, 2028);
            p.assign(20, 0);
            p[0] = 0xFC, p[1] = 0xFD, p[2] = 0xFE, p[3] = 0xFF;
            p[9] = static_cast<unsigned char>(n), p[10] = static_cast<unsigned char>(n >> 8);
        }
        p.insert(p.end(), data + at, data + at + n);
        c->packets.push_back(std::move(p));
        at += n;
    }
    // Each call ends at an empty payload; the loop's timer would call again.
    for (int calls = 0; calls < 64 && !c->packets.empty() && !g.isEnding(); ++calls)
        g.processServerMessages();
    return 0;
}
