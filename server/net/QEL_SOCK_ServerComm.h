// The connect-back connection: the server's own TCP connection to the client's listening port,
// over which every server-to-client packet travels (a 4-byte little-endian length, then the
// frame). Connects in non-blocking steps. Sends never wait: a packet the socket cannot take at
// once goes into a bounded queue that the CommPump thread drains; a client whose queue passes
// its bound, or whose send fails, is marked dead through the flag it handed over.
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
    // Queues one packet (prefix and frame) and sends what the socket takes now; on the world
    // thread it only queues and notes the connection for the pump (CommPump). Returns the sent
    // count including this packet, or -99 when the connection is not usable.
    int send(const unsigned char* bytes, int length, int flag) override;
    int sentBytes() override;
    void setSentBytes(int n) override;

    bool isConnected() const { return connected_ != 0; }
    bool hasFailed() const { return failed_.load() != 0; }
    size_t queuedBytes();
    // Asks for the lines a send touches ahead of a send to come; reads nothing.
    void prefetchForSend() const {
        __builtin_prefetch(&m_, 1);
        __builtin_prefetch(reinterpret_cast<const char*>(&m_) + 64, 1);
    }
    // The same for the end of the queue, where the next packet goes (a hint only: the queue
    // may have moved on since).
    void prefetchQueueEnd() const {
        if (const unsigned char* end = queueEnd_.load(std::memory_order_relaxed)) {
            __builtin_prefetch(end, 1);
            __builtin_prefetch(end + 63, 1);
        }
    }

    // Pump side: descriptor to watch, and a write of what is queued. Returns true while bytes
    // remain queued.
    int pollFd() const { return socket_.fd(); }
    bool drain();

private:
    // Comm lock held: what is queued goes behind the bytes being written.
    void takeQueued();
    // Comm lock held: queueEnd_ after a change of queue_.
    void noteQueueEnd() { queueEnd_.store(queue_.data() + queue_.size(), std::memory_order_relaxed); }
    // Writes from out_ what the socket takes. Comm lock held, or writing_ set by the pump.
    // False when the connection broke.
    bool writeOut();
    // Comm lock held; leaves the bytes queued while the pump writes.
    bool writeQueued();
    // Comm lock held: what writeOut left behind, or the connection's end.
    void afterWrite(bool ok);
    size_t waitingBytes() const { return (writing_ ? outTaken_ : out_.size() - outHead_) + queue_.size(); }
    void markFailed(const char* why);

    // What a send touches comes first, in two cache lines of its own: a message to a crowd
    // goes to many connections in a row, and their states lie far apart.
    alignas(64) std::mutex m_;
    std::atomic<bool> connected_{false};
    std::atomic<bool> failed_{false};
    bool writing_ = false;
    bool registered_ = false;  // known to the pump
    bool noted_ = false;       // handed to the pump for its next round
    int sentCount_ = 0;
    size_t queueBound_;
    CommPump* pump_;
    // Bytes not yet taken by the socket: out_ from outHead_ on, then queue_. New packets go into
    // queue_; out_ is the writer's. While writing_ the pump writes out_ without the lock, so a
    // send never waits for a socket, and nobody else touches out_.
    std::vector<unsigned char> queue_;
    std::vector<unsigned char> out_;
    size_t outHead_ = 0;
    size_t outTaken_ = 0;  // what out_ held when the pump took it
    // Where queue_ ends, noted at each change for prefetchQueueEnd; never read through.
    std::atomic<const unsigned char*> queueEnd_{nullptr};

    int clientId_ = 0;
    std::string address_;
    net::TcpSocket socket_;
    int connectStarted_ = 0;
    int port_;
    std::atomic<int>* deadFlag_ = nullptr;
    std::string writeError_;
    bool adopted_ = false;
};
