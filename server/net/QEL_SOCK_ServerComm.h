// The connect-back connection: the server's own TCP connection to the client's listening port,
// over which every server-to-client packet travels (a 4-byte little-endian length, then the
// frame). Connects in non-blocking steps. Sends never wait: a packet the socket cannot take at
// once goes into a bounded queue that the CommPump thread drains; a client whose queue passes
// its bound, or whose send fails, is marked dead through the flag it handed over. The world
// thread's sends are staged in a buffer of its own and go into the queue at each hand-over to
// the pump (CommPump).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/Socket.h"

class CommPump;

class QEL_ServerComm {
public:
    virtual ~QEL_ServerComm() = default;
    virtual void reserved1() = 0;
    virtual int connectStep(int unused) = 0;
    virtual void reserved3() = 0;
    virtual int reserved4() = 0;
    virtual int send(const unsigned char* bytes, int length, int flag) = 0;
    virtual int reserved6() = 0;
    virtual int sentBytes() = 0;
    virtual void setSentBytes(int n) = 0;
};

class QEL_SOCK_ServerComm : public QEL_ServerComm {
public:
    // port: the client's listening port; queueBound: bytes of unsent packets allowed; pump: the
    // thread that drains queued bytes (none: they wait until a later send finds room).
    QEL_SOCK_ServerComm(int port, size_t queueBound, int sendBufferBytes, CommPump* pump);
    // Over a descriptor that is connected already (the single-player pipe): the first step finds
    // it established, and the destructor closes this copy without shutting the pipe down.
    QEL_SOCK_ServerComm(net::TcpSocket connected, size_t queueBound, CommPump* pump);
    ~QEL_SOCK_ServerComm() override;
    QEL_SOCK_ServerComm(const QEL_SOCK_ServerComm&) = delete;
    QEL_SOCK_ServerComm& operator=(const QEL_SOCK_ServerComm&) = delete;

    void setClientId(int id) { clientId_ = id; }
    void setAddress(const std::string& address) { address_ = address; }
    // Set to 1 when the client stops reading or the connection breaks. Not owned.
    void setDeadFlag(std::atomic<int>* dead) { deadFlag_ = dead; }

    void reserved1() override {}
    void reserved3() override {}
    int reserved4() override { return 0; }
    int reserved6() override { return 0; }

    // 0 exactly when this step found the connection established; -1 otherwise.
    int connectStep(int unused) override;
    // Queues one packet (prefix and frame) and sends what the socket takes now. On the world
    // thread (while it defers its sends and a pump runs) it only appends to the staging buffer,
    // without a lock, and notes the connection for the pump (CommPump), which hands the staged
    // bytes to the queue. Returns the sent count including this packet, or -99 when the
    // connection is not usable.
    int send(const unsigned char* bytes, int length, int flag) override;
    // Bytes the sends took; on the thread that stages, its staged bytes count.
    int sentBytes() override;
    void setSentBytes(int n) override;

    bool isConnected() const { return connected_ != 0; }
    bool hasFailed() const { return failed_.load() != 0; }
    // Bytes not yet written; on the thread that stages, its staged bytes count.
    size_t queuedBytes();
    // Asks for the line a staged send touches ahead of a send to come; reads nothing.
    void prefetchForSend() const { __builtin_prefetch(&staged_, 1); }
    // The same for the end of the staging buffer, where the next packet goes (on the thread
    // that stages only; elsewhere nothing).
    void prefetchQueueEnd() const;

    // Staging thread, at a hand-over (CommPump): the staged bytes go into the queue under the
    // lock, taken once, or the connection fails when they would pass its bound. forPump: the
    // connection goes to the pump's round, and awaits it until the pump's drain begins.
    void handStaged(bool forPump);
    bool awaitingPump() const { return awaitingPump_.load(std::memory_order_relaxed); }
    // Noting lock held (CommPump): whether this is the connection's first note in that pass.
    bool firstNoteInPass(uint64_t pass) {
        if (notedPass_ == pass) return false;
        notedPass_ = pass;
        return true;
    }

    // Pump side: descriptor to watch, and a write of what is queued. Returns true while bytes
    // remain queued.
    int pollFd() const { return socket_.fd(); }
    bool drain();

private:
    // The staging thread's send: appends to staged_.
    int stage(const unsigned char* bytes, int length);
    // Comm lock held, on the staging thread (or the destructor): staged_ goes behind queue_.
    void moveStaged();
    // Comm lock held: what is queued goes behind the bytes being written.
    void takeQueued();
    // What this thread staged: staged_'s size on the staging thread, 0 elsewhere.
    size_t stagedHere() const;
    // Writes from out_ what the socket takes. Comm lock held, or writing_ set by the pump.
    // False when the connection broke.
    bool writeOut();
    // Comm lock held; leaves the bytes queued while the pump writes.
    bool writeQueued();
    // Comm lock held: what writeOut left behind, or the connection's end.
    void afterWrite(bool ok);
    size_t waitingBytes() const { return (writing_ ? outTaken_ : out_.size() - outHead_) + queue_.size(); }
    void markFailed(const char* why);

    // What a staged send touches comes first, in a cache line of its own that the pump does
    // not write: a message to a crowd goes to many connections in a row, and their states lie
    // far apart. staged_ is the staging thread's alone (the world thread's); the destructor
    // takes it over.
    alignas(64) std::vector<unsigned char> staged_;
    CommPump* pump_;
    size_t queueBound_;
    // Bytes taken by sends: changed under the lock (staged bytes at their hand-over), read
    // without it by a staged send.
    std::atomic<int> sentCount_{0};
    std::atomic<bool> connected_{false};
    std::atomic<bool> failed_{false};
    uint64_t notedPass_ = 0;  // the staging thread's, under the noting lock

    alignas(64) std::mutex m_;
    bool writing_ = false;
    bool registered_ = false;  // known to the pump
    // Handed to the pump and not yet drained: set and cleared under the lock, read without it
    // by a hand-over.
    std::atomic<bool> awaitingPump_{false};
    // Bytes not yet taken by the socket: out_ from outHead_ on, then queue_. New packets go into
    // queue_; out_ is the writer's. While writing_ the pump writes out_ without the lock, so a
    // send never waits for a socket, and nobody else touches out_.
    std::vector<unsigned char> queue_;
    std::vector<unsigned char> out_;
    size_t outHead_ = 0;
    size_t outTaken_ = 0;  // what out_ held when the pump took it

    int clientId_ = 0;
    std::string address_;
    net::TcpSocket socket_;
    int connectStarted_ = 0;
    int port_;
    std::atomic<int>* deadFlag_ = nullptr;
    std::string writeError_;
    bool adopted_ = false;
};
