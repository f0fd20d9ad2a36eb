/*
 * Passes calls from posting threads to the draining one through a single queue guarded by a mutex.
 */
#include "tests/support/QueuedGuiPoster.h"

void QueuedGuiPoster::post(std::function<void()> call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
}

int QueuedGuiPoster::drain() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The swap takes the whole queue at once, so two drains cannot run the same call.
        batch.swap(calls_);
    }
    for (auto& call : batch) call();
    return static_cast<int>(batch.size());
}

size_t QueuedGuiPoster::waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_.size();
}
