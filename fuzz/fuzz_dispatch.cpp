// Random payloads through the receive dispatcher: no read past the payload, no crash, no hang,
// whatever the type bytes and counts say.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz/FuzzBase.h"
#include "fuzz/QuietDiag.h"
#include "server/heroes/AccountStore.h"
#include "server/net/ServedClient.h"
#include "server/world/GameServer.h"

namespace {

// A received payload never exceeds one frame's 2048 bytes.
constexpr size_t MAX_PAYLOAD = 2048;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quietDiagnostics();
    // A live server with empty tables, so that the replying handlers run their whole path; its
    // base is a temporary folder (accounts and characters go there) and passwords hash cheaply.
    static const bool ready = [] {
        fuzzServer();
        AccountSettings cheap;
        cheap.hashMemoryBytes = 0;
        cheap.hashPasses = 0;
        resetAccountStore(cheap);
        return true;
    }();
    (void)ready;
    if (size > MAX_PAYLOAD) size = MAX_PAYLOAD;
    // An exactly sized copy, so that a read one byte past the end is caught.
    std::unique_ptr<unsigned char[]> payload(new unsigned char[size ? size : 1]);
    if (size) std::memcpy(payload.get(), data, size);
    ServedClient client(0x0200007f);
    client.processMessages(payload.get(), static_cast<int>(size));
    return 0;
}
