// Small rate rules of the network side, for one thread each: a gate that lets a repeated
// diagnostic through at most once an interval, and a token bucket that bounds how often one
// source may cause an action. Times are tick counts in milliseconds.
#pragma once

#include <cstdint>

class RateGate {
public:
    explicit RateGate(uint32_t intervalMs = 1000) : intervalMs_(intervalMs) {}
    // True when the interval since the last let-through has passed; otherwise counts a refusal.
    bool allow(uint32_t now) {
        if (passed_ && static_cast<int32_t>(now - last_) < static_cast<int32_t>(intervalMs_)) {
            ++suppressed_;
            return false;
        }
        passed_ = true;
        last_ = now;
        lastSuppressed_ = suppressed_;
        suppressed_ = 0;
        return true;
    }
    // Refusals between the last two let-throughs.
    int suppressedBefore() const { return lastSuppressed_; }

private:
    uint32_t intervalMs_;
    uint32_t last_ = 0;
    bool passed_ = false;
    int suppressed_ = 0;
    int lastSuppressed_ = 0;
};

class TokenBucket {
public:
    TokenBucket() = default;
    TokenBucket(double perSecond, double burst) : perMs_(perSecond / 1000.0), burst_(burst), tokens_(burst) {}
    // Takes one token when there is one.
    bool take(uint32_t now) {
        refill(now);
        if (tokens_ < 1.0) return false;
        tokens_ -= 1.0;
        return true;
    }
    // Full again (no recent use): the owner may forget it.
    bool full(uint32_t now) {
        refill(now);
        return tokens_ >= burst_;
    }

private:
    void refill(uint32_t now) {
        if (started_) {
            int32_t d = static_cast<int32_t>(now - last_);
            if (d > 0) tokens_ += d * perMs_;
            if (tokens_ > burst_) tokens_ = burst_;
        }
        started_ = true;
        last_ = now;
    }

    double perMs_ = 0.001;
    double burst_ = 1.0;
    double tokens_ = 1.0;
    uint32_t last_ = 0;
    bool started_ = false;
};
