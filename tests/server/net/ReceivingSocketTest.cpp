// The read side over real loopback TCP: framing, control texts, refused lengths, error counts,
// line ids and the line cap. A read thread turns the socket while the test plays the clients.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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

}  // namespace
