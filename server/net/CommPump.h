// The network side's writer: one thread that waits until connect-back sockets with queued
// bytes can take more and hands them the room. On the world thread a send only appends to its
// connection's staging buffer (no lock) and notes the connection; every 32 noted connections new
// to the pass and after each pass the world thread moves each noted connection's staged bytes
// into its queue (one lock per connection; one the pump has yet to write keeps them for a later
// hand-over) and hands them over, and the pump writes each one's whole queue with one send. Other threads'
// sends are written straight to the socket when nothing waits before them. What a socket did not
// take stays queued, and the pump watches the writability of those connections alone (an epoll
// set they join while they have bytes queued). The world thread never waits for a client's
// socket and makes no send calls of its own.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/net/Socket.h"

class QEL_SOCK_ServerComm;

class CommPump {
public:
    CommPump() = default;
    ~CommPump();
    CommPump(const CommPump&) = delete;
    CommPump& operator=(const CommPump&) = delete;

    bool start();
    // Ends the thread (through its wake descriptor) and joins it.
    void stop();
    bool running() const { return thread_.joinable(); }

    // A connection with queued bytes; called without the connection's lock.
    void wantWrite(QEL_SOCK_ServerComm* comm);
    // World thread: a connection whose staging buffer has bytes for the pump (its first since
    // the last hand-over); called without the connection's lock. The pump gets the noted
    // connections in groups and at the pass's end, their staged bytes in their queues.
    void noteWrite(QEL_SOCK_ServerComm* comm);
    // A connection that goes: after this returns neither the pump nor a hand-over touches it.
    void forget(QEL_SOCK_ServerComm* comm);

    // The world thread's passes: while on, this thread's sends only stage and note their
    // connection (when a pump runs); passEnded hands the rest of the pass's connections over,
    // and so does turning it off. One thread stages at a time (the world thread).
    static void deferSendsOnThisThread(bool on);
    static bool sendsDeferredHere();
    static void passEnded();
    // Times the pump was handed noted connections, and connections written for them.
    uint64_t notedRounds() const { return notedRounds_.load(); }

    // The pump new connections use; null while none runs.
    static CommPump* active();

private:
    void run();
    // Pump mutex held.
    void writeNoted();
    // World thread, noting lock held: the connections noted so far, their staged bytes queued,
    // go to the pump, which is woken; everything: those still in the pump's round too.
    void handOver(bool everything);
    static void handOverStaged(bool everything);
    void watch(QEL_SOCK_ServerComm* comm, bool more);

    std::mutex m_;                                      // taken before a connection's own lock
    std::unordered_set<QEL_SOCK_ServerComm*> pending_;  // the ones in the epoll set
    // Handed over by the world thread and not yet written. The hand-over lock is a leaf, taken
    // inside the pump mutex by the pump and by forget, alone by the world thread.
    std::mutex handMutex_;
    std::vector<QEL_SOCK_ServerComm*> handed_;
    std::vector<QEL_SOCK_ServerComm*> handing_;  // a hand-over's, under the noting lock
    std::atomic<bool> notedWaiting_{false};
    std::atomic<uint64_t> notedRounds_{0};
    net::Poller poller_;
    net::WakeFd wake_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
