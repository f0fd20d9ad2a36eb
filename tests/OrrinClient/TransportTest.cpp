// The client's transports against loopback peers: the TCP connection's framing and connect
// steps, the retry question, the inbound lines and their framing, and the single-player queue.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <memory>
#include <thread>

#include "OrrinClient/InboundFramer.h"
#include "OrrinClient/PipeComm.h"
#include "OrrinClient/ReadThread.h"
#include "OrrinClient/TcpComm.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/RecordingOperatorUi.h"

namespace {

using Bytes = std::vector<unsigned char>;

net::Ipv4 loopback(int last = 1) {
    net::Ipv4 a;
    a.bytes[0] = 127, a.bytes[3] = static_cast<uint8_t>(last);
    return a;
}

Bytes pattern(int n, int seed = 0) {
    Bytes b(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) b[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 7 + seed);
    return b;
}

// The body behind its length, or behind the length given.
constexpr int OWN_LENGTH = INT32_MIN;
Bytes littleEndianPacket(const Bytes& body, int length = OWN_LENGTH) {
    uint32_t n = static_cast<uint32_t>(length == OWN_LENGTH ? static_cast<int>(body.size()) : length);
    Bytes out = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                 static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A blocking-ish loopback peer for the tests.
struct Peer {
    net::TcpSocket socket;

    // Connects from the given local address to 127.0.0.1:port.
    bool connect(int port, int fromLast = 1) {
        std::string error;
        if (!socket.create(error)) return false;
        if (fromLast != 1 && !socket.bind(loopback(fromLast), 0, error)) return false;
        socket.setNonBlocking(true, error);
        net::IoStatus st = socket.startConnect(loopback(), port, error);
        for (int i = 0; i < 200 && st == net::IoStatus::WouldBlock; ++i) {
            pollfd p{socket.fd(), POLLOUT, 0};
            ::poll(&p, 1, 10);
            st = socket.connectResult(error);
        }
        return st == net::IoStatus::Done;
    }
    void write(const Bytes& b) {
        size_t at = 0;
        std::string error;
        for (int i = 0; i < 500 && at < b.size(); ++i) {
            size_t done = 0;
            if (socket.sendSome(b.data() + at, b.size() - at, done, error) == net::IoStatus::Done)
                at += done;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Reads until n bytes came, the peer closed, or 3 s passed.
    Bytes read(size_t n, bool* closed = nullptr) {
        Bytes out;
        unsigned char buf[4096];
        for (int i = 0; i < 300 && out.size() < n; ++i) {
            size_t done = 0;
            std::string error;
            net::IoStatus st = socket.receiveSome(buf, std::min(sizeof buf, n - out.size()), done, error);
            if (st == net::IoStatus::Done) {
                out.insert(out.end(), buf, buf + done);
                continue;
            }
            if (st != net::IoStatus::WouldBlock) {
                if (closed) *closed = true;
                break;
            }
            pollfd p{socket.fd(), POLLIN, 0};
            ::poll(&p, 1, 10);
        }
        return out;
    }
};

// Accepts one connection within 3 s.
bool acceptOne(net::Listener& l, net::TcpSocket& line) {
    for (int i = 0; i < 300; ++i) {
        net::Ipv4 peer;
        std::string error;
        if (l.accept(line, peer, error) == net::IoStatus::Done) return true;
        pollfd p{l.fd(), POLLIN, 0};
        ::poll(&p, 1, 10);
    }
    return false;
}

struct Collected : PacketSink {
    std::mutex m;
    std::vector<Bytes> packets;
    void pushReceived(const unsigned char* d, int n) override {
        std::lock_guard<std::mutex> g(m);
        packets.emplace_back(d, d + n);
    }
    size_t count() {
        std::lock_guard<std::mutex> g(m);
        return packets.size();
    }
};

// Passes of the line socket until the condition holds (at most 3 s).
template <class Cond>
bool pollUntil(QEL_Socket2& s, PacketSink& sink, Cond cond) {
    for (int i = 0; i < 300 && !cond(); ++i) {
        std::string error;
        s.poll(-1, 10, sink, error);
    }
    return cond();
}

}  // namespace

// --- Outgoing ---

TEST(TcpCommTest, FramesGoOutBigEndianAndBadSizesAreRefused) {
    net::Listener server;
    std::string error;
    ASSERT_TRUE(server.listen(loopback(), 0, 4, error)) << error;
    QEL_SOCK_ClientComm comm;
    ASSERT_EQ(connectWithRetry(comm, "127.0.0.1", server.boundPort(), 3000), 0);
    net::TcpSocket line;
    ASSERT_TRUE(acceptOne(server, line));
    // Connected: a further step does nothing.
    EXPECT_EQ(comm.connectStep("127.0.0.1", server.boundPort()), -1);
    EXPECT_TRUE(comm.isConnected());

    DiagCapture d;
    Bytes big = pattern(2048), small = pattern(300, 3);
    EXPECT_EQ(comm.send(big.data(), 2048, 0), 0);
    EXPECT_EQ(comm.send(big.data(), 2049, 0), 0);
    EXPECT_EQ(comm.send(big.data(), 0, 0), 0);
    EXPECT_EQ(comm.send(small.data(), 300, 1), 0);  // a target: nothing goes
    EXPECT_EQ(comm.send(small.data(), 300, 0), 0);
    EXPECT_EQ(d.count("Bad Send on Client Send\n"), 1);
    EXPECT_EQ(d.count("Client SockComm Got Bad Messages Size 0\n"), 1);

    Peer reader;
    reader.socket = std::move(line);
    Bytes got = reader.read(4 + 2048 + 4 + 300);
    ASSERT_EQ(got.size(), 4u + 2048 + 4 + 300);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 4), (Bytes{0, 0, 8, 0}));
    EXPECT_EQ(Bytes(got.begin() + 4, got.begin() + 2052), big);
    EXPECT_EQ(Bytes(got.begin() + 2052, got.begin() + 2056), (Bytes{0, 0, 1, 0x2C}));
    EXPECT_EQ(Bytes(got.begin() + 2056, got.end()), small);
}

TEST(TcpCommTest, ReceivedPacketsComeOutOldestFirst) {
    QEL_SOCK_ClientComm comm;
    unsigned char buf[2048];
    EXPECT_EQ(comm.receive(buf, 2048), 0);
    for (int k = 1; k <= 3; ++k) {
        Bytes p(static_cast<size_t>(k * 10), static_cast<unsigned char>(k));
        comm.pushReceived(p.data(), static_cast<int>(p.size()));
    }
    Bytes tooLong(2049, 9);
    comm.pushReceived(tooLong.data(), 2049);
    EXPECT_EQ(comm.queuedPackets(), 3);
    EXPECT_EQ(comm.receive(buf, 2048), 10);
    EXPECT_EQ(buf[0], 1);
    // A buffer smaller than the packet takes its start; the rest of it is gone.
    EXPECT_EQ(comm.receive(buf, 5), 5);
    EXPECT_EQ(buf[4], 2);
    EXPECT_EQ(comm.receive(buf, 2048), 30);
    EXPECT_EQ(buf[29], 3);
    EXPECT_EQ(comm.receive(buf, 2048), 0);
}

// The question comes after the time-out; "Yes" starts a fresh attempt, which reaches a server
// that was started meanwhile; "No" gives up.
TEST(TcpCommTest, TheRetryQuestionStartsAfresh) {
    struct StartingUi : RecordingOperatorUi {
        int port = 0;
        net::Listener server;
        BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxButtons b,
                             BoxIcon i) override {
            std::string error;
            if (!server.valid()) server.listen(loopback(), port, 4, error);
            return RecordingOperatorUi::messageBox(text, caption, b, i);
        }
    };
    // A port nobody listens on (yet).
    int port;
    {
        net::Listener probe;
        std::string error;
        ASSERT_TRUE(probe.listen(loopback(), 0, 1, error));
        port = probe.boundPort();
    }
    {
        StartingUi ui;
        ui.port = port;
        ui.answer(BoxAnswer::Yes);
        DiagCapture d;
        QEL_SOCK_ClientComm comm;
        EXPECT_EQ(connectWithRetry(comm, "127.0.0.1", port, 300), 0);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text,
                  "The Inital Connect to Server 127.0.0.1 has Time'ed out.\nWould you like to retry?");
        EXPECT_EQ(ui.boxes[0].caption, "Server Connection Error");
        EXPECT_TRUE(comm.isConnected());
        EXPECT_TRUE(d.contains("Connect to Server Error["));
    }
    {
        RecordingOperatorUi ui;
        ui.answer(BoxAnswer::No);
        QEL_SOCK_ClientComm comm;
        DiagCapture quiet;
        EXPECT_EQ(connectWithRetry(comm, "127.0.0.1", port, 200), -1);
        EXPECT_EQ(ui.boxes.size(), 1u);
        EXPECT_FALSE(comm.isConnected());
    }
}

// The connect-back port is bound on the address our connection to the server comes from, which
// is where the server connects back to: another program may listen on the same port of another
// loopback address, and the server's connect-back still arrives. Allowing any peer binds it on
// every address, as does a transport that never connected.
TEST(TcpCommTest, TheConnectBackPortIsBoundOnTheAddressTheServerSees) {
    for (bool anyPeer : {false, true}) {
        SCOPED_TRACE(anyPeer ? "any peer" : "the server only");
        net::Listener server;
        std::string error;
        ASSERT_TRUE(server.listen(loopback(), 0, 4, error)) << error;
        // Other programs (tests running beside this one) may hold the port the system picked on
        // 127.0.0.2: a few tries with a fresh port each.
        std::unique_ptr<QEL_SOCK_ClientComm> owned;
        net::Listener other;
        bool coexists = false;
        for (int attempt = 0; attempt < (anyPeer ? 1 : 20) && !coexists; ++attempt) {
            if (owned) owned->shutdown();
            owned = std::make_unique<QEL_SOCK_ClientComm>();
            ASSERT_EQ(connectWithRetry(*owned, "127.0.0.1", server.boundPort(), 3000), 0);
            ASSERT_TRUE(owned->start(0, anyPeer));
            ASSERT_GT(owned->listenPort(), 0);
            coexists = other.listen(loopback(2), owned->listenPort(), 4, error);
        }
        EXPECT_EQ(coexists, !anyPeer) << error;
        QEL_SOCK_ClientComm& comm = *owned;
        const int port = comm.listenPort();

        Peer back;
        ASSERT_TRUE(back.connect(port));
        back.write(littleEndianPacket(pattern(12)));
        unsigned char buf[2048];
        int n = 0;
        for (int i = 0; i < 300 && n == 0; ++i) {
            n = comm.receive(buf, sizeof buf);
            if (n == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(Bytes(buf, buf + n), pattern(12));
        comm.shutdown();
    }
    // Not connected: nothing to go by.
    QEL_SOCK_ClientComm idle;
    ASSERT_TRUE(idle.start(0, false));
    net::Listener other;
    std::string error;
    EXPECT_FALSE(other.listen(loopback(2), idle.listenPort(), 4, error));
    idle.shutdown();
}

// --- Inbound lines ---

TEST(InboundFramerTest, PacketsAreReassembledFromAnySplit) {
    Collected sink;
    struct Adapter : InboundFramer::Sink {
        Collected& c;
        explicit Adapter(Collected& to) : c(to) {}
        void packet(const unsigned char* b, int n) override { c.pushReceived(b, n); }
    } adapter(sink);
    Bytes stream = littleEndianPacket(pattern(2048));
    Bytes zero = littleEndianPacket({});
    Bytes three = littleEndianPacket(pattern(3, 1));
    stream.insert(stream.end(), zero.begin(), zero.end());
    stream.insert(stream.end(), three.begin(), three.end());
    InboundFramer f;
    for (unsigned char byte : stream) ASSERT_TRUE(f.feed(&byte, 1, adapter));
    ASSERT_EQ(sink.packets.size(), 2u);
    EXPECT_EQ(sink.packets[0], pattern(2048));
    EXPECT_EQ(sink.packets[1], pattern(3, 1));
    Bytes full = littleEndianPacket(pattern(2048));
    EXPECT_EQ(Bytes(full.begin(), full.begin() + 4), (Bytes{0, 8, 0, 0}));

    for (int bad : {2049, -1}) {
        InboundFramer g;
        Bytes b = littleEndianPacket(pattern(8), bad);
        EXPECT_FALSE(g.feed(b.data(), b.size(), adapter));
        EXPECT_EQ(g.badLength(), bad);
        EXPECT_FALSE(g.feed(three.data(), three.size(), adapter)) << "nothing is read after a bad length";
    }
    EXPECT_EQ(sink.packets.size(), 2u);
}

// Lines are numbered from 1; each reassembles on its own, so one line's half packet never holds
// up another; a bad length closes its line.
TEST(InboundLinesTest, LinesAreReadOnTheirOwnAndABadLengthClosesOne) {
    QEL_Socket2 s;
    std::string error;
    ASSERT_TRUE(s.listen(0, error)) << error;
    s.setAllowedPeer(loopback(), false);
    Collected sink;
    Peer one, two;
    ASSERT_TRUE(one.connect(s.boundPort()));
    ASSERT_TRUE(pollUntil(s, sink, [&] { return s.hasLine(1); }));
    ASSERT_TRUE(two.connect(s.boundPort()));
    ASSERT_TRUE(pollUntil(s, sink, [&] { return s.hasLine(2); }));

    Bytes half = littleEndianPacket(pattern(2048));
    one.write(Bytes(half.begin(), half.begin() + 1000));
    two.write(littleEndianPacket({}));
    two.write(littleEndianPacket(pattern(50, 2)));
    ASSERT_TRUE(pollUntil(s, sink, [&] { return sink.count() == 1; }));
    EXPECT_EQ(sink.packets[0], pattern(50, 2));
    one.write(Bytes(half.begin() + 1000, half.end()));
    ASSERT_TRUE(pollUntil(s, sink, [&] { return sink.count() == 2; }));
    EXPECT_EQ(sink.packets[1], pattern(2048));

    DiagCapture d;
    two.write(littleEndianPacket(pattern(10), 2049));
    ASSERT_TRUE(pollUntil(s, sink, [&] { return !s.hasLine(2); }));
    EXPECT_TRUE(d.contains("Got Bad Messages from Size 2049\n"));
    EXPECT_TRUE(d.contains("Going to close id 2\n"));
    bool closed = false;
    two.read(1, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(sink.count(), 2u);
    // The other line reads on.
    one.write(littleEndianPacket(pattern(4)));
    ASSERT_TRUE(pollUntil(s, sink, [&] { return sink.count() == 3; }));

    // A peer that hangs up loses its line.
    one.socket.close();
    ASSERT_TRUE(pollUntil(s, sink, [&] { return !s.hasLine(1); }));
    EXPECT_EQ(s.lineCount(), 0);
}

// Only the server's address is read, unless any peer is allowed.
TEST(InboundLinesTest, OnlyTheServersAddressIsRead) {
    for (bool anyPeer : {false, true}) {
        QEL_Socket2 s;
        std::string error;
        ASSERT_TRUE(s.listen(0, error)) << error;
        s.setAllowedPeer(loopback(1), anyPeer);
        Collected sink;
        DiagCapture d;
        Peer stranger;
        ASSERT_TRUE(stranger.connect(s.boundPort(), 2));
        stranger.write(littleEndianPacket(pattern(20)));
        if (anyPeer) {
            EXPECT_TRUE(pollUntil(s, sink, [&] { return sink.count() == 1; }));
        } else {
            EXPECT_TRUE(pollUntil(s, sink, [&] { return s.refusedPeers() == 1; }));
            bool closed = false;
            stranger.read(1, &closed);
            EXPECT_TRUE(closed);
            EXPECT_EQ(sink.count(), 0u);
            EXPECT_EQ(s.lineCount(), 0);
            EXPECT_TRUE(d.contains("Refused a connection from 127.0.0.2"));
        }
    }
}

// Out of descriptors, the pending connection cannot be taken: the listener rests between tries
// instead of waking every pass, and says so once. Run in a child, whose descriptor limit can fall.
TEST(InboundLinesTest, AFailedAcceptRestsTheListener) {
    pid_t pid = fork();
    if (pid == 0) {
        QEL_Socket2 s;
        std::string error;
        if (!s.listen(0, error)) _exit(10);
        s.setAllowedPeer(loopback(), false);
        Peer peer;
        if (!peer.connect(s.boundPort())) _exit(11);
        DiagCapture d;
        // One line first: the sanitizers' type check of the sink needs descriptors the first time.
        diagOut("before\n");
        d.clear();
        rlimit low{0, 0};
        getrlimit(RLIMIT_NOFILE, &low);
        low.rlim_cur = static_cast<rlim_t>(peer.socket.fd() + 1);
        if (setrlimit(RLIMIT_NOFILE, &low) != 0) _exit(12);
        Collected sink;
        int passes = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < until) {
            s.poll(-1, -1, sink, error);
            ++passes;
        }
        if (s.lineCount() != 0) _exit(13);
        if (passes > 20) _exit(14);
        if (d.count("Client Recp Error = ") != 1) _exit(15);
        _exit(0);
    }
    ASSERT_GT(pid, 0);
    int status = -1;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ReadThreadTest, DeliversToTheTransportAndStopsAtOnce) {
    ReadThreadContext context;
    Collected sink;
    DiagCapture d;
    ASSERT_TRUE(context.start(0, loopback(), false));
    EXPECT_TRUE(d.contains("Binding server to address inet::0\n"));
    Peer server;
    ASSERT_TRUE(server.connect(context.boundPort()));
    // Before the transport is set, packets are dropped.
    server.write(littleEndianPacket(pattern(8)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    context.setTransport(&sink);
    server.write(littleEndianPacket(pattern(9)));
    for (int i = 0; i < 300 && sink.count() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(sink.count(), 1u);
    EXPECT_EQ(sink.packets[0], pattern(9));

    // The port is taken now: a second reader cannot bind it and starts no thread.
    ReadThreadContext second;
    EXPECT_FALSE(second.start(context.boundPort(), loopback(), false));
    EXPECT_FALSE(second.running());
    EXPECT_TRUE(d.contains("Cleint Read Error = "));

    auto begin = std::chrono::steady_clock::now();
    context.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));
    EXPECT_FALSE(context.running());
    EXPECT_TRUE(d.contains("Got Client shutdown \n"));
    EXPECT_TRUE(d.contains("Leaving Client Read Thread\n"));
}

// --- The single-player queue ---

TEST(PipeQueueTest, EntriesComeOutInOrderOnceEach) {
    PipeQueue q;
    unsigned char buf[2048];
    EXPECT_EQ(q.pop(buf, 2048), 0);
    for (int k = 0; k < 3; ++k) {
        Bytes p(static_cast<size_t>(k + 1), static_cast<unsigned char>(k));
        q.append(p.data(), static_cast<int>(p.size()));
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(q.pop(buf, 2048), k + 1);
        EXPECT_EQ(buf[0], k);
    }
    EXPECT_EQ(q.pop(buf, 2048), 0);
    // Consumed entries stay until the writer's next append removes them from the oldest end.
    EXPECT_EQ(q.size(), 3);
    Bytes whole = pattern(2048);
    q.append(whole.data(), 2048);
    EXPECT_EQ(q.size(), 1);
    EXPECT_EQ(q.pop(buf, 2048), 2048);
    EXPECT_EQ(Bytes(buf, buf + 2048), whole);
}

TEST(PipeQueueTest, ADamagedEntryIsNotDelivered) {
    struct Case {
        const char* what;
        std::function<void(PipeQueue&)> damage;
        int max;
    };
    const Case cases[] = {
        {"sequence", [](PipeQueue& q) { q.entries().front()->sequence = 5; }, 2048},
        {"checksum", [](PipeQueue& q) { q.entries().front()->data[0] ^= 1; }, 2048},
        {"length", [](PipeQueue& q) { q.entries().front()->length = 0; }, 2048},
        {"size", [](PipeQueue&) {}, 4},
    };
    for (const Case& c : cases) {
        PipeQueue q;
        DiagCapture d;
        unsigned char buf[2048];
        Bytes p = pattern(10);
        for (int k = 0; k < 4; ++k) q.append(p.data(), 10);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(q.pop(buf, 2048), 10);
        // The newest entry is the one expected next (as 3).
        c.damage(q);
        EXPECT_EQ(q.pop(buf, c.max), -1) << c.what;
        EXPECT_TRUE(d.contains(std::string("fails its ") + c.what + " check")) << c.what << ": " << d.out();
    }
}
