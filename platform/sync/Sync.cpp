/*
 * Builds the event from a flag and a condition variable. A set with no waiter stays in the flag
 * for the next wait, and several such sets release only one.
 */
#include "platform/sync/Sync.h"

#include <chrono>

void AutoResetEvent::set() {
    {
        std::lock_guard<std::mutex> lock(m_);
        signalled_ = true;
    }
    cv_.notify_one();
    if (alsoWake_) alsoWake_();
}

bool AutoResetEvent::wait(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(m_);
    if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return signalled_; }))
        return false;
    signalled_ = false;
    return true;
}

void AutoResetEvent::waitForever() {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [this] { return signalled_; });
    signalled_ = false;
}
