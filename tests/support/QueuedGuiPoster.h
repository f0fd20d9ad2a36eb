// A poster for tests without a display: posted calls wait in a queue until the test (or a thread
// standing in for the user-interface thread) drains it.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "platform/ui/GuiPoster.h"

class QueuedGuiPoster : public GuiPoster {
public:
    void post(std::function<void()> call) override;
    // Runs every call waiting now, in order, without holding the queue lock while one runs (a call
    // may post again; that one waits for the next drain). Answers how many ran.
    int drain();
    size_t waiting() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
};
