// Time requests: the one process-wide queue that drives every timed action. An object that
// wants to be called later owns a QEL_TimeReq, schedules it with a due time, a callback and a
// value, and is called back when a pass of QEL_TimeReq::runDue finds it due.
//
// The queue is an intrusive ordered tree keyed by (due time, scheduling sequence): scheduling
// is logarithmic instead of a walk of a sorted list, and ties still fire first in, first out.
// Due times are compared through signed 32-bit differences, so ordering survives the wrap of
// the tick count as long as everything pending lies within 2^31 - 1 ms of everything else.
// Nothing is allocated per request: the tree's links live inside the request.
//
// Threads: any thread may schedule, cancel, destroy and ask for the next due time; one thread
// runs the passes. One recursive lock (queueLock) guards the queue and is held for the whole
// of a pass, callbacks included, so a callback may re-enter the queue on the pass thread.
// The registered wake event is signalled after the lock is released.
#pragma once

#include <boost/intrusive/set_hook.hpp>
#include <cstdint>

#include "platform/sync/Sync.h"

// A time in milliseconds of the tick count: absolute (a reading of tickCount) or a delay
// relative to the moment it is used.
struct QEL_Time {
    int absolute = 1;
    uint32_t millis = 0;

    static QEL_Time delay(int ms) {
        QEL_Time t;
        t.setMillis(ms);
        return t;
    }
    static QEL_Time at(uint32_t tick) {
        QEL_Time t;
        t.millis = tick;
        return t;
    }

    void setSeconds(int s) {
        absolute = 0;
        millis = static_cast<uint32_t>(s) * 1000u;
    }
    void setMillis(int ms) {
        absolute = 0;
        millis = static_cast<uint32_t>(ms);
    }
    void setNow();
    uint32_t getMillis() const { return millis; }
    // millis - other.millis across the wrap; the absolute flags are not looked at.
};

// Anything a time request or a widget calls back.
class QEL_Callback {
public:
    virtual void callback(int code) = 0;
    virtual ~QEL_Callback() = default;
};

class QEL_TimeReq {
public:
    QEL_TimeReq();
    virtual ~QEL_TimeReq();  // cancels
    QEL_TimeReq(const QEL_TimeReq&) = delete;
    QEL_TimeReq& operator=(const QEL_TimeReq&) = delete;

    // (Re)queues the request: a queued one is taken out first. A relative time is added to the
    // tick count read now; a delay of 0 or less is due at once. Signals the wake event.
    void schedule(const QEL_Time& when, QEL_Callback* callback, int value);
    // Takes the request out of the queue; nothing when it is not queued.
    void cancel();

    bool isQueued() const { return queued_ != 0; }
    const QEL_Time& getDue() const { return due_; }
    int getValue() const { return value_; }
    QEL_Callback* getCallback() const { return callback_; }

    // The head's due time into out; false (out untouched) when the queue is empty.
    static bool nextDue(QEL_Time& out);
    // How long a waiting thread may sleep: the time until the head is due, between 0 and cap;
    // cap when the queue is empty.
    static uint32_t msUntilNextDue(uint32_t capMs);
    // Fires every due request, in order; returns how many fired.
    static int runDue();
    // The event that schedule signals and runDue resets; null for none. Once it returns, the
    // previous event is no longer touched and may be destroyed.
    static void setWakeEvent(AutoResetEvent* event);
    // Work that is not a request but runs like one: every pass calls hook first, on the pass
    // thread with the lock held, and msUntilNextDue gives 0 while pending() says work waits.
    // When the hook leaves work waiting, waitingSince gives the tick the first of it came at:
    // the pass then runs only the requests due no later than that, and the rest after that
    // work, as if it were a request due then. The network's inbound messages run this way.
    // Null for none.
    static void setPassHook(void (*hook)(), bool (*pending)(), bool (*waitingSince)(uint32_t& tick) = nullptr);
    // Signals the wake event without touching the queue (for the pass hook's producers).
    static void signalWake();
    // The queue's recursive lock, for code that must act on several requests atomically.
    static CriticalSection& queueLock();
    static int pendingCount();

    // Test support: takes every request out of the queue, forgets the wake event and
    // restarts the scheduling sequence, so that test cases do not see each other's requests.
    static void resetForTests();

private:
    friend struct TimeReqQueue;
    friend struct TimeReqOrder;

    void unlink();  // lock held
    void fire();    // lock held

    boost::intrusive::set_member_hook<boost::intrusive::link_mode<boost::intrusive::normal_link>> hook_;
    int queued_ = 0;
    int value_ = 0;
    QEL_Callback* callback_ = nullptr;
    QEL_Time due_;
    uint64_t seq_ = 0;  // ties on due time keep scheduling order
};
