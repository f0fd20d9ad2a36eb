// Small rate rules of the network side, for one thread each: a gate that lets a repeated
// diagnostic through at most once an interval, a token bucket that bounds how often one
// source may cause an action, and the rate of what one sender makes the server send to others.
// Times are tick counts in milliseconds.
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
    // Takes amount tokens when there are that many.
    bool take(uint32_t now, double amount = 1.0) {
        if (!has(now, amount)) return false;
        tokens_ -= amount;
        return true;
    }
    // Whether amount tokens are there now; takes none.
    bool has(uint32_t now, double amount) {
        refill(now);
        return tokens_ >= amount;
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

// Messages one sender has the server pass on to others (chat, notices): at most so many
// messages and so many bytes a second, each with a burst. A message too big for the byte burst
// never passes.
class SenderRate {
public:
    SenderRate(double messagesPerSecond, double messageBurst, double bytesPerSecond, double byteBurst)
        : messages_(messagesPerSecond, messageBurst), bytes_(bytesPerSecond, byteBurst) {}
    // True when a message of that many bytes may go now; it is then counted against both rates.
    bool allow(uint32_t now, int bytes) {
        if (!messages_.has(now, 1.0) || !bytes_.has(now, bytes)) return false;
        messages_.take(now);
        bytes_.take(now, bytes);
        return true;
    }

private:
    TokenBucket messages_;
    TokenBucket bytes_;
};
