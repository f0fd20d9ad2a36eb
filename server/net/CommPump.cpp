#include "server/net/CommPump.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/log/Diag.h"
#include "server/net/QEL_SOCK_ServerComm.h"

namespace {
std::atomic<CommPump*> activePump{nullptr};
thread_local bool deferSends = false;
// Connections the world thread noted and has not handed over yet, under the noting lock: the
// world thread takes it once per connection noted and for each hand-over, and forget takes it so
// that a connection destroyed on another thread (between a pass and its hand-over) leaves the
// list before it goes. Taken before the pump mutex, a connection's lock and the hand-over lock.
std::mutex notedMutex;
std::vector<QEL_SOCK_ServerComm*> noted;
// A long pass hands its connections over in groups of this many not handed over before in the
// pass, so that the first of them are written while the pass goes on. A connection staged to
// again after its group waits for the next group or the pass's end: a message for a crowd then
// costs no hand-over per few recipients.
constexpr size_t HAND_OVER_EVERY = 32;
uint64_t passSerial = 1;  // under the noting lock
size_t freshNoted = 0;    // noted and new to this pass, since the last hand-over
}  // namespace

void CommPump::deferSendsOnThisThread(bool on) {
    // Everything staged goes to the queues before this thread's sends are written at once.
    if (!on) handOverStaged(true);
    deferSends = on;
}

bool CommPump::sendsDeferredHere() {
    return deferSends;
}

void CommPump::passEnded() {
    handOverStaged(false);
}

void CommPump::handOverStaged(bool everything) {
    // Only the staging thread hands its connections over.
    if (!deferSends) return;
    std::lock_guard<std::mutex> lock(notedMutex);
    ++passSerial;
    freshNoted = 0;
    if (noted.empty()) return;
    if (CommPump* pump = activePump.load()) {
        pump->handOver(everything);
        return;
    }
    // No pump runs any more: the bytes wait in their queues for a later send or the end.
    for (QEL_SOCK_ServerComm* c : noted) c->handStaged(false);
    noted.clear();
}

void CommPump::noteWrite(QEL_SOCK_ServerComm* comm) {
    std::lock_guard<std::mutex> lock(notedMutex);
    noted.push_back(comm);
    if (comm->firstNoteInPass(passSerial) && ++freshNoted >= HAND_OVER_EVERY) handOver(false);
}

void CommPump::handOver(bool everything) {
    // Each connection's staged bytes join its queue under its lock, taken once here. One the
    // pump has not begun to write since its last hand-over is still in the pump's round to
    // come: it keeps its staged bytes, and stays noted, for a later hand-over (unless everything
    // goes), so that a busy pump costs the world thread no lock on a connection it works on.
    handing_.clear();
    size_t kept = 0;
    for (QEL_SOCK_ServerComm* c : noted) {
        if (!everything && c->awaitingPump()) {
            noted[kept++] = c;
            continue;
        }
        c->handStaged(true);
        handing_.push_back(c);
    }
    noted.resize(kept);
    freshNoted = 0;
    if (handing_.empty()) return;
    bool wake;
    {
        std::lock_guard<std::mutex> lock(handMutex_);
        handed_.insert(handed_.end(), handing_.begin(), handing_.end());
        // Only the hand-over that finds none waiting wakes the pump: the later ones before the
        // pump takes its round go into the same round, so a busy pump costs the world thread
        // no wake-up call per group.
        wake = !notedWaiting_.exchange(true);
    }
    if (wake) wake_.signal();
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
    std::vector<QEL_SOCK_ServerComm*> round;
    {
        std::lock_guard<std::mutex> lock(handMutex_);
        round.swap(handed_);
    }
    notedRounds_.fetch_add(1);
    // A connection noted twice is written once; its second drain finds nothing more to write.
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
    std::lock_guard<std::mutex> notedLock(notedMutex);
    noted.erase(std::remove(noted.begin(), noted.end(), comm), noted.end());
    std::lock_guard<std::mutex> lock(m_);
    {
        std::lock_guard<std::mutex> hand(handMutex_);
        handed_.erase(std::remove(handed_.begin(), handed_.end(), comm), handed_.end());
    }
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
