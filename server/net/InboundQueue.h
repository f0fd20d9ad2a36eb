// Received work on its way from the read thread to the world thread: connect frames and
// received messages. The read thread adds to the queue under the queue's own short lock (never
// the time-request queue lock, which a world pass holds for its whole length); the world thread
// takes everything out at the start of each pass of the time-request queue and runs it in the
// order it arrived, as a request due at once would run. What the read thread received in one
// turn is added together with one wake-up of the world thread.
//
// Each item is stamped with the tick it arrived at, and runs where a request due at that tick
// would: a time request that was due before an item arrived runs before it. So when items pile
// up while a long pass runs, the pass after it runs those that came before the earliest overdue
// request, then the requests, and the rest in the pass after (at once, in order).
//
// One client cannot hold the others up: an item over its client's budget for the pass keeps
// itself, and it and the later items of that client wait for the next pass, in order.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class InboundItem {
public:
    virtual ~InboundItem() = default;
    virtual int inboundClientId() const = 0;
    // World thread, inside a pass. True when the item is done (it has deleted itself); false
    // when it has kept itself, whole or in part, for the next pass.
    virtual bool runInbound() = 0;
    // After runInbound kept the item: true when it waits for something other than the next pass
    // (its client's log-in check), so that it does not keep the world thread passing.
    virtual bool inboundParked() const { return false; }

private:
    friend class InboundQueue;
    uint32_t arrival_ = 0;  // the tick the queue took the item at
};

class InboundQueue {
public:
    // The one queue; its first use makes every time-request pass run it.
    static InboundQueue& get();

    // Any thread. The item waits for the world thread; the world thread is woken unless a Batch
    // is open on this thread, in which case the item goes in with the batch.
    void push(InboundItem* item);

    // What one thread adds while a Batch is open goes in when it closes, with one wake-up.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

    // World thread (the pass hook): runs every item that waits.
    void drain();
    // World thread: what waited parked may go on; the next pass runs it.
    void wakeHeld();
    // Whether items wait (for the world thread's sleep).
    bool pending() const { return pending_.load(); }
    // World thread, after drain: the arrival of the first item left for a request due before
    // it came; false when none was.
    bool carriedSince(uint32_t& tick) const;
    // Counts the passes that ran items; a client's budget is per pass.
    uint64_t passSerial() const { return passSerial_; }
    // True while drain runs items (on the world thread).
    bool draining() const { return draining_; }
    // Forgets every waiting item without running it; their owners delete them (the end of the
    // server, tests).
    void clear();
    size_t waiting();

private:
    InboundQueue() = default;

    mutable std::mutex m_;  // a leaf lock: held only to add or take items
    std::vector<InboundItem*> queue_;
    std::vector<InboundItem*> carried_;  // world thread: items kept for the next pass
    size_t timedFrom_ = SIZE_MAX;        // world thread: where those left for a request begin
    std::atomic<bool> pending_{false};
    uint64_t passSerial_ = 0;
    bool draining_ = false;
};
