// Random numbers for every game rule. The generator is the classic runtime linear
// congruential one (state = state * 214013 + 2531011, results (state >> 16) & 0x7FFF), written
// here so that sequences do not depend on the C library. Each thread has its own state, seeded
// once: from the tick count, or from the fixed seed a setting or a test gives. Drawing never
// sleeps and never reseeds, so two draws in one millisecond differ.
//
// Tests replace the source of range() with a QEL_RandomOverride (tests/support/ScriptedRandom).
#pragma once

#include <cstdint>

// Takes over QEL_Random::range while installed. Called from any thread that draws, one call at
// a time (range serialises the calls while an override is installed).
class QEL_RandomOverride {
public:
    virtual ~QEL_RandomOverride() = default;
    // lo <= hi are the bounds of the closed range; a and b the arguments as given.
    // True when result was set; false lets the generator draw as usual.
    virtual bool overrideRange(int a, int b, int lo, int hi, int& result) = 0;
};

class QEL_Random {
public:
    QEL_Random() = default;
    virtual ~QEL_Random() = default;

    static constexpr int MAX_DRAW = 0x7FFF;

    // Seeds the calling thread's generator.
    static void seed(uint32_t s);
    // From now on every thread (re)seeds with s before its next draw; a setting or a test
    // calls it for repeatable runs. useClockSeed returns to seeding from the tick count.
    static void setFixedSeed(uint32_t s);
    static void useClockSeed();

    // The next raw value of the calling thread's generator, 0..32767.
    static int draw();
    // A value in the closed range between a and b, in either order. The draw is reduced with
    // an unsigned modulo, so a range wider than 32768 values reaches only its lowest 32768.
    static int range(int a, int b);
    // range without the override: what the generator alone gives (overrides fall back on it).
    static int generatorRange(int a, int b);
    // range from a second sequence of the thread's generator, seeded the same way, for the
    // cells where heroes come into the world. The world's timed passes draw from the first one
    // as the clock has them, so with a fixed seed an arrival lands where the seed and the
    // arrivals before it say, however long a log-in took. The override serves both.
    static int arrivalRange(int a, int b);

    // Installs an override (null removes it); returns the previous one. Returns only when no
    // call is inside the previous override any more, so the caller may then destroy it.
    static QEL_RandomOverride* setOverride(QEL_RandomOverride* o);
};
