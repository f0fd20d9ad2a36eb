// Scripts what QEL_Random::range returns while it lives, and records every call.
//
// - It scripts all threads: the world thread's draws are answered from the same queue as the
//   test thread's, one call at a time under a lock.
// - Each call with distinct bounds takes the next queued value, clamped into the call's closed
//   range (push(ScriptedRandom::HIGH) always gives the upper bound, LOW the lower one).
// - A call whose bounds are equal takes nothing from the queue: its result is fixed anyway.
// - When the queue is empty the call is answered as set by WhenEmpty: by the real generator
//   (the default), or by the lower or upper bound; such calls are counted as unscripted.
// - Installing a second one while one lives stacks: the newer answers until it goes.
#pragma once

#include <climits>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <vector>

#include "qel/foundation/Random.h"

class ScriptedRandom : public QEL_RandomOverride {
public:
    enum class WhenEmpty { Generator, Low, High };
    static constexpr int LOW = INT_MIN;
    static constexpr int HIGH = INT_MAX;

    struct Call {
        int a, b;       // the arguments as given
        int result;     // what range returned
        bool scripted;  // taken from the queue
    };

    explicit ScriptedRandom(WhenEmpty whenEmpty = WhenEmpty::Generator);
    ~ScriptedRandom() override;
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;

    ScriptedRandom& push(int value);
    ScriptedRandom& push(std::initializer_list<int> values);
    void setWhenEmpty(WhenEmpty w);

    std::vector<Call> calls() const;
    int remaining() const;        // queued values not yet used
    int unscriptedCalls() const;  // calls answered after the queue ran dry
    void clearCalls();

    bool overrideRange(int a, int b, int lo, int hi, int& result) override;

private:
    mutable std::mutex m_;
    std::deque<int> queue_;
    std::vector<Call> calls_;
    WhenEmpty whenEmpty_;
    int unscripted_ = 0;
    QEL_RandomOverride* previous_;
};
