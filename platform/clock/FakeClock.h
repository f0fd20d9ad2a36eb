// A clock that moves only when a test says so. Installs itself while it lives.
#pragma once

#include <atomic>

#include "platform/clock/Clock.h"

class FakeClock : public ClockSource {
public:
    explicit FakeClock(uint32_t start = 1000) : value_(start) { previous_ = setClockSource(this); }
    ~FakeClock() override { setClockSource(previous_); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    uint32_t now() override { return value_.load(); }
    void set(uint32_t v) { value_.store(v); }
    void advance(uint32_t ms) { value_.fetch_add(ms); }

private:
    std::atomic<uint32_t> value_;
    ClockSource* previous_;
};
