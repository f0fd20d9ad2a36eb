// The connect-back connection over loopback: connect steps, the little-endian packet prefix,
// the bounded outgoing queue drained by the pump, and the dead flag of a client that stops
// reading.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "server/net/CommPump.h"
#include "server/net/QEL_SOCK_ServerComm.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ScriptedClient.h"

namespace {

// The listener of the fixture and the connections under test both take their port from here, so
// the two sides can't drift apart. It lies one above the base that testPortBase gives.
int connectBackPort() {
    return testPortBase() + 1;
}

// Steps until connected, with real pauses between steps; the number of steps taken or -1.
int stepUntilConnected(QEL_SOCK_ServerComm& comm, int maxSteps = 200) {
    // connectStep answers 0 only on the step that finds the connection made; -1 stands for still
    // pending, refused and already connected alike. So this must run on a connection that isn't up
    // yet: on a connected one it would use up all its steps and return -1.
    for (int i = 1; i <= maxSteps; ++i) {
        if (comm.connectStep(0) == 0) return i;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
}

// Polls a socket that answers WouldBlock when nothing has come in. The result is shorter than n
// when the time runs out or the connection ends or fails, so callers compare its size before they
// index into it.
std::vector<unsigned char> readExactly(net::TcpSocket& s, size_t n, int timeoutMs = 3000) {
    std::vector<unsigned char> out;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    unsigned char buf[65536];
    while (out.size() < n && std::chrono::steady_clock::now() < until) {
        size_t done = 0;
        std::string err;
        // Asking for no more than is still missing leaves the bytes after n in the socket for a
        // later read. With 313 wanted and 304 in hand, it asks for 9.
        net::IoStatus st = s.receiveSome(buf, std::min(sizeof buf, n - out.size()), done, err);
        if (st == net::IoStatus::Done) {
            out.insert(out.end(), buf, buf + done);
        } else if (st == net::IoStatus::WouldBlock) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            break;
        }
    }
    return out;
}

// Numbered packets (4 bytes at least): the sender's tag, the number, then bytes up to the
// length, the last of them a check of tag and number.
std::vector<unsigned char> numberedFrame(int tag, int n, int length) {
    // The length must be at least 4, or the check byte would overwrite part of the number. The
    // number travels in two bytes, so it must stay below 65536. For tag 1 and number 300 the frame
    // begins 1, 44, 1 and ends in 53, the low byte of 300 * 7 + 1 = 2101.
    std::vector<unsigned char> f(static_cast<size_t>(length), static_cast<unsigned char>(n));
    f[0] = static_cast<unsigned char>(tag);
    f[1] = static_cast<unsigned char>(n);
    f[2] = static_cast<unsigned char>(n >> 8);
    f[f.size() - 1] = static_cast<unsigned char>(n * 7 + tag);
    return f;
}

// One packet as read back from the stream; length counts the frame without its 4-byte prefix.
struct Numbered {
    int tag, n, length;
};

// The packets of a byte stream, or an empty list with a failure when one is broken.
std::vector<Numbered> readNumbered(const std::vector<unsigned char>& bytes) {
    // Walks the stream prefix by prefix, and any doubt about a packet stops the walk with at still
    // on that packet's prefix. Empty input gives an empty list without a failure.
    std::vector<Numbered> out;
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < 4) break;
        const int length = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24;
        // A length below 4 can't hold tag, number and check. Testing it first also keeps a
        // negative length from turning into a huge size_t in the second comparison, whose
        // subtraction can't wrap because 4 bytes are known to be there.
        if (length < 4 || bytes.size() - at - 4 < static_cast<size_t>(length)) break;
        const unsigned char* f = bytes.data() + at + 4;
        Numbered p{f[0], f[1] | f[2] << 8, length};
        if (f[length - 1] != static_cast<unsigned char>(p.n * 7 + p.tag)) break;
        out.push_back(p);
        at += 4 + static_cast<size_t>(length);
    }
    // A stream cut short, for example by a timeout in readExactly, ends up here just like a
    // damaged one, since its last packet is incomplete.
    if (at != bytes.size()) {
        ADD_FAILURE() << "broken packet at byte " << at << " of " << bytes.size();
        return {};
    }
    return out;
}

// Listens in the place of the client, so that a QEL_SOCK_ServerComm made by a test has something
// to connect to. The connections are locals of the tests and are gone before the listener and the
// captured output are.
class ConnectBackTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
    // listener.
    void SetUp() override { ASSERT_TRUE(listener_.listen(address(), connectBackPort(), 8, err_)) << err_; }
    static net::Ipv4 address() {
        net::Ipv4 a;
        net::Ipv4::parse("127.0.0.2", a);
        return a;
    }
    // The listener doesn't block, so this asks up to 500 times with 2 ms between, about a second
    // in all. Any answer but Done counts as not yet.
    bool acceptOne(net::TcpSocket& s) {
        for (int i = 0; i < 500; ++i) {
            net::Ipv4 peer;
            if (listener_.accept(s, peer, err_) == net::IoStatus::Done) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    DiagCapture diag_;
    net::Listener listener_;
    std::string err_;
};

TEST_F(ConnectBackTest, StepsThenSendsLittleEndianPackets) {
    // With nullptr for the pump, this connection has no thread that writes for it, and the test
    // sees the effect of its own calls alone.
    QEL_SOCK_ServerComm comm(connectBackPort(), 1 << 20, 1024, nullptr);
    comm.setClientId(77);
    comm.setAddress("127.0.0.2");
    EXPECT_EQ(comm.send(reinterpret_cast<const unsigned char*>("x"), 1, 0), -99);  // not connected yet
    EXPECT_EQ(comm.connectStep(0), -1);                                            // only starts the connect
    EXPECT_EQ(diag_.out(), "");
    int steps = stepUntilConnected(comm);
    ASSERT_GT(steps, 0);
    EXPECT_EQ(diag_.out(), "");          // a merely pending connect prints nothing
    EXPECT_EQ(comm.connectStep(0), -1);  // already connected
    net::TcpSocket peer;
    ASSERT_TRUE(acceptOne(peer));

    std::vector<unsigned char> frame(300);
    // The bytes count up and wrap after 255, so a lost or shifted byte changes the comparison
    // below.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<unsigned char>(i);
    // send returns the running total of the connection, prefixes included, not the size of this
    // packet: 4 + 300 = 304, then 4 + 5 more make 313.
    EXPECT_EQ(comm.send(frame.data(), 300, 0), 304);
    EXPECT_EQ(comm.send(frame.data(), 5, 0), 304 + 9);
    EXPECT_EQ(comm.sentBytes(), 313);
    std::vector<unsigned char> got = readExactly(peer, 313);
    ASSERT_EQ(got.size(), 313u);
    // 300 is 1 * 256 + 44, so the prefix reads 44, 1, 0, 0 with the low byte first. The prefix
    // counts the frame alone, without its own 4 bytes.
    EXPECT_EQ(std::vector<unsigned char>(got.begin(), got.begin() + 4),
              (std::vector<unsigned char>{44, 1, 0, 0}));
    EXPECT_EQ(std::vector<unsigned char>(got.begin() + 4, got.begin() + 304), frame);
    EXPECT_EQ(std::vector<unsigned char>(got.begin() + 304, got.begin() + 308),
              (std::vector<unsigned char>{5, 0, 0, 0}));
    comm.setSentBytes(0);
    EXPECT_EQ(comm.sentBytes(), 0);
}

TEST_F(ConnectBackTest, RefusedConnectReportsEveryLaterStep) {
    // With nobody listening on the port, loopback refuses the connect at once instead of leaving
    // it pending.
    listener_.close();
    QEL_SOCK_ServerComm comm(connectBackPort(), 1 << 20, 1024, nullptr);
    comm.setClientId(5);
    comm.setAddress("127.0.0.2");
    comm.connectStep(0);
    for (int i = 0; i < 4; ++i) {
        // The pause gives the refusal time to come in before the next step looks for it. Clearing
        // the output each round proves that every step prints its own report, rather than the
        // first one being found four times.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        diag_.clear();
        EXPECT_EQ(comm.connectStep(0), -1);
        // rfind with position 0 can match only at the start, so this tests the beginning of the
        // text and leaves the error after the bracket open.
        EXPECT_EQ(diag_.out().rfind("Connect to Client 5[127.0.0.2] Error[", 0), 0u) << diag_.out();
    }
    EXPECT_FALSE(comm.isConnected());
}

// The pump runs its own thread.
class ConnectBackThreaded : public ConnectBackTest {
protected:
    // Connects comm (to 127.0.0.2) and accepts its peer.
    void connectPair(QEL_SOCK_ServerComm& comm, net::TcpSocket& peer) {
        // The address has to be set before the first step, which starts the connect. The ASSERTs
        // leave only this helper when they fail, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        comm.setAddress("127.0.0.2");
        comm.connectStep(0);
        ASSERT_GT(stepUntilConnected(comm), 0);
        ASSERT_TRUE(acceptOne(peer));
    }
    // n connections of the pump with that bound, each connected to its peer.
    void connectMany(int n, size_t bound, CommPump& pump, std::vector<std::unique_ptr<QEL_SOCK_ServerComm>>& comms,
                     std::vector<net::TcpSocket>& peers) {
        // The peers get their full size first, so a reference to one stays valid through the loop.
        // The connections are held by pointer, so a growing vector doesn't move them. Each peer is
        // accepted before the next connect starts, which makes peers[c] the other end of comms[c].
        peers.resize(static_cast<size_t>(n));
        for (int c = 0; c < n; ++c) {
            comms.push_back(std::make_unique<QEL_SOCK_ServerComm>(connectBackPort(), bound, 0, &pump));
            ASSERT_NO_FATAL_FAILURE(connectPair(*comms.back(), peers[static_cast<size_t>(c)]));
        }
    }
};

TEST_F(ConnectBackThreaded, PumpDrainsWhatTheSocketCouldNotTake) {
    // The pump is declared before the connection that points to it, so it is destroyed after it.
    // The other tests with a pump keep the same order.
    CommPump pump;
    ASSERT_TRUE(pump.start());
    // The bound of 4 MiB is well above the 500 * 2004 = 1,002,000 bytes sent, so a slow reader
    // can't get this connection dropped.
    QEL_SOCK_ServerComm comm(connectBackPort(), 4 << 20, 1024, &pump);
    net::TcpSocket peer;
    ASSERT_NO_FATAL_FAILURE(connectPair(comm, peer));
    // Far more than the socket buffers hold, sent without waiting; the reader starts late.
    std::vector<unsigned char> frame(2000);
    for (int i = 0; i < 500; ++i) {
        std::fill(frame.begin(), frame.end(), static_cast<unsigned char>(i));
        ASSERT_GT(comm.send(frame.data(), 2000, 0), 0);
    }
    // If this were 0 the socket would have taken everything, and the test would say nothing about
    // the pump.
    EXPECT_GT(comm.queuedBytes(), 0u);
    std::vector<unsigned char> got = readExactly(peer, 500 * 2004, 10000);
    ASSERT_EQ(got.size(), 500u * 2004);
    for (int i = 0; i < 500; ++i) {
        // A frame of 2000 bytes is 0x7D0, so each prefix begins with 0xD0. The first and last byte
        // of the frame carry the low byte of its number, which shows both a lost packet and one
        // torn in two.
        ASSERT_EQ(got[i * 2004], 0xD0);
        ASSERT_EQ(got[i * 2004 + 4], static_cast<unsigned char>(i));
        ASSERT_EQ(got[i * 2004 + 2003], static_cast<unsigned char>(i));
    }
    EXPECT_EQ(comm.queuedBytes(), 0u);
    EXPECT_FALSE(comm.hasFailed());
}

TEST_F(ConnectBackThreaded, PassesQueueBehindWhatThePumpIsWritingAndEveryPacketArrivesInOrder) {
    CommPump pump;
    ASSERT_TRUE(pump.start());
    // All the packets together come to 2,706,000 bytes, far below the bound of 64 MiB, so every
    // send has to be taken however far the pump falls behind.
    QEL_SOCK_ServerComm comm(connectBackPort(), 64 << 20, 4096, &pump);
    net::TcpSocket peer;
    ASSERT_NO_FATAL_FAILURE(connectPair(comm, peer));
    // A world thread's passes: each queues packets and hands the connection over; the pump
    // writes while the next pass queues. Frames of varying length, numbered in their bytes.
    constexpr int PASSES = 200, PER_PASS = 20;
    // Deferring is switched per thread: it holds for the sends of this thread until it is turned
    // off, and passEnded hands over what the thread has collected since the last pass.
    std::thread world([&] {
        CommPump::deferSendsOnThisThread(true);
        std::vector<unsigned char> frame(1500);
        for (int p = 0; p < PASSES; ++p) {
            for (int k = 0; k < PER_PASS; ++k) {
                const int n = p * PER_PASS + k;
                // Lengths run from 3 to 1402. At 3 the check byte lands right behind the two
                // number bytes, so it never overwrites them.
                const int length = 3 + n % 1400;
                frame[0] = static_cast<unsigned char>(n);
                frame[1] = static_cast<unsigned char>(n >> 8);
                frame[length - 1] = static_cast<unsigned char>(n * 7);
                comm.send(frame.data(), length, 0);
            }
            CommPump::passEnded();
            // A short pause every 16 passes varies the timing, so the pump meets both a steady
            // flow of passes and a gap between them.
            if (p % 16 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        CommPump::deferSendsOnThisThread(false);
    });
    size_t total = 0;
    for (int n = 0; n < PASSES * PER_PASS; ++n) total += 4 + 3 + n % 1400;
    const std::vector<unsigned char> got = readExactly(peer, total, 20000);
    // Joined before the first ASSERT: a fatal failure returns from the test, and a std::thread
    // destroyed while still joinable ends the whole program.
    world.join();
    ASSERT_EQ(got.size(), total);
    size_t at = 0;
    for (int n = 0; n < PASSES * PER_PASS; ++n) {
        const int length = 3 + n % 1400;
        ASSERT_EQ(got[at] | got[at + 1] << 8, length) << "packet " << n;
        // Numbers end at 3999 and lengths at 1402, so two bytes are enough to compare either. The
        // position moves on by the expected length, so one lost byte makes the next packet fail.
        ASSERT_EQ(got[at + 4] | got[at + 5] << 8, n & 0xFFFF) << "packet " << n;
        ASSERT_EQ(got[at + 4 + length - 1], static_cast<unsigned char>(n * 7)) << "packet " << n;
        at += 4 + length;
    }
    EXPECT_EQ(comm.queuedBytes(), 0u);
    EXPECT_FALSE(comm.hasFailed());
}

TEST_F(ConnectBackThreaded, ALongPassToManyConnectionsIsWrittenAsItGoesAndInOrder) {
    CommPump pump;
    ASSERT_TRUE(pump.start());
    constexpr int CONNECTIONS = 40, BROADCASTS = 300;
    std::vector<std::unique_ptr<QEL_SOCK_ServerComm>> comms;
    std::vector<net::TcpSocket> peers;
    ASSERT_NO_FATAL_FAILURE(connectMany(CONNECTIONS, 16 << 20, pump, comms, peers));
    // The product is taken before the remainder, giving lengths from 3 to 202: broadcast 16 has
    // 208 % 200 = 8, so 11 bytes.
    auto lengthOf = [](int b) { return 3 + b * 13 % 200; };
    // One pass sends every packet to every connection, the way a crowd's steps go out; the pump
    // is handed connections before the pass ends.
    const uint64_t roundsBefore = pump.notedRounds();
    uint64_t roundsInPass = 0;
    std::thread world([&] {
        CommPump::deferSendsOnThisThread(true);
        std::vector<unsigned char> frame(256);
        for (int b = 0; b < BROADCASTS; ++b) {
            frame[0] = static_cast<unsigned char>(b);
            frame[1] = static_cast<unsigned char>(b >> 8);
            frame[lengthOf(b) - 1] = static_cast<unsigned char>(b * 7);
            for (auto& comm : comms) comm->send(frame.data(), lengthOf(b), 0);
            // The pauses give the pump's thread a chance to run while the pass is still going on,
            // which the round count below depends on.
            if (b % 50 == 49) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Read before passEnded, so any rise over roundsBefore comes from the pass itself and not
        // from its end. The main thread looks at it only after the join.
        roundsInPass = pump.notedRounds();
        CommPump::passEnded();
        CommPump::deferSendsOnThisThread(false);
    });
    size_t total = 0;
    for (int b = 0; b < BROADCASTS; ++b) total += 4 + lengthOf(b);
    world.join();
    EXPECT_GT(roundsInPass, roundsBefore);
    for (int c = 0; c < CONNECTIONS; ++c) {
        const std::vector<unsigned char> got = readExactly(peers[c], total, 10000);
        ASSERT_EQ(got.size(), total) << "connection " << c;
        size_t at = 0;
        for (int b = 0; b < BROADCASTS; ++b) {
            ASSERT_EQ(got[at] | got[at + 1] << 8, lengthOf(b)) << c << " packet " << b;
            ASSERT_EQ(got[at + 4] | got[at + 5] << 8, b) << c << " packet " << b;
            ASSERT_EQ(got[at + 4 + lengthOf(b) - 1], static_cast<unsigned char>(b * 7))
                << c << " packet " << b;
            at += 4 + lengthOf(b);
        }
        EXPECT_FALSE(comms[c]->hasFailed());
    }
}

TEST_F(ConnectBackThreaded, APassThatOverfillsTheBoundMarksTheClientDead) {
    CommPump pump;
    ASSERT_TRUE(pump.start());
    // The connection keeps a pointer to this flag, so the flag is declared first and outlives it.
    std::atomic<int> dead{0};
    QEL_SOCK_ServerComm comm(connectBackPort(), 64 * 1024, 1024, &pump);
    comm.setDeadFlag(&dead);
    net::TcpSocket peer;
    ASSERT_NO_FATAL_FAILURE(connectPair(comm, peer));
    // One pass collects more than the bound allows, before anything could be written.
    std::thread world([&] {
        CommPump::deferSendsOnThisThread(true);
        std::vector<unsigned char> frame(1000, 1);
        int result = 0;
        // 100 packets of 1004 bytes would make 100,400, past the bound of 65,536, so the refusal
        // has to come before the loop runs out. It comes from send itself, which counts what the
        // pass has collected so far.
        for (int i = 0; i < 100 && result != -99; ++i) result = comm.send(frame.data(), 1000, 0);
        EXPECT_EQ(result, -99);
        CommPump::passEnded();
        // The failure is lasting: ending the pass doesn't clear it, and even a packet of 10 bytes
        // is turned away.
        EXPECT_EQ(comm.send(frame.data(), 10, 0), -99);
        CommPump::deferSendsOnThisThread(false);
    });
    world.join();
    EXPECT_EQ(dead.load(), 1);
    EXPECT_TRUE(comm.hasFailed());
}

TEST_F(ConnectBackThreaded, APassStagesItsSendsAndTheyArriveWholeAndInOrderAfterIt) {
    CommPump pump;
    ASSERT_TRUE(pump.start());
    // Fewer connections than a group, so nothing is handed over before the pass ends.
    constexpr int CONNECTIONS = 12, PACKETS = 60;
    std::vector<std::unique_ptr<QEL_SOCK_ServerComm>> comms;
    std::vector<net::TcpSocket> peers;
    ASSERT_NO_FATAL_FAILURE(connectMany(CONNECTIONS, 1 << 20, pump, comms, peers));
    // Each packet goes to the connections in another order, and to some of them twice.
    auto lengthOf = [](int n) { return 4 + n * 31 % 500; };
    std::vector<size_t> expected(CONNECTIONS, 0);
    std::vector<std::vector<int>> order(CONNECTIONS);
    // Two signals hold the pass open while the main thread looks: staged says that all sends are
    // made, handOver lets the pass end.
    std::promise<void> staged, handOver;
    std::future<void> handOverGo = handOver.get_future();
    std::thread world([&] {
        CommPump::deferSendsOnThisThread(true);
        for (int n = 0; n < PACKETS; ++n) {
            const std::vector<unsigned char> frame = numberedFrame(1, n, lengthOf(n));
            for (int k = 0; k < CONNECTIONS; ++k) {
                // 5 and 12 have no common factor, so k from 0 to 11 reaches each connection once,
                // starting at n % 12. For packet 1 the order is 1, 6, 11, 4 and so on.
                const int c = (k * 5 + n) % CONNECTIONS;
                // Connections 0, 1 and 2 take turns at getting a packet twice; packet 4 goes twice
                // to connection 1. They end up with 80 packets and the others with 60, so a mix-up
                // between connections shows in the count as well.
                for (int again = 0; again < (c == n % 3 ? 2 : 1); ++again) {
                    expected[c] += 4 + frame.size();
                    order[c].push_back(n);
                    // The count a send returns and sentBytes include what is staged.
                    EXPECT_EQ(comms[c]->send(frame.data(), lengthOf(n), 0), static_cast<int>(expected[c]));
                }
            }
        }
        // Asked on the thread that staged them, both counts include the staged bytes. The main
        // thread asks the same connections below while the pass is still open and gets 0.
        for (int c = 0; c < CONNECTIONS; ++c) {
            EXPECT_EQ(comms[c]->sentBytes(), static_cast<int>(expected[c]));
            EXPECT_EQ(comms[c]->queuedBytes(), expected[c]);
        }
        staged.set_value();
        handOverGo.wait();
        CommPump::passEnded();
        CommPump::deferSendsOnThisThread(false);
    });
    staged.get_future().wait();
    // Before the hand-over nothing of the pass is in the queues or on the line.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    for (int c = 0; c < CONNECTIONS; ++c) {
        // These checks are EXPECTs because the world thread is still waiting for handOver: leaving
        // the test here would destroy a running thread.
        EXPECT_EQ(comms[c]->queuedBytes(), 0u);
        EXPECT_EQ(comms[c]->sentBytes(), 0);
        unsigned char byte;
        size_t done = 0;
        std::string err;
        EXPECT_EQ(peers[c].receiveSome(&byte, 1, done, err), net::IoStatus::WouldBlock) << "connection " << c;
    }
    handOver.set_value();
    world.join();
    for (int c = 0; c < CONNECTIONS; ++c) {
        // expected and order are filled by the world thread without a lock, so they are read only
        // after the join.
        const std::vector<Numbered> got = readNumbered(readExactly(peers[c], expected[c], 10000));
        ASSERT_EQ(got.size(), order[c].size()) << "connection " << c;
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].n, order[c][i]) << c << " packet " << i;
            ASSERT_EQ(got[i].length, lengthOf(got[i].n)) << c << " packet " << i;
        }
        EXPECT_EQ(comms[c]->sentBytes(), static_cast<int>(expected[c]));
        EXPECT_FALSE(comms[c]->hasFailed());
    }
}

TEST_F(ConnectBackThreaded, TheBoundHoldsAtTheHandOverForAClientThatNeverReads) {
    CommPump pump;
    ASSERT_TRUE(pump.start());
    std::atomic<int> dead{0};
    constexpr size_t BOUND = 64 * 1024;
    // A pass stages 20 * 1004 = 20,080 bytes against a bound of 65,536, so it takes several passes
    // of unread packets to get over it.
    QEL_SOCK_ServerComm comm(connectBackPort(), BOUND, 1024, &pump);
    comm.setClientId(31);
    comm.setDeadFlag(&dead);
    net::TcpSocket peer;
    ASSERT_NO_FATAL_FAILURE(connectPair(comm, peer));
    // Each pass stages well under the bound, so only the hand-over, which counts what still
    // waits, can find it passed. The peer never reads.
    int passes = 0;
    bool sendRefused = false;
    std::thread world([&] {
        CommPump::deferSendsOnThisThread(true);
        const std::vector<unsigned char> frame(1000, 1);
        // The limit of 5000 passes ends the test with a failure, rather than never, if the
        // connection isn't dropped.
        while (!comm.hasFailed() && passes < 5000) {
            // The |= evaluates its right side each time, so all 20 sends are made even after one
            // was refused.
            for (int i = 0; i < 20; ++i) sendRefused |= comm.send(frame.data(), 1000, 0) == -99;
            // The next pass waits for the pump's round (a while at most), so that the staged
            // bytes of one pass at most wait for a later hand-over.
            const uint64_t rounds = pump.notedRounds();
            CommPump::passEnded();
            ++passes;
            // The round count was taken before passEnded; taken after it, a quick round could be
            // missed and this loop would wait its full time for another.
            for (int i = 0; i < 1000 && pump.notedRounds() == rounds; ++i)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // A failed connection takes nothing more.
        EXPECT_EQ(comm.send(frame.data(), 10, 0), -99);
        CommPump::deferSendsOnThisThread(false);
    });
    world.join();
    EXPECT_TRUE(comm.hasFailed());
    EXPECT_FALSE(sendRefused);  // every pass's sends were taken: it failed at a hand-over
    EXPECT_GT(passes, 1);
    EXPECT_EQ(dead.load(), 1);
    // The report appears once, although a further send was refused after the drop.
    EXPECT_EQ(
        diag_.count("Connect-back to Client 31[127.0.0.2] dropped: the client does not read its packets\n"),
        1)
        << diag_.out();
}

TEST_F(ConnectBackThreaded, AConnectionDestroyedInAPassWritesWhatWasStagedForIt) {
    CommPump pump;
    ASSERT_TRUE(pump.start());
    constexpr int PACKETS = 40;
    auto a = std::make_unique<QEL_SOCK_ServerComm>(connectBackPort(), 1 << 20, 0, &pump);
    auto b = std::make_unique<QEL_SOCK_ServerComm>(connectBackPort(), 1 << 20, 0, &pump);
    auto c = std::make_unique<QEL_SOCK_ServerComm>(connectBackPort(), 1 << 20, 0, &pump);
    net::TcpSocket peerA, peerB, peerC;
    ASSERT_NO_FATAL_FAILURE(connectPair(*a, peerA));
    ASSERT_NO_FATAL_FAILURE(connectPair(*b, peerB));
    ASSERT_NO_FATAL_FAILURE(connectPair(*c, peerC));
    // Each number gives its own length, from 100 to 139, so the packets of one connection can't be
    // exchanged unnoticed.
    auto sendAll = [](QEL_SOCK_ServerComm& comm, int from, int to) {
        for (int n = from; n < to; ++n) {
            const std::vector<unsigned char> f = numberedFrame(2, n, 100 + n);
            comm.send(f.data(), static_cast<int>(f.size()), 0);
        }
    };
    // a goes on the world thread in the middle of its pass; c goes on another thread after the
    // pass and before its hand-over (the way a session ends between passes).
    std::promise<void> passDone, cGone;
    std::future<void> cGoneSeen = cGone.get_future();
    std::thread world([&] {
        CommPump::deferSendsOnThisThread(true);
        sendAll(*a, 0, PACKETS);
        sendAll(*b, 0, PACKETS / 2);
        sendAll(*c, 0, PACKETS);
        // The sends to b lie on both sides of this, 20 before and 20 after, so taking a out of the
        // open pass must leave what is staged for b whole and in order.
        a.reset();
        sendAll(*b, PACKETS / 2, PACKETS);
        passDone.set_value();
        // Waiting here puts the end of the pass after the destruction of c, so passEnded runs when
        // a connection it had staged bytes for no longer exists.
        cGoneSeen.wait();
        CommPump::passEnded();
        CommPump::deferSendsOnThisThread(false);
    });
    passDone.get_future().wait();
    c.reset();
    cGone.set_value();
    world.join();
    size_t total = 0;
    // The same for each connection: 40 * 104 + 780 = 4940 bytes, prefixes included.
    for (int n = 0; n < PACKETS; ++n) total += 4 + 100 + n;
    for (net::TcpSocket* peer : {&peerA, &peerB, &peerC}) {
        const std::vector<Numbered> got = readNumbered(readExactly(*peer, total, 10000));
        ASSERT_EQ(got.size(), static_cast<size_t>(PACKETS));
        for (int n = 0; n < PACKETS; ++n) ASSERT_EQ(got[n].n, n);
    }
    EXPECT_FALSE(b->hasFailed());
}

TEST_F(ConnectBackThreaded, AnotherThreadsSendsToAConnectionTheWorldStagesForKeepTheirOrder) {
    CommPump pump;
    ASSERT_TRUE(pump.start());
    QEL_SOCK_ServerComm comm(connectBackPort(), 64 << 20, 4096, &pump);
    net::TcpSocket peer;
    ASSERT_NO_FATAL_FAILURE(connectPair(comm, peer));
    constexpr int PASSES = 100, PER_PASS = 20, OTHER = 1500;
    auto lengthOf = [](int n) { return 4 + n * 17 % 700; };
    size_t total = 0;
    for (int n = 0; n < PASSES * PER_PASS; ++n) total += 4 + lengthOf(n);
    for (int n = 0; n < OTHER; ++n) total += 4 + lengthOf(n);
    std::thread world([&] {
        CommPump::deferSendsOnThisThread(true);
        for (int p = 0; p < PASSES; ++p) {
            for (int k = 0; k < PER_PASS; ++k) {
                const int n = p * PER_PASS + k;
                const std::vector<unsigned char> f = numberedFrame(1, n, lengthOf(n));
                EXPECT_GT(comm.send(f.data(), lengthOf(n), 0), 0);
            }
            // Asked while packets of this pass are staged and the other thread is sending, so the
            // count is read in the middle of both.
            EXPECT_GT(comm.sentBytes(), 0);
            CommPump::passEnded();
            if (p % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        CommPump::deferSendsOnThisThread(false);
    });
    // This thread never turns deferring on, so its sends don't wait for a passEnded and fall
    // between the passes of the world thread.
    std::thread other([&] {
        for (int n = 0; n < OTHER; ++n) {
            const std::vector<unsigned char> f = numberedFrame(2, n, lengthOf(n));
            EXPECT_GT(comm.send(f.data(), lengthOf(n), 0), 0);
            if (n % 100 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const std::vector<Numbered> got = readNumbered(readExactly(peer, total, 20000));
    world.join();
    other.join();
    // Each sender's packets arrive whole and in its own order, interleaved as they came.
    int next[3] = {0, 0, 0};
    for (const Numbered& p : got) {
        ASSERT_TRUE(p.tag == 1 || p.tag == 2);
        // next is indexed by tag, with slot 0 unused. The order between the two senders is open,
        // so only each sender's own numbers have to follow one another: 1:0, 2:0, 2:1, 1:1 passes,
        // 1:1 before 1:0 doesn't.
        ASSERT_EQ(p.n, next[p.tag]) << "sender " << p.tag;
        ASSERT_EQ(p.length, lengthOf(p.n));
        ++next[p.tag];
    }
    EXPECT_EQ(next[1], PASSES * PER_PASS);
    EXPECT_EQ(next[2], OTHER);
    EXPECT_EQ(comm.sentBytes(), static_cast<int>(total));
    EXPECT_FALSE(comm.hasFailed());
}

TEST_F(ConnectBackTest, ClientThatStopsReadingIsMarkedDead) {
    std::atomic<int> dead{0};
    QEL_SOCK_ServerComm comm(connectBackPort(), 64 * 1024, 1024, nullptr);
    comm.setClientId(9);
    comm.setDeadFlag(&dead);
    comm.setAddress("127.0.0.2");
    comm.connectStep(0);
    ASSERT_GT(stepUntilConnected(comm), 0);
    net::TcpSocket peer;
    ASSERT_TRUE(acceptOne(peer));
    std::vector<unsigned char> frame(1000, 1);
    int result = 0;
    auto t0 = std::chrono::steady_clock::now();
    // The peer is connected but never read. The 10,000 packets make about 10 MB, enough to fill
    // the socket buffers and then the 64 KiB bound, so the loop ends on a refusal.
    for (int i = 0; i < 10000 && result != -99; ++i) result = comm.send(frame.data(), 1000, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));  // never waited
    EXPECT_EQ(result, -99);
    EXPECT_EQ(dead.load(), 1);
    EXPECT_TRUE(comm.hasFailed());
    EXPECT_TRUE(diag_.contains(
        "Connect-back to Client 9[127.0.0.2] dropped: the client does not read its packets\n"));
    EXPECT_EQ(comm.send(frame.data(), 10, 0), -99);
}

TEST_F(ConnectBackTest, BrokenConnectionMarksDead) {
    std::atomic<int> dead{0};
    QEL_SOCK_ServerComm comm(connectBackPort(), 1 << 20, 1024, nullptr);
    comm.setDeadFlag(&dead);
    comm.setAddress("127.0.0.2");
    comm.connectStep(0);
    ASSERT_GT(stepUntilConnected(comm), 0);
    {
        net::TcpSocket peer;
        ASSERT_TRUE(acceptOne(peer));
        // A reset rather than an orderly close, so that the next sends fail.
        struct linger l = {1, 0};
        // Lingering switched on with a time of 0 makes the close at the end of this block send a
        // reset.
        setsockopt(peer.fd(), SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    std::vector<unsigned char> frame(100, 1);
    int result = 0;
    // The first sends can still be accepted before the reset has been noticed, hence the repeats
    // with pauses. All 100 would make 10,400 bytes, far below the bound of 1 MiB, so only the
    // broken connection can cause the -99.
    for (int i = 0; i < 100 && result != -99; ++i) {
        result = comm.send(frame.data(), 100, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(result, -99);
    EXPECT_EQ(dead.load(), 1);
}

}  // namespace
