// The network side's writers: a few threads, each owning a fixed share of the connections (by
// the connection's address), that wait until connect-back sockets with queued bytes can take
// more and hand them the room. On loopback a send also runs the receiving side's work, so one
// writer alone was the limit of a large crowd's round trips.
//
// On the world thread a send only appends to its connection's staging buffer (no lock) and
// notes the connection; every 32 noted connections new to the pass and after each pass the
// world thread moves each noted connection's staged bytes into its queue (one lock per
// connection; one its writer has yet to write keeps them for a later hand-over) and hands them
// to their writers. A writer's rounds begin 15 ms apart at the closest, and each writes every
// connection handed to it with one send of its whole queue. Other threads' sends are written
// straight to the socket when nothing waits before them. What a socket did not take stays
// queued, and its writer watches the writability of those connections alone (an epoll set
// they join while they have bytes queued). The world thread never waits for a client's socket
// and makes no send calls of its own.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/net/Socket.h"

class QEL_SOCK_ServerComm;

class CommPump {
public:
    // writers: the threads; 0 takes defaultWriters().
    explicit CommPump(int writers = 0);
    ~CommPump();
    CommPump(const CommPump&) = delete;
    CommPump& operator=(const CommPump&) = delete;

    bool start();
    // Ends the writers (through their wake descriptors) and joins them.
    void stop();
    bool running() const { return running_.load(); }
    // A quarter of the machine's cores, one to four.
    static int defaultWriters();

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
    // Rounds the writers took of handed connections, summed over the writers.
    uint64_t notedRounds() const { return notedRounds_.load(); }

    // The pump new connections use; null while none runs.
    static CommPump* active();

private:
    // One writer thread and the connections it owns.
    struct Writer {
        std::mutex m;                                      // taken before a connection's own lock
        std::unordered_set<QEL_SOCK_ServerComm*> pending;  // the ones in the epoll set
        // Handed over by the world thread and not yet written. The hand-over lock is a leaf,
        // taken inside the writer's mutex by the writer and by forget, alone by the world thread.
        std::mutex handMutex;
        std::vector<QEL_SOCK_ServerComm*> handed;
        std::vector<QEL_SOCK_ServerComm*> handing;  // a hand-over's, under the noting lock
        std::atomic<bool> notedWaiting{false};
        net::Poller poller;
        net::WakeFd wake;
        std::thread thread;
    };
    Writer& writerOf(const QEL_SOCK_ServerComm* comm);
    void run(Writer& w);
    // The writer's mutex held.
    void writeNoted(Writer& w);
    // World thread, noting lock held: the connections noted so far, their staged bytes queued,
    // go to their writers, which are woken; everything: those still in a writer's round too.
    void handOver(bool everything);
    static void handOverStaged(bool everything);
    static void watch(Writer& w, QEL_SOCK_ServerComm* comm, bool more);

    std::vector<std::unique_ptr<Writer>> writers_;
    std::atomic<uint64_t> notedRounds_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
};
