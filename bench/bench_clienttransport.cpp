// Packets per second from a loopback peer into the client: through the read thread, the
// transport's queue and the receive dispatch (each packet a frame holding one SERVER_TEXT), beside
// the same bytes read by a bare socket reader that only splits them at their lengths.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstring>
#include <thread>

#include "OrrinClient/ClientGlobals.h"
#include "OrrinClient/TcpComm.h"
#include "bench/BenchKit.h"
#include "qel/foundation/MsgTypes.h"

namespace {

// stream() builds the bytes once, writer() sends them over loopback from a thread of its own, and
// each benchmark is the receiving end. The client side knows it is done when the last text, "end",
// arrives in worldInformation; the bare reader counts packets. After sending, the writer waits for
// its peer to close, so both benchmarks must close the connection before they join the thread.
constexpr int PACKETS = 20000;

// Lowest byte first, whatever the host's order: 300 becomes 2C 01 00 00.
void putInt(std::vector<unsigned char>& b, int v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * i)));
}

// PACKETS frames behind little-endian lengths; the last one's text is "end".
const std::vector<unsigned char>& stream() {
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> out;
        for (int k = 0; k < PACKETS; ++k) {
            const char* text = k + 1 == PACKETS ? "end" : "a line of the world's information";
            std::vector<unsigned char> payload = {static_cast<unsigned char>(MsgType::SERVER_TEXT)};
            putInt(payload, 1);
            // The length includes the closing zero, so "end" counts 4 and its payload is 1 + 4 + 4
            // + 4 = 13 bytes.
            putInt(payload, static_cast<int>(std::strlen(text)) + 1);
            payload.insert(payload.end(), text, text + std::strlen(text) + 1);
            std::vector<unsigned char> frame(20, 0);
            frame[0] = 0xFC, frame[1] = 0xFD, frame[2] = 0xFE, frame[3] = 0xFF;
            // The size goes into a single byte, so a payload may not pass 255; the longer text
            // makes 43.
            frame[9] = static_cast<unsigned char>(payload.size());
            frame.insert(frame.end(), payload.begin(), payload.end());
            // The length covers the 20-byte header and the payload but not its own four bytes: 33
            // for the "end" frame.
            putInt(out, static_cast<int>(frame.size()));
            out.insert(out.end(), frame.begin(), frame.end());
        }
        return out;
    }();
    return bytes;
}

// Writes the stream to the port from its own thread.
std::thread writer(int port) {
    return std::thread([port] {
        net::TcpSocket s;
        std::string error;
        net::Ipv4 lo;
        net::Ipv4::parse("127.0.0.1", lo);
        if (!s.create(error) || s.startConnect(lo, port, error) != net::IoStatus::Done) return;
        const std::vector<unsigned char>& b = stream();
        size_t at = 0;
        while (at < b.size()) {
            // send() may take only part of the rest, hence the running offset. MSG_NOSIGNAL turns
            // a closed peer into an error return instead of a SIGPIPE that would end the process.
            ssize_t n = ::send(s.fd(), b.data() + at, b.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return;
            at += static_cast<size_t>(n);
        }
        char c;
        ::recv(s.fd(), &c, 1, 0);  // until the reader closes
    });
}

void BM_ReadThreadQueueAndDispatch(benchmark::State& state) {
    QuietDiagnostics quiet;
    resetClientGlobals();
    ClientGlobals& g = clientGlobals();
    auto tcp = std::make_unique<QEL_SOCK_ClientComm>();
    if (!tcp->start(0, true)) {
        state.SkipWithError("no listening port");
        return;
    }
    // Started on port 0, so the real port is read back here; later rounds listen on the same one.
    const int port = tcp->listenPort();
    g.comm = std::move(tcp);
    for (auto _ : state) {
        // Cleared so that the last round's "end" can't finish this one at once.
        g.worldInformation = "";
        std::thread w = writer(port);
        while (!(g.worldInformation == "end")) g.processServerMessages();
        state.PauseTiming();
        // Shutting down first releases the writer from its recv(); joining before that would hang.
        g.comm->shutdown();
        w.join();
        auto fresh = std::make_unique<QEL_SOCK_ClientComm>();
        fresh->start(port, true);
        g.comm = std::move(fresh);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * PACKETS);
    g.comm->shutdown();
    resetClientGlobals();
}

void BM_BareSocketReader(benchmark::State& state) {
    net::Listener listener;
    std::string error;
    net::Ipv4 any;
    if (!listener.listen(any, 0, 4, error)) {
        state.SkipWithError("no listening port");
        return;
    }
    for (auto _ : state) {
        std::thread w = writer(listener.boundPort());
        net::TcpSocket line;
        net::Ipv4 peer;
        // Until the writer has connected, accept returns without a connection, and poll() sleeps
        // up to 100 ms between tries.
        while (listener.accept(line, peer, error) != net::IoStatus::Done) {
            pollfd p{listener.fd(), POLLIN, 0};
            ::poll(&p, 1, 100);
        }
        std::vector<unsigned char> pending;
        unsigned char buf[8192];
        int packets = 0;
        size_t at = 0;
        while (packets < PACKETS) {
            size_t done = 0;
            net::IoStatus st = line.receiveSome(buf, sizeof buf, done, error);
            if (st == net::IoStatus::WouldBlock) {
                pollfd p{line.fd(), POLLIN, 0};
                ::poll(&p, 1, 100);
                continue;
            }
            if (st != net::IoStatus::Done) break;
            pending.insert(pending.end(), buf, buf + done);
            // Takes out every complete frame. With 90 bytes pending and 67-byte packets, one is
            // counted and the remaining 23 wait for the next read.
            while (pending.size() - at >= 4) {
                // The top byte is widened first because shifting it by 24 as an int could overflow
                // into the sign.
                uint32_t n = pending[at] | (pending[at + 1] << 8) | (pending[at + 2] << 16) |
                             (static_cast<uint32_t>(pending[at + 3]) << 24);
                if (pending.size() - at < 4 + n) break;
                benchmark::DoNotOptimize(pending[at + 4]);
                at += 4 + n;
                ++packets;
            }
            // Used bytes are dropped once per read, not once per packet, which saves moving the
            // rest each time.
            pending.erase(pending.begin(), pending.begin() + static_cast<long>(at));
            at = 0;
        }
        line.close();
        w.join();
    }
    state.SetItemsProcessed(state.iterations() * PACKETS);
}

}  // namespace

// Real time, because much of the work and waiting happens outside the benchmark's own thread.
BENCHMARK(BM_ReadThreadQueueAndDispatch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareSocketReader)->Unit(benchmark::kMillisecond)->UseRealTime();
