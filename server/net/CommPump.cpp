#include "server/net/CommPump.h"

#include <cstdint>
#include <vector>

#include "platform/log/Diag.h"
#include "server/net/QEL_SOCK_ServerComm.h"

namespace {
std::atomic<CommPump*> activePump{nullptr};
}

CommPump::~CommPump() {
    stop();
}

CommPump* CommPump::active() {
    return activePump.load();
}

bool CommPump::start() {
    if (thread_.joinable()) return true;
    std::string err;
    if (!wake_.valid() || !poller_.valid() || !poller_.add(wake_.fd(), net::Poller::READABLE, 0, err)) {
        diagOut("Comm Pump Error[no wake descriptor]\n");
        return false;
    }
    stop_ = false;
    thread_ = std::thread([this] { run(); });
    activePump.store(this);
    return true;
}

void CommPump::stop() {
    CommPump* self = this;
    activePump.compare_exchange_strong(self, nullptr);
    if (!thread_.joinable()) return;
    stop_ = true;
    wake_.signal();
    thread_.join();
}

void CommPump::wantWrite(QEL_SOCK_ServerComm* comm) {
    std::lock_guard<std::mutex> lock(m_);
    if (!pending_.insert(comm).second) return;
    // A waiting epoll_wait sees the new member at once: no wake-up is needed.
    std::string err;
    if (!poller_.add(comm->pollFd(), net::Poller::WRITABLE, reinterpret_cast<uintptr_t>(comm), err))
        diagOut("Comm Pump Error[%s]\n", err.c_str());
}

void CommPump::forget(QEL_SOCK_ServerComm* comm) {
    std::lock_guard<std::mutex> lock(m_);
    if (pending_.erase(comm)) poller_.remove(comm->pollFd());
}

void CommPump::run() {
    std::vector<net::Poller::Event> events;
    while (!stop_) {
        std::string err;
        int n = poller_.wait(events, 256, 200, err);
        if (n < 0) {
            diagOut("Comm Pump Error[%s]\n", err.c_str());
            continue;
        }
        std::lock_guard<std::mutex> lock(m_);
        for (const net::Poller::Event& e : events) {
            if (e.key == 0) {
                wake_.drain();
                continue;
            }
            auto* c = reinterpret_cast<QEL_SOCK_ServerComm*>(static_cast<uintptr_t>(e.key));
            // Gone (or replaced) since the wait: forget() has taken it out.
            if (!pending_.count(c)) continue;
            if (!c->drain()) {
                pending_.erase(c);
                poller_.remove(c->pollFd());
            }
        }
    }
}
