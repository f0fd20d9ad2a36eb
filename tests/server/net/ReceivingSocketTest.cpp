// The read side over real loopback TCP: framing, control texts, refused lengths, error counts,
// line ids and the line cap. A read thread turns the socket while the test plays the clients.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "server/net/QEL_Socket.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ScriptedClient.h"

namespace {

struct Packet {
    int lineId;
    unsigned clientId;
    std::string peer;
    std::vector<unsigned char> bytes;
};

class ReceivingSocketThreaded : public ::testing::Test {
protected:
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(socket_.open("127.0.0.1", 0, err)) << err;
        port_ = socket_.boundPort();
        sink_.setCallback([this](int line, unsigned id, const char* peer, const unsigned char* b, int n) {
            std::lock_guard<std::mutex> lock(m_);
            packets_.push_back({line, id, peer, std::vector<unsigned char>(b, b + n)});
        });
        socket_.setSink(&sink_);
        reader_ = std::thread([this] {
            while (!stop_) socket_.runOnce(-1);
        });
    }
    void TearDown() override {
        stop_ = true;
        socket_.wake();
        reader_.join();
    }

    std::unique_ptr<ScriptedClient> client(const std::string& address) {
        ScriptedClient::Options o;
        o.address = address;
        o.serverPort = port_;
        auto c = std::make_unique<ScriptedClient>(o);
        EXPECT_TRUE(c->connect()) << c->lastError();
        return c;
    }

    // Waits (real time, generously) until n packets arrived.
    bool waitPackets(size_t n, int ms = 2000) {
        for (int i = 0; i < ms / 5; ++i) {
            {
                std::lock_guard<std::mutex> lock(m_);
                if (packets_.size() >= n) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    std::vector<Packet> packets() {
        std::lock_guard<std::mutex> lock(m_);
        return packets_;
    }
    bool waitLineCount(int n, int ms = 2000) {
        for (int i = 0; i < ms / 5; ++i) {
            if (socket_.lineCount() == n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    DiagCapture diag_;
    QEL_Socket socket_;
    MessageSink sink_;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread reader_;
    std::mutex m_;
    std::vector<Packet> packets_;
};

std::vector<unsigned char> beLength(int32_t n) {
    uint32_t u = static_cast<uint32_t>(n);
    return {static_cast<unsigned char>(u >> 24), static_cast<unsigned char>(u >> 16),
            static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u)};
}

TEST_F(ReceivingSocketThreaded, FramingTable) {
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;  // what goes on the wire after the length
        int32_t length;
        bool delivered;
        bool closesLine;
        const char* diagnostic;
    };
    std::vector<unsigned char> full(2048, 0x41);
    const std::string alive = "Are You Alive";
    const std::string dead = "AliveDead";
    std::vector<Case> cases = {
        {"2048 accepted", full, 2048, true, false, nullptr},
        {"2049 refused", std::vector<unsigned char>(2049, 1), 2049, false, true,
         "Got Bad Messages from Size \n"},
        {"negative refused", {}, -5, false, true, "Got Bad Messages from Size \n"},
        {"zero not delivered", {}, 0, false, false, nullptr},
        {"alive ignored", std::vector<unsigned char>(alive.begin(), alive.end() + 0), 14, false, false,
         nullptr},
        {"alivedead closes", std::vector<unsigned char>(dead.begin(), dead.end()), 10, false, true,
         "Got AliveDead message \n"},
        {"short frame delivered", {1, 2, 3}, 3, true, false, nullptr},
    };
    cases[4].bytes.push_back(0);
    cases[5].bytes.push_back(0);
    // Clients stay open to the end, so that no closing line adds diagnostics to a later case.
    std::vector<std::unique_ptr<ScriptedClient>> clients;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        diag_.clear();
        clients.push_back(client(testClientAddress(static_cast<int>(clients.size()))));
        ScriptedClient* cl = clients.back().get();
        std::vector<unsigned char> wire = beLength(c.length);
        wire.insert(wire.end(), c.bytes.begin(), c.bytes.end());
        size_t before = packets().size();
        ASSERT_TRUE(cl->sendRaw(wire.data(), wire.size()));
        // A marker packet after it shows whether the line still frames correctly.
        std::vector<unsigned char> marker = {0x4D};
        cl->sendPacket(marker.data(), 1);
        if (c.closesLine) {
            EXPECT_TRUE(cl->lineClosedByServer(2000));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            auto got = packets();
            EXPECT_EQ(got.size(), before);  // neither the packet nor the marker
        } else {
            ASSERT_TRUE(waitPackets(before + (c.delivered ? 2 : 1)));
            auto got = packets();
            ASSERT_EQ(got.size(), before + (c.delivered ? 2 : 1));
            if (c.delivered) {
                EXPECT_EQ(got[before].bytes.size(), static_cast<size_t>(c.length));
            }
            EXPECT_EQ(got.back().bytes, marker);
        }
        if (c.diagnostic) {
            EXPECT_EQ(diag_.count(c.diagnostic), 1);
        } else {
            EXPECT_EQ(diag_.out(), "");
        }
    }
}

TEST_F(ReceivingSocketThreaded, PacketSplitAcrossWritesIsReassembled) {
    auto cl = client("127.0.0.2");
    std::vector<unsigned char> wire = beLength(100);
    for (int i = 0; i < 100; ++i) wire.push_back(static_cast<unsigned char>(i));
    // Byte by byte, with pauses, so that every read sees a fragment.
    for (size_t i = 0; i < wire.size(); i += 7) {
        cl->sendRaw(wire.data() + i, std::min<size_t>(7, wire.size() - i));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(waitPackets(1));
    EXPECT_EQ(packets()[0].bytes, std::vector<unsigned char>(wire.begin() + 4, wire.end()));
}

TEST_F(ReceivingSocketThreaded, StalledLineDelaysNobody) {
    auto staller = client("127.0.0.2");
    auto other = client("127.0.0.3");
    std::vector<unsigned char> partial = beLength(500);
    partial.resize(4 + 10, 7);  // a length and a tenth of the packet, then nothing
    ASSERT_TRUE(staller->sendRaw(partial.data(), partial.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A line that blocked on the staller would never deliver; the median bound is the real one,
    // the per-packet bound only leaves room for a busy machine.
    std::vector<std::chrono::steady_clock::duration> took;
    for (int i = 0; i < 5; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        unsigned char b = static_cast<unsigned char>(i);
        other->sendPacket(&b, 1);
        ASSERT_TRUE(waitPackets(static_cast<size_t>(i + 1)));
        took.push_back(std::chrono::steady_clock::now() - t0);
        EXPECT_LT(took.back(), std::chrono::milliseconds(1000));
    }
    std::sort(took.begin(), took.end());
    EXPECT_LT(took[took.size() / 2], std::chrono::milliseconds(50));
    for (const Packet& p : packets()) EXPECT_EQ(p.peer, "127.0.0.3");
}

TEST_F(ReceivingSocketThreaded, LineIdsGrowAndClientIdIsTheAddress) {
    auto a = client("127.0.0.2");
    auto b = client("127.0.0.2");
    auto c = client("127.0.0.9");
    unsigned char x = 1;
    a->sendPacket(&x, 1);
    ASSERT_TRUE(waitPackets(1));
    b->sendPacket(&x, 1);
    ASSERT_TRUE(waitPackets(2));
    c->sendPacket(&x, 1);
    ASSERT_TRUE(waitPackets(3));
    auto got = packets();
    EXPECT_EQ(got[0].lineId, 1);
    EXPECT_EQ(got[1].lineId, 2);
    EXPECT_EQ(got[2].lineId, 3);
    EXPECT_EQ(got[0].clientId, 127u + (2u << 24));
    EXPECT_EQ(got[0].clientId, got[1].clientId);
    EXPECT_EQ(got[2].clientId, 127u + (9u << 24));
    EXPECT_EQ(got[2].peer, "127.0.0.9");
}

TEST_F(ReceivingSocketThreaded, GoneClientClosedAfterThirtyOneErrors) {
    auto cl = client("127.0.0.2");
    ASSERT_TRUE(waitLineCount(1));
    cl->closeLine();
    ASSERT_TRUE(waitLineCount(0));
    EXPECT_EQ(diag_.count("Socket Read Error Cnt > 30 Closing Client 1\n"), 1);
}

TEST_F(ReceivingSocketThreaded, CloseLineFromAnotherThread) {
    auto cl = client("127.0.0.2");
    ASSERT_TRUE(waitLineCount(1));
    EXPECT_TRUE(socket_.hasLine(1));
    socket_.closeLine(1);
    EXPECT_TRUE(cl->lineClosedByServer(2000));
    EXPECT_FALSE(socket_.hasLine(1));
}

TEST_F(ReceivingSocketThreaded, LinesBeyondTheCapAreRefused) {
    socket_.setMaxLines(2);
    auto a = client("127.0.0.2");
    auto b = client("127.0.0.3");
    ASSERT_TRUE(waitLineCount(2));
    auto c = client("127.0.0.4");
    EXPECT_TRUE(c->lineClosedByServer(2000));
    EXPECT_EQ(socket_.lineCount(), 2);
    EXPECT_TRUE(diag_.contains("Too Many Lines Open [2], Refusing 127.0.0.4\n"));
}

TEST_F(ReceivingSocketThreaded, LinesPerAddressAreCappedAndSilentLinesClosed) {
    QEL_Socket::Limits limits;
    limits.maxLinesPerAddress = 2;
    limits.idleLineMs = 300;
    socket_.setLimits(limits);
    auto a = client("127.0.0.2");
    auto b = client("127.0.0.2");
    ASSERT_TRUE(waitLineCount(2));
    auto c = client("127.0.0.2");
    EXPECT_TRUE(c->lineClosedByServer(2000));
    EXPECT_TRUE(diag_.contains("Too Many Lines Open from 127.0.0.2 [2], Refusing\n"));
    auto d = client("127.0.0.3");  // another address still gets in
    ASSERT_TRUE(waitLineCount(3));
    // a sends its connect frame and stays; b and d say nothing and are closed.
    ASSERT_TRUE(a->sendConnectFrame());
    EXPECT_TRUE(b->lineClosedByServer(3000));
    EXPECT_TRUE(d->lineClosedByServer(3000));
    ASSERT_TRUE(waitLineCount(1));
    EXPECT_FALSE(a->lineClosedByServer(100));
    EXPECT_TRUE(diag_.contains("sent no connect frame in 300 ms; closed\n"));
}

// Turned by hand, so that both lines hold their bytes before the first read.
TEST(ReceivingSocketFairness, BusyLineDoesNotStarveTheOthers) {
    DiagCapture diag;
    QEL_Socket socket;
    std::string err;
    ASSERT_TRUE(socket.open("127.0.0.1", 0, err)) << err;
    std::vector<Packet> got;
    MessageSink sink;
    sink.setCallback([&](int line, unsigned id, const char* peer, const unsigned char* b, int n) {
        got.push_back({line, id, peer, std::vector<unsigned char>(b, b + n)});
    });
    socket.setSink(&sink);
    auto make = [&](const char* address) {
        ScriptedClient::Options o;
        o.address = address;
        o.serverPort = socket.boundPort();
        auto c = std::make_unique<ScriptedClient>(o);
        EXPECT_TRUE(c->connect()) << c->lastError();
        return c;
    };
    auto busy = make("127.0.0.2");
    auto quiet = make("127.0.0.3");
    for (int i = 0; i < 100 && socket.lineCount() < 2; ++i) socket.runOnce(20);
    ASSERT_EQ(socket.lineCount(), 2);
    // 4,000 small packets on one line, one packet on the other.
    std::vector<unsigned char> wire;
    for (int i = 0; i < 4000; ++i) {
        std::vector<unsigned char> len = beLength(1);
        wire.insert(wire.end(), len.begin(), len.end());
        wire.push_back(static_cast<unsigned char>(i));
    }
    ASSERT_TRUE(busy->sendRaw(wire.data(), wire.size()));
    unsigned char q = 0x51;
    quiet->sendPacket(&q, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (int turn = 0; turn < 1000 && got.size() < 4001; ++turn) socket.runOnce(0);
    ASSERT_EQ(got.size(), 4001u);
    size_t at = 0;
    while (at < got.size() && got[at].peer != "127.0.0.3") ++at;
    // Each turn gives a line a share of 32 packets: the quiet packet comes in the first turns.
    EXPECT_LT(at, 100u);
    // The busy line's packets keep their order.
    int expect = 0;
    for (const Packet& p : got)
        if (p.peer == "127.0.0.2") EXPECT_EQ(p.bytes[0], static_cast<unsigned char>(expect++));
}

// Out of descriptors: the read thread neither spins nor floods the log, the waiting connections
// are taken and closed, and accepting resumes once descriptors are free. Runs in a child
// process: the sanitizers' own checks need descriptors, so the child prints plainly to a file
// (no capture sink) and reports its figures there.
TEST(ReceivingSocketLimitsThreaded, DescriptorExhaustionPausesAccepting) {
    char outPath[] = "/tmp/orrin-emfile-XXXXXX";
    int outFd = mkstemp(outPath);
    ASSERT_GE(outFd, 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(outFd, 1);
        QEL_Socket socket;
        std::string err;
        if (!socket.open("127.0.0.1", 0, err)) _exit(3);
        socket.runOnce(0);
        std::vector<std::unique_ptr<ScriptedClient>> clients;
        for (int i = 0; i < 6; ++i) {
            ScriptedClient::Options o;
            o.address = testClientAddress(i);
            o.serverPort = socket.boundPort();
            clients.push_back(std::make_unique<ScriptedClient>(o));
            if (!clients.back()->connect()) _exit(4);
        }
        // The limit bounds descriptor numbers: fill the holes below the highest one, then
        // leave room for two more.
        rlimit old{};
        getrlimit(RLIMIT_NOFILE, &old);
        int highest = 0;
        for (int fd = 0; fd < 4096; ++fd)
            if (fcntl(fd, F_GETFD) != -1) highest = fd;
        std::vector<int> fillers;
        for (;;) {
            int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0) break;
            if (fd > highest) {
                ::close(fd);
                break;
            }
            fillers.push_back(fd);
        }
        rlimit low = old;
        low.rlim_cur = static_cast<rlim_t>(highest + 3);
        setrlimit(RLIMIT_NOFILE, &low);
        std::atomic<bool> stop{false};
        std::atomic<int> turns{0};
        std::thread reader([&] {
            while (!stop) {
                socket.runOnce(-1);
                ++turns;
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const int turnsOut = turns.load();
        setrlimit(RLIMIT_NOFILE, &old);
        for (int fd : fillers) ::close(fd);
        int closed = 0;
        for (auto& c : clients)
            if (c->lineClosedByServer(200)) ++closed;
        ScriptedClient::Options o;
        o.address = "127.0.0.99";
        o.serverPort = socket.boundPort();
        ScriptedClient late(o);
        bool in = late.connect();
        for (int i = 0; i < 200 && in && socket.lineCount() < 3; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::printf("turns %d closed %d lines %d\n", turnsOut, closed, socket.lineCount());
        std::fflush(stdout);
        stop = true;
        socket.wake();
        reader.join();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    std::string text;
    char buf[4096];
    lseek(outFd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(outFd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    ::close(outFd);
    ::unlink(outPath);
    int turns = -1, closed = -1, lines = -1;
    size_t at = text.find("turns ");
    ASSERT_NE(at, std::string::npos) << text;
    ASSERT_EQ(std::sscanf(text.c_str() + at, "turns %d closed %d lines %d", &turns, &closed, &lines), 3);
    // A spinning thread makes tens of thousands of turns in half a second; a paused one a few.
    EXPECT_LT(turns, 100) << text;
    size_t errors = 0;
    for (size_t p = text.find("Server Recp Error = Too many open files\n"); p != std::string::npos;
         p = text.find("Server Recp Error = Too many open files\n", p + 1))
        ++errors;
    EXPECT_GE(errors, 1u) << text;
    EXPECT_LE(errors, 2u) << text;
    // The connections that met the exhaustion were taken and closed, not left hanging; with
    // descriptors back a new client gets its line.
    EXPECT_GE(closed, 1) << text;
    EXPECT_GE(lines, 3) << text;
}

}  // namespace
