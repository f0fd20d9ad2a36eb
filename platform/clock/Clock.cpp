/*
 * Reads ticks from an installed ClockSource if there is one, otherwise from the steady clock; the
 * source is a single atomic pointer shared by all callers.
 */
#include "platform/clock/Clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {
std::atomic<ClockSource*> currentSource{nullptr};
}

uint32_t tickCount() {
    if (ClockSource* s = currentSource.load(std::memory_order_acquire)) return s->now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // Keeps the low 32 bits, so 4294967296 ms reads as 0.
    return static_cast<uint32_t>(ms.count());
}

void sleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

ClockSource* setClockSource(ClockSource* source) {
    return currentSource.exchange(source, std::memory_order_acq_rel);
}
