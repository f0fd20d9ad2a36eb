#include "server/net/CommPump.h"

#include <cstdint>
#include <vector>

#include "platform/log/Diag.h"
#include "server/net/QEL_SOCK_ServerComm.h"

namespace {
std::atomic<CommPump*> activePump{nullptr};
thread_local bool deferSends = false;
}  // namespace

void CommPump::deferSendsOnThisThread(bool on) {
    deferSends = on;
}

bool CommPump::sendsDeferredHere() {
    return deferSends;
}

void CommPump::passEnded() {
    CommPump* pump = activePump.load();
    if (pump && pump->notedWaiting_.load()) pump->wake_.signal();
}

void CommPump::noteWrite(QEL_SOCK_ServerComm* comm) {
    std::lock_guard<std::mutex> lock(m_);
    noted_.insert(comm);
    notedWaiting_ = true;
}

void CommPump::watch(QEL_SOCK_ServerComm* comm, bool more) {
    std::string err;
    if (more) {
        if (pending_.insert(comm).second &&
            !poller_.add(comm->pollFd(), net::Poller::WRITABLE, reinterpret_cast<uintptr_t>(comm), err))
            diagOut("Comm Pump Error[%s]\n", err.c_str());
    } else if (pending_.erase(comm)) {
        poller_.remove(comm->pollFd());
    }
}

void CommPump::writeNoted() {
    if (!notedWaiting_.exchange(false)) return;
    std::unordered_set<QEL_SOCK_ServerComm*> round;
    round.swap(noted_);
    notedRounds_.fetch_add(1);
    for (QEL_SOCK_ServerComm* c : round) watch(c, c->drain());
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
    noted_.erase(comm);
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
        // The wake-up first: one that comes after it finds notedWaiting_ set again.
        wake_.drain();
        std::lock_guard<std::mutex> lock(m_);
        writeNoted();
        for (const net::Poller::Event& e : events) {
            if (e.key == 0) continue;
            auto* c = reinterpret_cast<QEL_SOCK_ServerComm*>(static_cast<uintptr_t>(e.key));
            // Gone (or replaced) since the wait: forget() has taken it out.
            if (!pending_.count(c)) continue;
            if (!c->drain()) watch(c, false);
        }
    }
}
