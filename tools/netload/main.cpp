// netload: the load client of the network benchmark. Many clients, each on its own loopback
// address (127.1.x.y), spread over several worker processes. Each client listens for the
// connect-back, opens its line with the connect frame, waits for SERVER_INFO, answers every
// HEARTBEAT, and then, for the measured seconds, keeps exactly one PING in flight: a PONG
// received is a round trip timed, and the next PING goes out at once. The same client drives the
// bare echo server and the server host, so the two figures compare.
//
//   netload --port P --connect-back-port B --clients N [--workers W] [--seconds S]
//           [--first N] [--open-seconds S]
//
// Prints one line: clients, ready, round trips, rate (round trips a second), p50, p99 and max of
// the round trip in ms, the mean and the slowest client's rate. Exit status 0 when every client
// got ready, 1 otherwise.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/Socket.h"
#include "qel/foundation/ByteOrder.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/PacketCompressor.h"
#include "server/net/ClientMsgTypes.h"

namespace {

constexpr int HEADER = FrameHeader::SIZE;

uint64_t nowUs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

std::string addressOf(int k) {
    char b[32];
    std::snprintf(b, sizeof b, "127.1.%d.%d", k / 250, k % 250 + 1);
    return b;
}

struct Options {
    int port = 3010;
    int backPort = 3011;
    std::string server = "127.0.0.1";
    int clients = 100;
    int workers = 8;
    double seconds = 10;
    double openSeconds = 30;
    int first = 0;
    double soakSeconds = 0;  // > 0: the hostile soak instead of the load
    int targetPid = 0;       // the server's process, for its memory in the soak
};

// A frame of one payload, with the client-to-server length prefix.
std::vector<unsigned char> packet(const std::vector<unsigned char>& payload, bool connect) {
    std::vector<unsigned char> p(4 + HEADER, 0);
    storeBE32(static_cast<uint32_t>(HEADER + payload.size()), p.data());
    std::memcpy(p.data() + 4 + FrameHeader::MARK, "\xFC\xFD\xFE\xFF", 4);
    storeLE32(static_cast<uint32_t>(payload.size()), p.data() + 4 + FrameHeader::RAW_SIZE);
    if (connect) p[4 + FrameHeader::CONNECT] = 1;
    if (!payload.empty()) p.insert(p.end(), payload.begin(), payload.end());
    return p;
}

struct Client {
    std::string address;
    net::Listener listener;
    net::TcpSocket line;
    net::TcpSocket back;
    std::vector<unsigned char> in;
    bool lineUp = false;
    bool ready = false;
    uint64_t sentAt = 0;      // of the PING in flight, 0 for none
    uint64_t nextPingAt = 0;  // paced clients: when the next PING goes, 0 for none due
    uint64_t readyAt = 0;
    bool lost = false;  // was ready, then its connect-back closed
    long roundTrips = 0;
};

struct Worker {
    Options o;
    std::vector<std::unique_ptr<Client>> clients;
    net::Poller poller;
    std::vector<uint32_t> samplesUs;
    bool measuring = false;
    uint64_t pingGapUs = 0;  // 0: the next PING goes as the PONG arrives
    std::vector<unsigned char> pingPacket = packet({static_cast<unsigned char>(ClientMsgType::PING)}, false);
    std::vector<unsigned char> replyPacket =
        packet({static_cast<unsigned char>(ClientMsgType::HEARTBEAT_REPLY)}, false);
    PacketCompressor expander;

    // Keys: 3i listener, 3i+1 line, 3i+2 connect-back.
    bool open(int index, int k) {
        auto c = std::make_unique<Client>();
        c->address = addressOf(k);
        net::Ipv4 self, server;
        std::string err;
        if (!net::Ipv4::parse(c->address, self) || !net::Ipv4::parse(o.server, server)) return false;
        if (!c->listener.listen(self, o.backPort, 16, err)) {
            std::fprintf(stderr, "netload: listen %s: %s\n", c->address.c_str(), err.c_str());
            return false;
        }
        poller.add(c->listener.fd(), net::Poller::READABLE, 3u * index, err);
        if (!c->line.create(err) || !c->line.bind(self, 0, err) || !c->line.setNonBlocking(true, err)) {
            std::fprintf(stderr, "netload: line %s: %s\n", c->address.c_str(), err.c_str());
            return false;
        }
        c->line.setNoDelay(true, err);
        if (c->line.startConnect(server, o.port, err) == net::IoStatus::Failed) {
            std::fprintf(stderr, "netload: connect %s: %s\n", c->address.c_str(), err.c_str());
            return false;
        }
        poller.add(c->line.fd(), net::Poller::WRITABLE, 3u * index + 1, err);
        clients.push_back(std::move(c));
        return true;
    }

    bool sendAll(Client& c, const std::vector<unsigned char>& bytes) {
        size_t at = 0;
        while (at < bytes.size()) {
            size_t done = 0;
            std::string err;
            net::IoStatus st = c.line.sendSome(bytes.data() + at, bytes.size() - at, done, err);
            if (st != net::IoStatus::Done) return false;
            at += done;
        }
        return true;
    }

    void ping(Client& c) {
        c.sentAt = nowUs();
        sendAll(c, pingPacket);
    }

    void onMessage(Client& c, int type) {
        if (type == MsgType::HEARTBEAT) {
            sendAll(c, replyPacket);
        } else if (type == MsgType::SERVER_INFO) {
            if (!c.ready) c.readyAt = nowUs();
            c.ready = true;
            if (measuring && !c.sentAt) ping(c);
        } else if (type == MsgType::PONG && c.sentAt) {
            if (measuring) {
                samplesUs.push_back(static_cast<uint32_t>(nowUs() - c.sentAt));
                ++c.roundTrips;
                if (pingGapUs == 0) {
                    ping(c);
                } else {
                    c.sentAt = 0;
                    c.nextPingAt = nowUs() + pingGapUs;
                }
            } else {
                c.sentAt = 0;
            }
        }
    }

    void readBack(Client& c) {
        unsigned char buf[16384];
        for (;;) {
            size_t done = 0;
            std::string err;
            net::IoStatus st = c.back.receiveSome(buf, sizeof buf, done, err);
            if (st != net::IoStatus::Done) {
                if (st != net::IoStatus::WouldBlock) {
                    poller.remove(c.back.fd());
                    c.back.close();
                    if (c.ready) c.lost = true;
                    c.ready = false;
                }
                break;
            }
            c.in.insert(c.in.end(), buf, buf + done);
        }
        size_t at = 0;
        while (c.in.size() - at >= 4) {
            uint32_t n = loadLE32(c.in.data() + at);
            if (c.in.size() - at - 4 < n) break;
            const unsigned char* f = c.in.data() + at + 4;
            at += 4 + n;
            if (n <= static_cast<uint32_t>(HEADER)) continue;
            const unsigned char* payload = f + HEADER;
            if (f[FrameHeader::COMPRESSED] == 1) {
                // The packed size is the sender's word: never read past the frame for it.
                const uint32_t packed = loadLE32(f + FrameHeader::PACKED_SIZE);
                if (packed > n - HEADER) continue;
                payload = expander.decompress(f + HEADER, 0, static_cast<int>(packed),
                                              static_cast<int>(loadLE32(f + FrameHeader::RAW_SIZE)));
                if (!payload) continue;
            }
            onMessage(c, payload[0]);
        }
        c.in.erase(c.in.begin(), c.in.begin() + static_cast<long>(at));
    }

    void turn(int timeoutMs) {
        std::vector<net::Poller::Event> events;
        std::string err;
        poller.wait(events, 256, timeoutMs, err);
        if (pingGapUs) {
            const uint64_t now = nowUs();
            for (auto& c : clients)
                if (c->ready && c->nextPingAt && c->nextPingAt <= now) {
                    c->nextPingAt = 0;
                    ping(*c);
                }
        }
        for (const net::Poller::Event& e : events) {
            Client& c = *clients[e.key / 3];
            switch (e.key % 3) {
                case 0: {
                    net::Ipv4 peer;
                    net::TcpSocket s;
                    if (c.listener.accept(s, peer, err) == net::IoStatus::Done) {
                        if (c.back.valid()) poller.remove(c.back.fd());
                        c.back = std::move(s);
                        poller.add(c.back.fd(), net::Poller::READABLE, e.key + 2, err);
                    }
                    break;
                }
                case 1:
                    if (!c.lineUp && c.line.connectResult(err) == net::IoStatus::Done) {
                        c.lineUp = true;
                        poller.modify(c.line.fd(), 0, e.key, err);
                        sendAll(c, packet({}, true));
                    }
                    break;
                case 2:
                    readBack(c);
                    break;
            }
        }
    }

    int readyCount() const {
        int n = 0;
        for (const auto& c : clients) n += c->ready ? 1 : 0;
        return n;
    }
};

// Worker process: opens its clients, reports how many got ready, waits for the go, measures,
// then writes its figures to the pipe: ready count, client count, per-client round trips, samples.
void runWorker(const Options& o, int from, int to, int toParent, int fromParent) {
    Worker w;
    w.o = o;
    for (int k = from; k < to; ++k) {
        if (!w.open(k - from, o.first + k)) break;
        // Paced a little, so that the listener's backlog is not the thing measured.
        if ((k - from) % 16 == 15) w.turn(1);
    }
    const uint64_t openUntil = nowUs() + static_cast<uint64_t>(o.openSeconds * 1e6);
    while (w.readyCount() < static_cast<int>(w.clients.size()) && nowUs() < openUntil) w.turn(20);
    int ready = w.readyCount();
    ssize_t wr = write(toParent, &ready, sizeof ready);
    char go = 0;
    // Keep answering heartbeats while the others get ready.
    for (;;) {
        pollfd p{fromParent, POLLIN, 0};
        std::vector<pollfd> v{p};
        std::string err;
        if (net::pollWait(v, 0, err) > 0) break;
        w.turn(20);
    }
    if (read(fromParent, &go, 1) != 1) _exit(1);
    w.measuring = true;
    const uint64_t start = nowUs();
    for (auto& c : w.clients)
        if (c->ready) w.ping(*c);
    const uint64_t until = start + static_cast<uint64_t>(o.seconds * 1e6);
    while (nowUs() < until) w.turn(5);
    w.measuring = false;
    int n = static_cast<int>(w.clients.size());
    wr = write(toParent, &n, sizeof n);
    for (auto& c : w.clients) wr = write(toParent, &c->roundTrips, sizeof c->roundTrips);
    size_t s = w.samplesUs.size();
    wr = write(toParent, &s, sizeof s);
    size_t at = 0;
    while (at < s) {
        ssize_t k =
            write(toParent, w.samplesUs.data() + at, std::min<size_t>(s - at, 16384) * sizeof(uint32_t));
        if (k <= 0) break;
        at += static_cast<size_t>(k) / sizeof(uint32_t);
    }
    (void)wr;
    _exit(0);
}

bool readAll(int fd, void* dst, size_t n) {
    auto* p = static_cast<unsigned char*>(dst);
    while (n > 0) {
        ssize_t k = read(fd, p, n);
        if (k <= 0) return false;
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

// ---- The hostile soak ----

std::string addressIn(int block, int k) {
    char b[32];
    std::snprintf(b, sizeof b, "127.%d.%d.%d", block, k / 250, k % 250 + 1);
    return b;
}

// A non-blocking line from the given address to the server; invalid when it did not connect.
net::TcpSocket lineFrom(const std::string& self, const Options& o, int timeoutMs = 300) {
    net::TcpSocket s;
    net::Ipv4 me, server;
    std::string err;
    if (!net::Ipv4::parse(self, me) || !net::Ipv4::parse(o.server, server) || !s.create(err) ||
        !s.bind(me, 0, err) || !s.setNonBlocking(true, err))
        return net::TcpSocket();
    net::IoStatus st = s.startConnect(server, o.port, err);
    const uint64_t until = nowUs() + static_cast<uint64_t>(timeoutMs) * 1000;
    while (st == net::IoStatus::WouldBlock && nowUs() < until) {
        usleep(500);
        st = s.connectResult(err);
    }
    return st == net::IoStatus::Done ? std::move(s) : net::TcpSocket();
}

// Sends what the socket takes now; false once the line is gone.
bool push(net::TcpSocket& s, const std::vector<unsigned char>& bytes) {
    size_t done = 0;
    std::string err;
    net::IoStatus st = s.sendSome(bytes.data(), bytes.size(), done, err);
    return st == net::IoStatus::Done || st == net::IoStatus::WouldBlock;
}

// Reads and drops what the server sent on the line; false once the server closed it.
bool alive(net::TcpSocket& s) {
    unsigned char buf[512];
    size_t done = 0;
    std::string err;
    net::IoStatus st = s.receiveSome(buf, sizeof buf, done, err);
    return st == net::IoStatus::Done || st == net::IoStatus::WouldBlock;
}

uint64_t rng = 0x9E3779B97F4A7C15ull;
uint32_t rnd() {
    rng ^= rng << 13;
    rng ^= rng >> 7;
    rng ^= rng << 17;
    return static_cast<uint32_t>(rng >> 16);
}

std::vector<unsigned char> randomBytes(size_t n) {
    std::vector<unsigned char> v(n);
    for (auto& b : v) b = static_cast<unsigned char>(rnd());
    return v;
}

// An imploded frame of the payload (a bomb when the payload repeats).
std::vector<unsigned char> imploded(const std::vector<unsigned char>& payload) {
    PacketCompressor packer;
    uint32_t crc = 0;
    int packed = 0, length = static_cast<int>(payload.size());
    const unsigned char* body = packer.compress(payload.data(), crc, packed, length);
    std::vector<unsigned char> p = packet({}, false);
    storeBE32(static_cast<uint32_t>(HEADER + packed), p.data());
    p[4 + FrameHeader::COMPRESSED] = 1;
    storeLE32(static_cast<uint32_t>(packed), p.data() + 4 + FrameHeader::PACKED_SIZE);
    storeLE32(static_cast<uint32_t>(length), p.data() + 4 + FrameHeader::RAW_SIZE);
    storeLE32(crc, p.data() + 4 + FrameHeader::CRC);
    p.insert(p.end(), body, body + packed);
    return p;
}

// One hostile kind, in its own process, until the deadline.
void hostile(int kind, const Options& o, uint64_t until) {
    rng ^= static_cast<uint64_t>(kind + 1) * 0x2545F4914F6CDD1Dull;
    std::vector<net::TcpSocket> lines;
    std::vector<std::unique_ptr<net::Listener>> listeners;
    std::vector<net::TcpSocket> backs;  // accepted connect-backs, never read
    std::vector<unsigned char> bombPings = imploded(std::vector<unsigned char>(2047, ClientMsgType::PING));
    std::vector<unsigned char> asks;
    while (asks.size() + 5 <= 2045) {
        asks.push_back(ClientMsgType::REQUEST_GAME_DATA);
        for (int i = 0; i < 4; ++i) asks.push_back(0);
    }
    std::vector<unsigned char> bombAsks = imploded(asks);
    while (nowUs() < until) {
        switch (kind) {
            case 0: {  // random bytes, from 8 addresses
                net::TcpSocket s = lineFrom(addressIn(4, rnd() % 8), o);
                if (s.valid()) push(s, randomBytes(1 + rnd() % 4096));
                usleep(20000);
                break;
            }
            case 1: {  // lying sizes, 2 GB lengths and stalls, held a while
                if (lines.size() < 40) {
                    net::TcpSocket s = lineFrom(addressIn(4, 20 + rnd() % 5), o);
                    if (s.valid()) {
                        std::vector<unsigned char> b(4);
                        static const uint32_t LENGTHS[] = {0x7FFFFFFFu, 0x80000000u, 2049u,
                                                           2048u,       65535u,      1000u};
                        storeBE32(LENGTHS[rnd() % 6], b.data());
                        std::vector<unsigned char> more = randomBytes(rnd() % 600);
                        b.insert(b.end(), more.begin(), more.end());
                        push(s, b);
                        lines.push_back(std::move(s));
                    }
                }
                for (size_t i = 0; i < lines.size();)
                    if (!alive(lines[i]) || rnd() % 50 == 0)
                        lines.erase(lines.begin() + static_cast<long>(i));
                    else
                        ++i;
                usleep(10000);
                break;
            }
            case 2: {  // sessions that send every type with random fields, garbage and bombs, and
                       // whose connect-backs are never read
                if (lines.size() < 12) {
                    const std::string self = addressIn(4, 40 + static_cast<int>(rnd() % 12));
                    auto l = std::make_unique<net::Listener>();
                    net::Ipv4 me;
                    std::string err;
                    net::Ipv4::parse(self, me);
                    if (l->listen(me, o.backPort, 4, err)) {
                        net::TcpSocket s = lineFrom(self, o);
                        if (s.valid() && push(s, packet({}, true))) {
                            lines.push_back(std::move(s));
                            listeners.push_back(std::move(l));
                        }
                    }
                }
                for (auto& l : listeners) {
                    net::TcpSocket b;
                    net::Ipv4 peer;
                    std::string err;
                    if (l && l->accept(b, peer, err) == net::IoStatus::Done) {
                        b.setReceiveBuffer(2048, err);
                        backs.push_back(std::move(b));
                    }
                }
                for (size_t i = 0; i < lines.size();) {
                    std::vector<unsigned char> payload;
                    switch (rnd() % 6) {
                        case 0:
                            payload = randomBytes(1 + rnd() % 40);
                            payload[0] = static_cast<unsigned char>(rnd() % 256);
                            push(lines[i], packet(payload, false));
                            break;
                        case 1: {  // imploded garbage with lying sizes
                            std::vector<unsigned char> p = packet(randomBytes(1 + rnd() % 300), false);
                            p[4 + FrameHeader::COMPRESSED] = 1;
                            storeLE32(rnd() % 4000, p.data() + 4 + FrameHeader::PACKED_SIZE);
                            storeLE32(rnd() % 4000, p.data() + 4 + FrameHeader::RAW_SIZE);
                            push(lines[i], p);
                            break;
                        }
                        case 2:
                            push(lines[i], bombPings);
                            break;
                        case 3:
                            push(lines[i], bombAsks);
                            break;
                        default:
                            payload = randomBytes(1 + rnd() % 2000);
                            push(lines[i], packet(payload, false));
                            break;
                    }
                    if (!alive(lines[i])) {
                        lines.erase(lines.begin() + static_cast<long>(i));
                        listeners.erase(listeners.begin() + static_cast<long>(i));
                    } else {
                        ++i;
                    }
                }
                if (backs.size() > 200) backs.erase(backs.begin(), backs.begin() + 100);
                usleep(2000);
                break;
            }
            case 3: {  // unpaced connect frames from 6 addresses
                if (lines.size() < 6) {
                    net::TcpSocket s = lineFrom(addressIn(4, 60 + static_cast<int>(lines.size())), o);
                    if (s.valid()) lines.push_back(std::move(s));
                }
                std::vector<unsigned char> burst;
                for (int i = 0; i < 50; ++i) {
                    std::vector<unsigned char> f = packet({}, true);
                    burst.insert(burst.end(), f.begin(), f.end());
                }
                for (size_t i = 0; i < lines.size();)
                    if (!push(lines[i], burst) || !alive(lines[i]))
                        lines.erase(lines.begin() + static_cast<long>(i));
                    else
                        ++i;
                usleep(1000);
                break;
            }
            case 4: {  // thousands of idle lines from 17 addresses
                for (int k = 0; k < 50 && lines.size() < 3000; ++k) {
                    net::TcpSocket s = lineFrom(addressIn(4, 80 + static_cast<int>(rnd() % 17)), o, 50);
                    if (s.valid()) lines.push_back(std::move(s));
                }
                for (size_t i = 0; i < lines.size();)
                    if (!alive(lines[i]))
                        lines.erase(lines.begin() + static_cast<long>(i));
                    else
                        ++i;
                usleep(20000);
                break;
            }
        }
    }
    _exit(0);
}

long rssKb(int pid) {
    if (pid <= 0) return -1;
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kb;
}

int soak(const Options& o) {
    const uint64_t start = nowUs();
    const uint64_t until = start + static_cast<uint64_t>(o.soakSeconds * 1e6);
    // 16 normal clients, a PING every 10 ms each.
    Worker normal;
    normal.o = o;
    normal.pingGapUs = 10000;
    for (int k = 0; k < 16; ++k) normal.open(k, 0 + k + 250 * 8);  // 127.1.8.x
    const uint64_t openUntil = nowUs() + 10000000;
    while (normal.readyCount() < 16 && nowUs() < openUntil) normal.turn(20);
    const int normalReady = normal.readyCount();
    normal.measuring = true;
    for (auto& c : normal.clients)
        if (c->ready) normal.ping(*c);
    std::vector<pid_t> kids;
    for (int kind = 0; kind < 5; ++kind) {
        pid_t pid = fork();
        if (pid == 0) hostile(kind, o, until);
        kids.push_back(pid);
    }
    // A fresh client every two seconds must get in.
    int freshTried = 0, freshIn = 0;
    double freshMaxMs = 0;
    std::unique_ptr<Worker> fresh;
    uint64_t freshAt = nowUs() + 2000000, freshStarted = 0;
    long rssWarm = -1;
    const uint64_t warmAt = start + static_cast<uint64_t>(o.soakSeconds * 0.25e6);
    size_t warmSamples = 0;
    while (nowUs() < until) {
        normal.turn(2);
        const uint64_t now = nowUs();
        if (rssWarm < 0 && now >= warmAt) {
            rssWarm = rssKb(o.targetPid);
            warmSamples = normal.samplesUs.size();
        }
        if (!fresh && now >= freshAt && now + 5500000 < until) {
            fresh = std::make_unique<Worker>();
            fresh->o = o;
            fresh->open(0, 250 * 9 + freshTried % 250);  // 127.1.9.x
            freshStarted = now;
            ++freshTried;
        }
        if (fresh) {
            fresh->turn(0);
            const double ms = static_cast<double>(nowUs() - freshStarted) / 1000.0;
            if (fresh->readyCount() == 1 || ms > 5000) {
                if (fresh->readyCount() == 1) {
                    ++freshIn;
                    freshMaxMs = std::max(freshMaxMs, ms);
                }
                fresh.reset();
                freshAt = nowUs() + 2000000;
            }
        }
    }
    for (pid_t k : kids) waitpid(k, nullptr, 0);
    const long rssEnd = rssKb(o.targetPid);
    int lost = 16 - normalReady;
    const uint64_t now = nowUs();
    for (auto& c : normal.clients)
        if (c->lost || !c->ready || (c->sentAt && now - c->sentAt > 5000000)) ++lost;
    std::vector<uint32_t> after(normal.samplesUs.begin() + static_cast<long>(warmSamples),
                                normal.samplesUs.end());
    std::sort(normal.samplesUs.begin(), normal.samplesUs.end());
    std::sort(after.begin(), after.end());
    auto pct = [](const std::vector<uint32_t>& v, double p) {
        return v.empty() ? -1.0 : v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))] / 1000.0;
    };
    std::printf(
        "soak=1 seconds=%.0f normal_ready=%d normal_lost=%d normal_roundtrips=%zu p50_ms=%.2f p99_ms=%.2f "
        "p99_after_warmup_ms=%.2f max_ms=%.2f fresh_tried=%d fresh_in=%d fresh_max_ms=%.0f rss_warm_kb=%ld "
        "rss_end_kb=%ld\n",
        o.soakSeconds, normalReady, lost, normal.samplesUs.size(), pct(normal.samplesUs, 0.5),
        pct(normal.samplesUs, 0.99), pct(after, 0.99), pct(normal.samplesUs, 1.0), freshTried, freshIn,
        freshMaxMs, rssWarm, rssEnd);
    return lost == 0 && freshIn == freshTried ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string f = argv[i];
        const char* v = argv[i + 1];
        if (f == "--port")
            o.port = std::atoi(v);
        else if (f == "--connect-back-port")
            o.backPort = std::atoi(v);
        else if (f == "--server")
            o.server = v;
        else if (f == "--clients")
            o.clients = std::atoi(v);
        else if (f == "--workers")
            o.workers = std::atoi(v);
        else if (f == "--seconds")
            o.seconds = std::atof(v);
        else if (f == "--open-seconds")
            o.openSeconds = std::atof(v);
        else if (f == "--first")
            o.first = std::atoi(v);
        else if (f == "--soak")
            o.soakSeconds = std::atof(v);
        else if (f == "--target-pid")
            o.targetPid = std::atoi(v);
        else {
            std::fprintf(stderr, "netload: unknown flag %s\n", f.c_str());
            return 2;
        }
    }
    signal(SIGPIPE, SIG_IGN);
    if (o.soakSeconds > 0) return soak(o);
    o.workers = std::max(1, std::min(o.workers, o.clients));
    struct Child {
        pid_t pid;
        int in, out;
    };
    std::vector<Child> children;
    for (int w = 0; w < o.workers; ++w) {
        int up[2], down[2];
        if (pipe(up) != 0 || pipe(down) != 0) return 1;
        const int from = o.clients * w / o.workers, to = o.clients * (w + 1) / o.workers;
        pid_t pid = fork();
        if (pid == 0) {
            close(up[0]);
            close(down[1]);
            runWorker(o, from, to, up[1], down[0]);
        }
        close(up[1]);
        close(down[0]);
        children.push_back({pid, up[0], down[1]});
    }
    int ready = 0;
    for (Child& c : children) {
        int r = 0;
        if (readAll(c.in, &r, sizeof r)) ready += r;
    }
    for (Child& c : children) {
        char go = 1;
        ssize_t k = write(c.out, &go, 1);
        (void)k;
    }
    std::vector<long> perClient;
    std::vector<uint32_t> samples;
    for (Child& c : children) {
        int n = 0;
        if (!readAll(c.in, &n, sizeof n)) continue;
        for (int i = 0; i < n; ++i) {
            long rt = 0;
            readAll(c.in, &rt, sizeof rt);
            perClient.push_back(rt);
        }
        size_t s = 0;
        readAll(c.in, &s, sizeof s);
        size_t old = samples.size();
        samples.resize(old + s);
        readAll(c.in, samples.data() + old, s * sizeof(uint32_t));
    }
    for (Child& c : children) waitpid(c.pid, nullptr, 0);
    std::sort(samples.begin(), samples.end());
    auto pct = [&](double p) {
        if (samples.empty()) return -1.0;
        return samples[static_cast<size_t>(p * static_cast<double>(samples.size() - 1))] / 1000.0;
    };
    long total = 0;
    for (long r : perClient) total += r;
    const double mean = perClient.empty() ? 0 : static_cast<double>(total) / perClient.size() / o.seconds;
    const double slowest =
        perClient.empty()
            ? 0
            : static_cast<double>(*std::min_element(perClient.begin(), perClient.end())) / o.seconds;
    std::printf(
        "clients=%d ready=%d roundtrips=%ld rate=%.0f p50_ms=%.2f p99_ms=%.2f max_ms=%.2f "
        "mean_client_rate=%.1f "
        "slowest_client_rate=%.1f\n",
        o.clients, ready, total, static_cast<double>(total) / o.seconds, pct(0.5), pct(0.99), pct(1.0), mean,
        slowest);
    return ready == o.clients ? 0 : 1;
}
