// echoserver: the baseline of the network load benchmark. A bare server that speaks the game's
// framing and nothing else: it accepts lines, reads big-endian-length packets, answers a connect
// frame by connecting back to the client's port and sending one SERVER_INFO frame, and answers
// every PING frame with a PONG frame over the connect-back. One thread, one epoll set, writes
// straight to the socket. No game, no world thread: what the server does beyond this is what the
// benchmark measures. SIGINT or SIGTERM ends it.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/Socket.h"
#include "qel/foundation/ByteOrder.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "server/net/ClientMsgTypes.h"

namespace {

// The handler does no more than set this flag, in a type that a signal handler may write; the main
// loop tests it between waits.
volatile sig_atomic_t stopping = 0;
void onSignal(int) {
    stopping = 1;
}

constexpr int HEADER = FrameHeader::SIZE;
constexpr uint64_t LISTENER_KEY = 0;

// One client: line is the connection it opened, back the one made to it in return. in keeps the
// tail of a packet until the rest arrives. backReady gates the PONG answers, and peer is kept as
// text so that a connect frame can be answered at any later time.
struct Conn {
    net::TcpSocket line;
    net::TcpSocket back;
    std::string peer;
    std::vector<unsigned char> in;
    std::vector<unsigned char> out;  // connect-back bytes the socket did not take
    bool backConnecting = false;
    bool backReady = false;
};

// One raw frame of a one-message payload, with the server-to-client length prefix.
void appendFrame(std::vector<unsigned char>& out, unsigned char type) {
    // Four length bytes, the header and one type byte. Header fields not set below stay 0. The
    // length does not count its own four bytes and is little-endian, unlike the big-endian lengths
    // the clients send.
    unsigned char f[4 + HEADER + 1] = {};
    storeLE32(HEADER + 1, f);
    std::memcpy(f + 4 + FrameHeader::MARK, "\xFC\xFD\xFE\xFF", 4);
    storeLE32(1, f + 4 + FrameHeader::RAW_SIZE);
    f[4 + HEADER] = type;
    out.insert(out.end(), f, f + sizeof f);
}

// Sends until out is empty or the socket does not report Done; what is left stays in out, in
// order, for a later call.
void flush(Conn& c) {
    while (!c.out.empty()) {
        size_t done = 0;
        std::string err;
        if (c.back.sendSome(c.out.data(), c.out.size(), done, err) != net::IoStatus::Done) return;
        c.out.erase(c.out.begin(), c.out.begin() + static_cast<long>(done));
    }
}

}  // namespace

int main(int argc, char** argv) {
    int port = 3010, backPort = 3011;
    std::string address = "127.0.0.1";
    // Flags are read in pairs with their values, so a last flag without a value is passed over
    // silently.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string f = argv[i];
        if (f == "--port")
            port = std::atoi(argv[i + 1]);
        else if (f == "--connect-back-port")
            backPort = std::atoi(argv[i + 1]);
        else if (f == "--listen-address")
            address = argv[i + 1];
        else {
            std::fprintf(stderr, "echoserver: unknown flag %s\n", f.c_str());
            return 2;
        }
    }
    signal(SIGINT, onSignal);
    signal(SIGTERM, onSignal);
    // Writing to a connection the client has closed would otherwise end the whole process.
    signal(SIGPIPE, SIG_IGN);
    net::Ipv4 a;
    std::string err;
    net::Listener listener;
    net::Poller poller;
    if (!net::Ipv4::parse(address, a) || !listener.listen(a, port, 1024, err) ||
        !poller.add(listener.fd(), net::Poller::READABLE, LISTENER_KEY, err)) {
        std::fprintf(stderr, "echoserver: cannot listen on %s:%d: %s\n", address.c_str(), port, err.c_str());
        return 1;
    }
    std::printf("echoserver: listening on %s:%d\n", address.c_str(), port);
    std::fflush(stdout);
    // Keys: 0 the listener; 2n + 2 the line of connection n, 2n + 3 its connect-back.
    std::unordered_map<uint64_t, std::unique_ptr<Conn>> conns;
    uint64_t next = 0;
    std::vector<net::Poller::Event> events;
    std::vector<unsigned char> buf(65536);
    while (!stopping) {
        // A failed wait goes back to the loop's test, so a stop request that interrupts it is
        // noticed.
        if (poller.wait(events, 256, 200, err) < 0) continue;
        for (const net::Poller::Event& e : events) {
            if (e.key == LISTENER_KEY) {
                // One event can stand for several waiting clients, so accept is repeated until it
                // has no more to give.
                for (;;) {
                    net::TcpSocket s;
                    net::Ipv4 peer;
                    if (listener.accept(s, peer, err) != net::IoStatus::Done) break;
                    auto c = std::make_unique<Conn>();
                    c->line = std::move(s);
                    c->peer = peer.text();
                    uint64_t key = 2 * (next++) + 2;
                    poller.add(c->line.fd(), net::Poller::READABLE, key, err);
                    conns[key] = std::move(c);
                }
                continue;
            }
            // Clearing the lowest bit leads from either socket's key to the entry in conns: both 2
            // and 3 find connection 0.
            const uint64_t key = e.key & ~uint64_t{1};
            auto it = conns.find(key);
            // An earlier event of the same batch may have dropped this connection. Since next only
            // grows, a late event cannot reach a newer client by mistake.
            if (it == conns.end()) continue;
            Conn& c = *it->second;
            if (e.key & 1) {  // the connect-back
                if (c.backConnecting) {
                    if (c.back.connectResult(err) == net::IoStatus::WouldBlock) continue;
                    c.backConnecting = false;
                    c.backReady = true;
                    std::string noDelayError;
                    c.back.setNoDelay(true, noDelayError);
                    // Queued in the same step that sets backReady, so SERVER_INFO goes ahead of
                    // every PONG on this connect-back.
                    appendFrame(c.out, MsgType::SERVER_INFO);
                }
                flush(c);
                // A connected socket is writable nearly all the time, so watching for that with
                // nothing to send would keep waking the loop.
                poller.modify(c.back.fd(), c.out.empty() ? 0 : net::Poller::WRITABLE, key + 1, err);
                continue;
            }
            size_t done = 0;
            net::IoStatus st = c.line.receiveSome(buf.data(), buf.size(), done, err);
            if (st == net::IoStatus::WouldBlock) continue;
            // Here the line has ended or failed. Both sockets leave the poller before the entry is
            // erased, and c must not be used after that.
            if (st != net::IoStatus::Done) {
                poller.remove(c.line.fd());
                if (c.back.valid()) poller.remove(c.back.fd());
                conns.erase(it);
                continue;
            }
            c.in.insert(c.in.end(), buf.data(), buf.data() + done);
            // at counts the bytes already handled. They are erased once after the loop instead of
            // packet by packet.
            size_t at = 0;
            bool wrote = false;
            while (c.in.size() - at >= 4) {
                uint32_t n = loadBE32(c.in.data() + at);
                // A length this large is not waited for: everything buffered is dropped, and the
                // next bytes received are read as a new length.
                if (n > 2048) {
                    c.in.clear();
                    at = 0;
                    break;
                }
                // The packet is still incomplete, so its bytes stay in c.in until more arrive.
                if (c.in.size() - at - 4 < n) break;
                const unsigned char* p = c.in.data() + at + 4;
                // Moves on before the checks below, so a frame that is skipped still counts as
                // handled.
                at += 4 + n;
                if (n < HEADER) continue;
                if (p[FrameHeader::CONNECT] == 1) {
                    net::Ipv4 peer;
                    net::Ipv4::parse(c.peer, peer);
                    // A repeated connect frame replaces the earlier connect-back. The old socket
                    // leaves the poller first, and out is emptied so that its unsent bytes do not
                    // go to the new one.
                    if (c.back.valid()) poller.remove(c.back.fd());
                    c.back = net::TcpSocket();
                    c.out.clear();
                    c.backReady = false;
                    if (c.back.create(err) && c.back.setNonBlocking(true, err) &&
                        c.back.startConnect(peer, backPort, err) != net::IoStatus::Failed) {
                        c.backConnecting = true;
                        poller.add(c.back.fd(), net::Poller::WRITABLE, key + 1, err);
                    }
                } else if (n > HEADER && p[FrameHeader::COMPRESSED] == 0 &&
                           p[HEADER] == ClientMsgType::PING && c.backReady) {
                    // Only queued here; the PONGs for all the PINGs of one read go out together
                    // after the loop.
                    appendFrame(c.out, MsgType::PONG);
                    wrote = true;
                }
            }
            c.in.erase(c.in.begin(), c.in.begin() + static_cast<long>(at));
            if (wrote) {
                const bool waiting = !c.out.empty();
                flush(c);
                if (!c.out.empty() && !waiting)
                    poller.modify(c.back.fd(), net::Poller::WRITABLE, key + 1, err);
            }
        }
    }
    std::printf("echoserver: stopped\n");
    return 0;
}
