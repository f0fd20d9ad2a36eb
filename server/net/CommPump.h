// The network side's writer: one thread that waits until connect-back sockets with queued
// bytes can take more and hands them the room. A send is written straight to the socket by the
// thread that sends when nothing waits before it; only what the socket did not take comes here,
// and the pump watches the writability of those connections alone (an epoll set they join
// while they have bytes queued). The world thread never waits for a client's socket.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <unordered_set>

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
    // A connection that goes: after this returns the pump no longer touches it.
    void forget(QEL_SOCK_ServerComm* comm);

    // The pump new connections use; null while none runs.
    static CommPump* active();

private:
    void run();

    std::mutex m_;                                      // taken before a connection's own lock
    std::unordered_set<QEL_SOCK_ServerComm*> pending_;  // the ones in the epoll set
    net::Poller poller_;
    net::WakeFd wake_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
