// The single-player transport. The game server runs as a child process (the server program with
// --pipe-fd), joined to the client by one AF_UNIX stream socket pair: the client's frames go to
// it with a 4-byte big-endian length in front, its packets come back with a 4-byte little-endian
// length, as on TCP. A reader thread appends each packet to the PipeQueue with the writer's
// discipline (sequence numbers, checksums, consumed entries removed from the oldest end), and
// the game loop pops them on its own thread; no TCP socket and no listener exist in this mode.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "OrrinClient/ClientComm.h"
#include "OrrinClient/InboundFramer.h"

// One packet in the queue.
struct PipeEntry {
    static constexpr int DATA_SIZE = 2048;
    int32_t sequence = 0;
    int32_t checksum = 0;  // the data bytes summed as unsigned 8-bit values
    int32_t consumed = 0;  // 1 once the reader took it
    unsigned char data[DATA_SIZE];
    int32_t length = 0;
};

// The packet queue between the pipe's reader thread (the writer) and the game loop (the
// reader). Every access happens between grab() and release().
class PipeQueue {
public:
    void grab() { lock_.lock(); }
    void release() { lock_.unlock(); }

    // Writer, queue lock held: drops the consumed entries at the oldest end, then appends the
    // packet with the next sequence number and its checksum, and wakes the reader when its
    // signal flag is set. A packet of 0 or more than DATA_SIZE bytes is not appended.
    void append(const unsigned char* data, int length);
    // Reader, queue lock held: copies the oldest unconsumed entry (at most max bytes) and marks
    // it consumed. 0 when none waits; -1 when the entry fails its checks (length, sequence,
    // checksum, room): the queue is damaged and nothing is delivered.
    int pop(unsigned char* buffer, int max);
    // Wakes the game loop after each append from now on.
    void setSignal(int on) { signalFlag_ = on; }

    int size() const { return static_cast<int>(entries_.size()); }
    // For tests: the entries, newest first.
    std::list<std::unique_ptr<PipeEntry>>& entries() { return entries_; }
    int32_t& writeSequence() { return writeSequence_; }
    int32_t& readSequence() { return readSequence_; }

    static int32_t checksumOf(const unsigned char* data, int length);

private:
    std::mutex lock_;
    int32_t writeSequence_ = 0;
    int32_t readSequence_ = 0;
    int signalFlag_ = 0;
    std::list<std::unique_ptr<PipeEntry>> entries_;  // head (front) newest, tail (back) oldest
};

class QEL_DLL_ClientComm : public QEL_ClientComm {
public:
    // How long shutdown waits for the child to end before it is stopped by force.
    static constexpr int CHILD_EXIT_MS = 2000;

    QEL_DLL_ClientComm() = default;
    ~QEL_DLL_ClientComm() override;

    // Starts the server program (empty: the serverhost beside this program) on the world folder
    // (empty: its default) with one end of a new socket pair as --pipe-fd, and the reader thread
    // on the other. False, with a diagnostic, when the pair or the child cannot be made.
    bool open(const std::string& program, const std::string& worldFolder);

    int send(const unsigned char*, int, int) override { return 0; }
    int sendDirect(const unsigned char* frame, int length) override;
    int receive(unsigned char* buffer, int max) override;
    bool isLost() const override { return lost_.load() != 0; }
    // Ends the server: the end of its pipe stops it as SIGTERM would; after CHILD_EXIT_MS it is
    // terminated. Joins the reader thread. Safe twice.
    void shutdown() override;

    PipeQueue& queue() { return queue_; }
    pid_t child() const { return child_; }
    // The server program used when none is named: serverhost in this program's folder, else on
    // the search path.
    static std::string defaultServerProgram();

private:
    void readLoop();

    PipeQueue queue_;
    int fd_ = -1;
    pid_t child_ = -1;
    std::thread reader_;
    std::atomic<int> lost_{0};
    std::mutex sendLock_;
};
