// Locks and events. Stand in for the critical section (recursive), the mutex and the
// auto-reset event of the original. No named or cross-process objects, no manual-reset
// events: nothing here needs them. All of them satisfy BasicLockable where it applies,
// so std::lock_guard / std::unique_lock work with them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

class CriticalSection {
public:
    void lock() { m_.lock(); }
    void unlock() { m_.unlock(); }
    bool tryLock() { return m_.try_lock(); }

private:
    std::recursive_mutex m_;
};

class Mutex {
public:
    void lock() { m_.lock(); }
    void unlock() { m_.unlock(); }
    bool tryLock() { return m_.try_lock(); }

private:
    std::mutex m_;
};

// Signalled by set(); one waiter is released and the event resets itself.
class AutoResetEvent {
public:
    void set();
    // Waits until signalled or timeoutMs elapse; true when it was signalled.
    bool wait(uint32_t timeoutMs);
    void waitForever();
    // Called (on the setting thread, outside the event's lock) after every set, so that a thread
    // that waits for more than this event (a window system's queue) wakes too. Set it before
    // other threads can set the event.
    void setAlsoWake(void (*wake)()) { alsoWake_ = wake; }

private:
    void (*alsoWake_)() = nullptr;
    std::mutex m_;
    std::condition_variable cv_;
    bool signalled_ = false;
};
