#include "server/net/CommPump.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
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
constexpr std::chrono::milliseconds ROUND{15};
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

CommPump::CommPump(int writers) {
    const int n = writers > 0 ? writers : defaultWriters();
    for (int i = 0; i < n; ++i) writers_.push_back(std::make_unique<Writer>());
}

int CommPump::defaultWriters() {
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(cores / 4), 1, 4);
}

CommPump::Writer& CommPump::writerOf(const QEL_SOCK_ServerComm* comm) {
    // Connections are allocated apart: the address's bits above the allocation's alignment,
    // mixed, spread them evenly.
    const uint64_t h = (reinterpret_cast<uintptr_t>(comm) >> 4) * 0x9E3779B97F4A7C15ull;
    return *writers_[(h >> 32) % writers_.size()];
}

void CommPump::handOver(bool everything) {
    // Each connection's staged bytes join its queue under its lock, taken once here. One its
    // writer has not begun to write since its last hand-over is still in the writer's round to
    // come: it keeps its staged bytes, and stays noted, for a later hand-over (unless everything
    // goes), so that a busy writer costs the world thread no lock on a connection it works on.
    size_t kept = 0;
    for (QEL_SOCK_ServerComm* c : noted) {
        if (!everything && c->awaitingPump()) {
            noted[kept++] = c;
            continue;
        }
        c->handStaged(true);
        writerOf(c).handing.push_back(c);
    }
    noted.resize(kept);
    freshNoted = 0;
    for (auto& wp : writers_) {
        Writer& w = *wp;
        if (w.handing.empty()) continue;
        bool wake;
        {
            std::lock_guard<std::mutex> lock(w.handMutex);
            w.handed.insert(w.handed.end(), w.handing.begin(), w.handing.end());
            // Only the hand-over that finds none waiting wakes the writer: the later ones before
            // it takes its round go into the same round, so a busy writer costs the world thread
            // no wake-up call per group.
            wake = !w.notedWaiting.exchange(true);
        }
        w.handing.clear();
        if (wake) w.wake.signal();
    }
}

void CommPump::watch(Writer& w, QEL_SOCK_ServerComm* comm, bool more) {
    std::string err;
    if (more) {
        if (w.pending.insert(comm).second &&
            !w.poller.add(comm->pollFd(), net::Poller::WRITABLE, reinterpret_cast<uintptr_t>(comm), err))
            diagOut("Comm Pump Error[%s]\n", err.c_str());
    } else if (w.pending.erase(comm)) {
        w.poller.remove(comm->pollFd());
    }
}

void CommPump::writeNoted(Writer& w) {
    if (!w.notedWaiting.exchange(false)) return;
    std::vector<QEL_SOCK_ServerComm*> round;
    {
        std::lock_guard<std::mutex> lock(w.handMutex);
        round.swap(w.handed);
    }
    notedRounds_.fetch_add(1);
    // A connection noted twice is written once; its second drain finds nothing more to write.
    for (QEL_SOCK_ServerComm* c : round) watch(w, c, c->drain());
}

CommPump::~CommPump() {
    stop();
}

CommPump* CommPump::active() {
    return activePump.load();
}

bool CommPump::start() {
    if (running_) return true;
    for (auto& wp : writers_) {
        Writer& w = *wp;
        std::string err;
        if (!w.wake.valid() || !w.poller.valid() || !w.poller.add(w.wake.fd(), net::Poller::READABLE, 0, err)) {
            diagOut("Comm Pump Error[no wake descriptor]\n");
            return false;
        }
    }
    stop_ = false;
    for (auto& wp : writers_) {
        Writer& w = *wp;
        w.thread = std::thread([this, &w] { run(w); });
    }
    running_ = true;
    activePump.store(this);
    return true;
}

void CommPump::stop() {
    CommPump* self = this;
    activePump.compare_exchange_strong(self, nullptr);
    if (!running_) return;
    stop_ = true;
    for (auto& wp : writers_) wp->wake.signal();
    for (auto& wp : writers_)
        if (wp->thread.joinable()) wp->thread.join();
    running_ = false;
}

void CommPump::wantWrite(QEL_SOCK_ServerComm* comm) {
    Writer& w = writerOf(comm);
    std::lock_guard<std::mutex> lock(w.m);
    if (!w.pending.insert(comm).second) return;
    // A waiting epoll_wait sees the new member at once: no wake-up is needed.
    std::string err;
    if (!w.poller.add(comm->pollFd(), net::Poller::WRITABLE, reinterpret_cast<uintptr_t>(comm), err))
        diagOut("Comm Pump Error[%s]\n", err.c_str());
}

void CommPump::forget(QEL_SOCK_ServerComm* comm) {
    std::lock_guard<std::mutex> notedLock(notedMutex);
    noted.erase(std::remove(noted.begin(), noted.end(), comm), noted.end());
    Writer& w = writerOf(comm);
    std::lock_guard<std::mutex> lock(w.m);
    {
        std::lock_guard<std::mutex> hand(w.handMutex);
        w.handed.erase(std::remove(w.handed.begin(), w.handed.end(), comm), w.handed.end());
    }
    if (w.pending.erase(comm)) w.poller.remove(comm->pollFd());
}

void CommPump::run(Writer& w) {
    using Clock = std::chrono::steady_clock;
    std::vector<net::Poller::Event> events;
    // A writer's rounds of handed connections begin ROUND_MS apart at the closest. Every world
    // pass hands its connections over, thousands of passes a second in a crowd: a writer that
    // wrote each connection after each of them would send a few bytes a call, and the more
    // room the machine had, the smaller its sends. A connection handed over meanwhile joins the
    // next round with all that came for it.
    Clock::time_point lastRound = Clock::now() - ROUND;
    while (!stop_) {
        int timeoutMs = 200;
        if (w.notedWaiting.load()) {
            const auto left = ROUND - (Clock::now() - lastRound);
            timeoutMs = left.count() <= 0
                            ? 0
                            : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
        }
        std::string err;
        int n = w.poller.wait(events, 256, timeoutMs, err);
        if (n < 0) {
            diagOut("Comm Pump Error[%s]\n", err.c_str());
            continue;
        }
        // The wake-up first: one that comes after it finds notedWaiting set again.
        w.wake.drain();
        std::lock_guard<std::mutex> lock(w.m);
        const Clock::time_point now = Clock::now();
        if (now - lastRound >= ROUND && w.notedWaiting.load()) {
            lastRound = now;
            writeNoted(w);
        }
        for (const net::Poller::Event& e : events) {
            if (e.key == 0) continue;
            auto* c = reinterpret_cast<QEL_SOCK_ServerComm*>(static_cast<uintptr_t>(e.key));
            // Gone (or replaced) since the wait: forget() has taken it out.
            if (!w.pending.count(c)) continue;
            if (!c->drain()) watch(w, c, false);
        }
    }
}
