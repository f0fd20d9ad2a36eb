// The millisecond tick count and sleep. Stands in for the system tick count: a 32-bit
// value that wraps about every 49.7 days, so callers compare tick values only through
// signed differences. Tests replace the source with a FakeClock that they advance by hand.
// sleepMs always sleeps for real; it does not advance a fake clock.
#pragma once

#include <cstdint>

class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual uint32_t now() = 0;
};

uint32_t tickCount();
void sleepMs(uint32_t ms);

// Signed distance from b to a across the wrap: > 0 when a is later than b.
inline int32_t tickDiff(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

// Null restores the monotonic clock. Returns the previous source (null for the real one).
ClockSource* setClockSource(ClockSource* source);
