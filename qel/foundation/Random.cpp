#include "qel/foundation/Random.h"

#include <atomic>
#include <mutex>

#include "platform/clock/Clock.h"

namespace {

// Process-wide seeding policy. Each change bumps the generation, which makes every thread
// reseed before its next draw.
std::atomic<uint32_t> seedGeneration{1};
std::atomic<bool> fixedSeedOn{false};
std::atomic<uint32_t> fixedSeedValue{0};
std::atomic<uint32_t> threadCounter{0};

std::atomic<QEL_RandomOverride*> currentOverride{nullptr};
std::mutex& overrideMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}

struct ThreadGenerator {
    uint32_t state = 0;
    uint32_t generation = 0;  // 0: never seeded
};
thread_local ThreadGenerator gen;

void seedIfNeeded() {
    uint32_t g = seedGeneration.load(std::memory_order_acquire);
    if (gen.generation == g) return;
    gen.generation = g;
    if (fixedSeedOn.load(std::memory_order_acquire)) {
        gen.state = fixedSeedValue.load(std::memory_order_relaxed);
    } else {
        // Threads started in the same millisecond still get different sequences.
        uint32_t n = threadCounter.fetch_add(1, std::memory_order_relaxed);
        gen.state = tickCount() ^ (n * 0x9E3779B9u);
    }
}

}  // namespace

int QEL_Random::generatorRange(int a, int b) {
    if (a == b) return a;
    uint32_t r = static_cast<uint32_t>(QEL_Random::draw());
    int lo = a < b ? a : b;
    int hi = a < b ? b : a;
    uint32_t span = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1u;  // 0: all 2^32 values
    uint32_t offset = span == 0 ? r : r % span;
    return static_cast<int>(static_cast<uint32_t>(lo) + offset);
}

void QEL_Random::seed(uint32_t s) {
    gen.generation = seedGeneration.load(std::memory_order_acquire);
    gen.state = s;
}

void QEL_Random::setFixedSeed(uint32_t s) {
    fixedSeedValue.store(s, std::memory_order_relaxed);
    fixedSeedOn.store(true, std::memory_order_release);
    seedGeneration.fetch_add(1, std::memory_order_acq_rel);
}

void QEL_Random::useClockSeed() {
    fixedSeedOn.store(false, std::memory_order_release);
    seedGeneration.fetch_add(1, std::memory_order_acq_rel);
}

int QEL_Random::draw() {
    seedIfNeeded();
    gen.state = gen.state * 214013u + 2531011u;
    return static_cast<int>((gen.state >> 16) & 0x7FFFu);
}

int QEL_Random::range(int a, int b) {
    int lo = a < b ? a : b;
    int hi = a < b ? b : a;
    if (currentOverride.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> guard(overrideMutex());
        QEL_RandomOverride* o = currentOverride.load(std::memory_order_relaxed);
        int result = 0;
        if (o && o->overrideRange(a, b, lo, hi, result)) return result;
    }
    return generatorRange(a, b);
}

QEL_RandomOverride* QEL_Random::setOverride(QEL_RandomOverride* o) {
    std::lock_guard<std::mutex> guard(overrideMutex());
    return currentOverride.exchange(o, std::memory_order_acq_rel);
}
