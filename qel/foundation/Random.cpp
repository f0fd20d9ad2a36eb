/*
 * Gives each thread two separate generator states, one for ordinary draws and one for arrivals,
 * and seeds them lazily. A change of seeding policy raises a shared generation number; each state
 * compares its own copy before a draw and reseeds when they differ. The range and arrivalRange
 * calls ask an installed override first and fall back to the thread's generator.
 */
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
    // Allocated once and never deleted, so that a thread still drawing while static objects are
    // destroyed finds a live mutex.
    static std::mutex* m = new std::mutex;
    return *m;
}

struct ThreadGenerator {
    uint32_t state = 0;
    uint32_t generation = 0;  // 0: never seeded
    // Mixed into the seed, so that the sequences of one thread differ.
    uint32_t salt = 0;
};
thread_local ThreadGenerator gen;
thread_local ThreadGenerator arrivalGen{0, 0, 0xA5A5C3C3u};

void seedIfNeeded(ThreadGenerator& t) {
    uint32_t g = seedGeneration.load(std::memory_order_acquire);
    if (t.generation == g) return;
    t.generation = g;
    if (fixedSeedOn.load(std::memory_order_acquire)) {
        t.state = fixedSeedValue.load(std::memory_order_relaxed) ^ t.salt;
    } else {
        // Threads started in the same millisecond still get different sequences.
        uint32_t n = threadCounter.fetch_add(1, std::memory_order_relaxed);
        t.state = tickCount() ^ (n * 0x9E3779B9u) ^ t.salt;
    }
}

int drawFrom(ThreadGenerator& t) {
    seedIfNeeded(t);
    t.state = t.state * 214013u + 2531011u;
    return static_cast<int>((t.state >> 16) & 0x7FFFu);
}

// A value in the closed range from one raw draw (see generatorRange).
int reduce(uint32_t r, int a, int b) {
    int lo = a < b ? a : b;
    int hi = a < b ? b : a;
    // Unsigned arithmetic avoids signed overflow on wide ranges. With a = 5 and b = 3, lo is 3 and
    // span is 3; a draw of 7 gives offset 1 and the result 4.
    uint32_t span = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1u;  // 0: all 2^32 values
    uint32_t offset = span == 0 ? r : r % span;
    return static_cast<int>(static_cast<uint32_t>(lo) + offset);
}

bool overridden(int a, int b, int& result) {
    if (!currentOverride.load(std::memory_order_acquire)) return false;
    int lo = a < b ? a : b;
    int hi = a < b ? b : a;
    // The pointer is loaded again under the lock, because setOverride may have replaced it since
    // the first check. overrideRange runs with the lock held, so it must not call range,
    // arrivalRange or setOverride; generatorRange takes no lock.
    std::lock_guard<std::mutex> guard(overrideMutex());
    QEL_RandomOverride* o = currentOverride.load(std::memory_order_relaxed);
    return o && o->overrideRange(a, b, lo, hi, result);
}

}  // namespace

int QEL_Random::generatorRange(int a, int b) {
    // Equal bounds use up no draw, so the sequence does not advance.
    if (a == b) return a;
    return reduce(static_cast<uint32_t>(QEL_Random::draw()), a, b);
}

void QEL_Random::seed(uint32_t s) {
    for (ThreadGenerator* t : {&gen, &arrivalGen}) {
        // Marking the state as current keeps the next draw from reseeding over s; a later
        // setFixedSeed or useClockSeed still replaces it.
        t->generation = seedGeneration.load(std::memory_order_acquire);
        t->state = s ^ t->salt;
    }
}

void QEL_Random::setFixedSeed(uint32_t s) {
    fixedSeedValue.store(s, std::memory_order_relaxed);
    fixedSeedOn.store(true, std::memory_order_release);
    // Raised last: a thread that sees the new generation also sees the value and the flag stored
    // before it.
    seedGeneration.fetch_add(1, std::memory_order_acq_rel);
}

void QEL_Random::useClockSeed() {
    fixedSeedOn.store(false, std::memory_order_release);
    seedGeneration.fetch_add(1, std::memory_order_acq_rel);
}

int QEL_Random::draw() {
    return drawFrom(gen);
}

int QEL_Random::range(int a, int b) {
    int result = 0;
    if (overridden(a, b, result)) return result;
    return generatorRange(a, b);
}

int QEL_Random::arrivalRange(int a, int b) {
    int result = 0;
    if (overridden(a, b, result)) return result;
    if (a == b) return a;
    return reduce(static_cast<uint32_t>(drawFrom(arrivalGen)), a, b);
}

QEL_RandomOverride* QEL_Random::setOverride(QEL_RandomOverride* o) {
    std::lock_guard<std::mutex> guard(overrideMutex());
    return currentOverride.exchange(o, std::memory_order_acq_rel);
}
