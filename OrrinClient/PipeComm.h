// The single-player transport. The game server runs as a child process (the server program with
// --pipe-fd), joined to the client by one AF_UNIX stream socket pair: the client's frames go to
// it with a 4-byte big-endian length in front, its packets come back with a 4-byte little-endian
// length, as on TCP. A reader thread appends each packet to the PipeQueue with the writer's
// discipline (sequence numbers, checksums, consumed entries removed from the oldest end), and
// the game loop pops them on its own thread; no TCP socket and no listener exist in this mode.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "OrrinClient/ClientComm.h"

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
// reader). Every access happens between SERV_grabPipe and SERV_releasePipe.
class PipeQueue {
public:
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
    int32_t writeSequence_ = 0;
    int32_t readSequence_ = 0;
    int signalFlag_ = 0;
    std::list<std::unique_ptr<PipeEntry>> entries_;  // head (front) newest, tail (back) oldest
};

// The single-player server's six entry points. The server is our server host run as a child
// process (one per client process) with one end of an AF_UNIX socket pair as --pipe-fd; a reader
// thread appends the child's packets to the queue handed to SERV_pipe under the pipe lock.
//
// Which program and world SERV_initialize starts (empty: the serverhost beside this program, and
// its default world).
void SERV_setProgram(const std::string& program, const std::string& worldFolder);
// Starts the child; false, with a diagnostic, when the pair or the child cannot be made.
bool SERV_initialize();
// The queue the reader appends to from now on; it stays at that address until SERV_shutdown.
void SERV_pipe(PipeQueue* queue);
// One client-to-server frame (a 4-byte big-endian length goes in front).
int SERV_send(const unsigned char* frame, int length);
void SERV_grabPipe();
void SERV_releasePipe();
// Ends the child: the end of its pipe stops it as SIGTERM would; after SERV_EXIT_MS it is
// terminated. Joins the reader. Safe twice.
void SERV_shutdown();
constexpr int SERV_EXIT_MS = 2000;
// True once the child's end of the pipe has gone (the server died or stopped).
bool SERV_lost();
// The running child's process id; -1 when none runs.
pid_t SERV_child();
// The server program used when none is named: serverhost in this program's folder, or in the
// build's tools folder beside it, else on the search path.
std::string SERV_defaultProgram();

class QEL_DLL_ClientComm : public QEL_ClientComm {
public:
    QEL_DLL_ClientComm() = default;
    ~QEL_DLL_ClientComm() override;

    // Starts the server program on the world folder and shares the queue with it (the
    // program's and world's defaults when empty).
    bool open(const std::string& program, const std::string& worldFolder);

    int send(const unsigned char*, int, int) override { return 0; }
    int sendDirect(const unsigned char* frame, int length) override;
    int receive(unsigned char* buffer, int max) override;
    bool isLost() const override { return opened_ && SERV_lost(); }
    void shutdown() override;

    PipeQueue& queue() { return queue_; }
    pid_t child() const { return SERV_child(); }

private:
    PipeQueue queue_;
    bool opened_ = false;
};
