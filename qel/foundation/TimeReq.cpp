#include "qel/foundation/TimeReq.h"

#include <atomic>
#include <boost/intrusive/set.hpp>
#include <mutex>

#include "platform/clock/Clock.h"

void QEL_Time::setNow() {
    absolute = 1;
    millis = tickCount();
}

struct TimeReqOrder {
    bool operator()(const QEL_TimeReq& a, const QEL_TimeReq& b) const {
        int32_t d = tickDiff(a.due_.millis, b.due_.millis);
        return d < 0 || (d == 0 && a.seq_ < b.seq_);
    }
};

struct TimeReqQueue {
    using Hook = decltype(QEL_TimeReq::hook_);
    using Tree = boost::intrusive::multiset<
        QEL_TimeReq, boost::intrusive::member_hook<QEL_TimeReq, Hook, &QEL_TimeReq::hook_>,
        boost::intrusive::compare<TimeReqOrder>, boost::intrusive::constant_time_size<true>>;

    CriticalSection lock;
    Tree tree;
    QEL_TimeReq* cursor = nullptr;  // the request a running pass looks at next
    bool inPass = false;
    // The wake event has its own small lock, taken after the queue lock is released (or
    // inside it by a pass), so that once setWakeEvent returns nobody touches the old event.
    std::mutex wakeLock;
    AutoResetEvent* wake = nullptr;
    uint64_t nextSeq = 1;
    std::atomic<void (*)()> passHook{nullptr};
    std::atomic<bool (*)()> hookPending{nullptr};
    std::atomic<bool (*)(uint32_t&)> hookWaitingSince{nullptr};

    // Built on first use and never destroyed, so that requests inside static objects may
    // still cancel themselves while the process exits.
    static TimeReqQueue& get() {
        static TimeReqQueue* queue = new TimeReqQueue;
        return *queue;
    }

    void signalWake() {
        std::lock_guard<std::mutex> g(wakeLock);
        if (wake) wake->set();
    }
    void resetWake() {
        std::lock_guard<std::mutex> g(wakeLock);
        if (wake) wake->wait(0);  // consumes a pending signal
    }

    QEL_TimeReq* after(QEL_TimeReq& r) {
        auto it = tree.iterator_to(r);
        ++it;
        return it == tree.end() ? nullptr : &*it;
    }
};

QEL_TimeReq::QEL_TimeReq() {
    due_.absolute = 1;
    due_.millis = 0;
    TimeReqQueue::get();  // the lock exists before any thread needs it
}

QEL_TimeReq::~QEL_TimeReq() {
    cancel();
}

void QEL_TimeReq::schedule(const QEL_Time& when, QEL_Callback* callback, int value) {
    TimeReqQueue& q = TimeReqQueue::get();
    {
        std::lock_guard<CriticalSection> guard(q.lock);
        if (queued_) unlink();
        callback_ = callback;
        value_ = value;
        due_.millis = when.absolute ? when.millis : tickCount() + when.millis;
        due_.absolute = 1;
        seq_ = q.nextSeq++;
        // Most requests are due after everything pending; the hint makes that case constant.
        q.tree.insert(q.tree.end(), *this);
        queued_ = 1;
    }
    q.signalWake();
}

void QEL_TimeReq::cancel() {
    TimeReqQueue& q = TimeReqQueue::get();
    std::lock_guard<CriticalSection> guard(q.lock);
    if (queued_) unlink();
}

void QEL_TimeReq::unlink() {
    TimeReqQueue& q = TimeReqQueue::get();
    if (q.cursor == this) q.cursor = q.after(*this);
    q.tree.erase(q.tree.iterator_to(*this));
    queued_ = 0;
}

void QEL_TimeReq::fire() {
    unlink();
    // The callback may delete this request with its owner: read what it needs first.
    QEL_Callback* cb = callback_;
    int value = value_;
    if (cb) cb->callback(value);
}

bool QEL_TimeReq::nextDue(QEL_Time& out) {
    TimeReqQueue& q = TimeReqQueue::get();
    std::lock_guard<CriticalSection> guard(q.lock);
    if (q.tree.empty()) return false;
    out = q.tree.begin()->due_;
    return true;
}

uint32_t QEL_TimeReq::msUntilNextDue(uint32_t capMs) {
    if (bool (*pending)() = TimeReqQueue::get().hookPending.load()) {
        if (pending()) return 0;
    }
    QEL_Time next;
    if (!nextDue(next)) return capMs;
    int32_t d = tickDiff(next.millis, tickCount());
    if (d <= 0) return 0;
    return static_cast<uint32_t>(d) < capMs ? static_cast<uint32_t>(d) : capMs;
}

int QEL_TimeReq::runDue() {
    TimeReqQueue& q = TimeReqQueue::get();
    std::lock_guard<CriticalSection> guard(q.lock);
    // A callback that starts a pass of its own would lose the outer pass's cursor.
    if (q.inPass) return 0;
    q.inPass = true;
    if (void (*hook)() = q.passHook.load()) hook();
    // What the hook left waiting came at a tick of its own: requests due after it wait for it.
    uint32_t waitingSince = 0;
    bool (*since)(uint32_t&) = q.hookWaitingSince.load();
    const bool waiting = since && since(waitingSince);
    uint32_t now = tickCount();
    int count = 0;
    QEL_TimeReq* r = q.tree.empty() ? nullptr : &*q.tree.begin();
    while (r) {
        q.cursor = q.after(*r);
        if (tickDiff(r->due_.millis, now) > 0) break;
        if (waiting && tickDiff(r->due_.millis, waitingSince) > 0) break;
        r->fire();
        ++count;
        r = q.cursor;  // unlink keeps the cursor valid whatever the callback did
    }
    q.cursor = nullptr;
    q.inPass = false;
    q.resetWake();
    return count;
}

void QEL_TimeReq::setWakeEvent(AutoResetEvent* event) {
    TimeReqQueue& q = TimeReqQueue::get();
    std::lock_guard<std::mutex> g(q.wakeLock);
    q.wake = event;
}

void QEL_TimeReq::setPassHook(void (*hook)(), bool (*pending)(), bool (*waitingSince)(uint32_t&)) {
    TimeReqQueue& q = TimeReqQueue::get();
    std::lock_guard<CriticalSection> guard(q.lock);
    q.passHook.store(hook);
    q.hookPending.store(pending);
    q.hookWaitingSince.store(waitingSince);
}

void QEL_TimeReq::signalWake() {
    TimeReqQueue::get().signalWake();
}

CriticalSection& QEL_TimeReq::queueLock() {
    return TimeReqQueue::get().lock;
}

int QEL_TimeReq::pendingCount() {
    TimeReqQueue& q = TimeReqQueue::get();
    std::lock_guard<CriticalSection> guard(q.lock);
    return static_cast<int>(q.tree.size());
}

void QEL_TimeReq::resetForTests() {
    TimeReqQueue& q = TimeReqQueue::get();
    std::lock_guard<CriticalSection> guard(q.lock);
    while (!q.tree.empty()) q.tree.begin()->unlink();
    q.cursor = nullptr;
    q.nextSeq = 1;
    std::lock_guard<std::mutex> g(q.wakeLock);
    q.wake = nullptr;
}
