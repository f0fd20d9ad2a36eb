// The transports' threads against the game loop's side: the read thread and the pipe reader
// queue packets while the loop's thread takes them, and stopping them while packets still
// arrive ends both at once and cleanly.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "OrrinClient/PipeComm.h"
#include "OrrinClient/TcpComm.h"
#include "tests/support/DiagCapture.h"

namespace {

using Clock = std::chrono::steady_clock;

// Four length bytes, low byte first, then 20 bytes rising by one from k and wrapping at 256: k =
// 250 gives 250 to 255, then 0 to 13.
std::vector<unsigned char> packet(int k) {
    std::vector<unsigned char> p = {20, 0, 0, 0};
    for (int i = 0; i < 20; ++i) p.push_back(static_cast<unsigned char>(k + i));
    return p;
}

}  // namespace

TEST(TransportThreadedTest, TheReadThreadQueuesWhileTheLoopTakesAndStops) {
    DiagCapture quiet;
    QEL_SOCK_ClientComm comm;
    ASSERT_TRUE(comm.start(0, true));
    const int port = comm.listenPort();
    std::atomic<bool> stopWriting{false};
    std::atomic<int> written{0};
    std::thread server([&] {
        net::TcpSocket s;
        std::string error;
        s.create(error);
        net::Ipv4 lo;
        net::Ipv4::parse("127.0.0.1", lo);
        if (s.startConnect(lo, port, error) != net::IoStatus::Done) return;
        // Set only after connecting, so that the connect can finish in one call while later sends
        // cannot block the thread past a look at stopWriting.
        s.setNonBlocking(true, error);
        for (int k = 0; !stopWriting.load(); ++k) {
            std::vector<unsigned char> p = packet(k);
            size_t at = 0;
            // A send may take only part of the packet; the rest must follow before the next one,
            // or the reader would take body bytes for a length.
            while (at < p.size() && !stopWriting.load()) {
                size_t done = 0;
                net::IoStatus st = s.sendSome(p.data() + at, p.size() - at, done, error);
                if (st == net::IoStatus::Done) {
                    at += done;
                } else if (st == net::IoStatus::WouldBlock) {
                    pollfd pf{s.fd(), POLLOUT, 0};
                    ::poll(&pf, 1, 5);
                } else {
                    // Shutting down the transport closes this line, and the failed send then ends
                    // the thread.
                    return;
                }
            }
            written.fetch_add(1);
        }
    });
    unsigned char buf[2048];
    int taken = 0;
    // A generous limit: a stalled transport ends in a wrong count instead of a hung test.
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (taken < 2000 && Clock::now() < until) {
        int n = comm.receive(buf, sizeof buf);
        if (n == 0) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(n, 20);
        // Holds for any k, as the cast wraps 255 to 0; a packet pieced together from the wrong
        // bytes would break the run.
        EXPECT_EQ(buf[1], static_cast<unsigned char>(buf[0] + 1));
        ++taken;
    }
    EXPECT_EQ(taken, 2000);
    // Stopped while the peer still writes.
    const auto begin = Clock::now();
    // Must come before stopWriting is set, or the peer would already be quiet and the hard case
    // would go untested.
    comm.shutdown();
    EXPECT_LT(Clock::now() - begin, std::chrono::seconds(2));
    stopWriting = true;
    // The thread uses this function's locals by reference, so it has to end before they do.
    server.join();
    // Packets queued before the stop can still be taken; this drains them until receive returns 0.
    while (comm.receive(buf, sizeof buf) > 0) {
    }
}

// A server that says "hello" 500 times (packets of 5 bytes), then waits for the end of the pipe.
std::string writeHelloServer(char* folder) {
    // mkdtemp writes the real name over the X's in the caller's array, which the caller later
    // needs for rmdir.
    if (!mkdtemp(folder)) return "";
    const std::string script = std::string(folder) + "/server.sh";
    {
        // The inner scope closes the file before it is run: the text is flushed, and Linux refuses
        // to execute a file still open for writing.
        std::ofstream out(script);
        // The server speaks on descriptor 3. The octal bytes are the length 5, low byte first; the
        // closing cat keeps the process alive until its input ends.
        out << "#!/bin/sh\ni=0\nwhile [ $i -lt 500 ]; do printf '\\005\\000\\000\\000hello' >&3; i=$((i+1)); "
               "done\ncat <&3 >/dev/null\n";
    }
    ::chmod(script.c_str(), 0700);
    return script;
}

// What the server says before the queue is handed over waits for it: nothing is lost.
TEST(TransportThreadedTest, PacketsBeforeTheQueueIsHandedOverAreKept) {
    char folder[] = "/tmp/orrin-pipe-XXXXXX";
    const std::string script = writeHelloServer(folder);
    ASSERT_FALSE(script.empty());
    DiagCapture quiet;
    SERV_setProgram(script, "");
    ASSERT_TRUE(SERV_initialize());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the server has spoken
    PipeQueue queue;
    // The reader now fills a local queue, so the pointer is taken back below before the queue goes
    // out of scope.
    SERV_pipe(&queue);
    unsigned char buf[64];
    int taken = 0;
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (taken < 500 && Clock::now() < until) {
        // The reader appends to the same queue, so each pop happens between grab and release. The
        // check on n waits until after the release, so a failure does not leave the pipe held.
        SERV_grabPipe();
        const int n = queue.pop(buf, sizeof buf);
        SERV_releasePipe();
        ASSERT_GE(n, 0);
        if (n == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        ++taken;
    }
    EXPECT_EQ(taken, 500);
    SERV_pipe(nullptr);
    SERV_shutdown();
    // The script goes first, since rmdir removes only an empty folder.
    std::remove(script.c_str());
    ::rmdir(folder);
}

TEST(TransportThreadedTest, ThePipeReaderQueuesWhileTheLoopTakesAndStops) {
    char folder[] = "/tmp/orrin-pipe-XXXXXX";
    const std::string script = writeHelloServer(folder);
    ASSERT_FALSE(script.empty());
    DiagCapture quiet;
    QEL_DLL_ClientComm comm;
    ASSERT_TRUE(comm.open(script, ""));
    unsigned char buf[2048];
    int taken = 0;
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (taken < 500 && Clock::now() < until) {
        int n = comm.receive(buf, sizeof buf);
        // Empty is 0, while -1 reports an entry that fails its sequence, checksum, length or size
        // check.
        ASSERT_GE(n, 0) << "the queue stays whole";
        if (n == 0) {
            // As the game loop does between its steps.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        ASSERT_EQ(n, 5);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 5), "hello");
        ++taken;
    }
    EXPECT_EQ(taken, 500);
    // The server is still waiting in its cat, so running out of packets must not count as losing
    // it.
    EXPECT_FALSE(comm.isLost());
    const auto begin = Clock::now();
    comm.shutdown();
    EXPECT_LT(Clock::now() - begin, std::chrono::seconds(2));
    EXPECT_FALSE(quiet.contains("did not stop in time"));
    std::remove(script.c_str());
    ::rmdir(folder);
}
