// A received frame through GameServer::receivePacket with a live client: the header's sizes,
// the expansion of imploded bodies and the dispatch of what comes out, run at once as the world
// thread would.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz/FuzzBase.h"
#include "fuzz/QuietDiag.h"
#include "server/net/ClientMsg.h"
#include "server/net/ServedClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quietDiagnostics();
    constexpr int CLIENT = 0x0200007f;
    static GameServer& server = fuzzServer();
    static ServedClient* client = [] {
        server.setMessagePoster([](ClientMsg* m) { m->callback(0); });
        return server.connectClient(CLIENT);
    }();
    client->dead = 0;  // a LOGOUT of the last input
    if (size > 2048) size = 2048;
    std::unique_ptr<unsigned char[]> frame(new unsigned char[size ? size : 1]);
    if (size) std::memcpy(frame.get(), data, size);
    server.receivePacket(CLIENT, frame.get(), static_cast<int>(size));
    return 0;
}
