/*
 * Stands in for the random source while an instance lives, answering range requests from a queue
 * of pushed values and logging each call. The constructor saves the earlier override and the
 * destructor puts it back, so nested instances must end in reverse order. One mutex guards script,
 * log and counter.
 */
#include "tests/support/ScriptedRandom.h"

ScriptedRandom::ScriptedRandom(WhenEmpty whenEmpty) : whenEmpty_(whenEmpty) {
    previous_ = QEL_Random::setOverride(this);
}

ScriptedRandom::~ScriptedRandom() {
    QEL_Random::setOverride(previous_);
}

ScriptedRandom& ScriptedRandom::push(int value) {
    std::lock_guard<std::mutex> guard(m_);
    queue_.push_back(value);
    return *this;
}

ScriptedRandom& ScriptedRandom::push(std::initializer_list<int> values) {
    std::lock_guard<std::mutex> guard(m_);
    queue_.insert(queue_.end(), values.begin(), values.end());
    return *this;
}

void ScriptedRandom::setWhenEmpty(WhenEmpty w) {
    std::lock_guard<std::mutex> guard(m_);
    whenEmpty_ = w;
}

std::vector<ScriptedRandom::Call> ScriptedRandom::calls() const {
    std::lock_guard<std::mutex> guard(m_);
    return calls_;
}

int ScriptedRandom::remaining() const {
    std::lock_guard<std::mutex> guard(m_);
    return static_cast<int>(queue_.size());
}

int ScriptedRandom::unscriptedCalls() const {
    std::lock_guard<std::mutex> guard(m_);
    return unscripted_;
}

void ScriptedRandom::clearCalls() {
    std::lock_guard<std::mutex> guard(m_);
    // Values still queued are kept; only the log and the counter start afresh.
    calls_.clear();
    unscripted_ = 0;
}

bool ScriptedRandom::overrideRange(int a, int b, int lo, int hi, int& result) {
    std::lock_guard<std::mutex> guard(m_);
    bool scripted = false;
    // A range of one value uses up no scripted value and is not counted as unscripted.
    if (lo == hi) {
        result = lo;
    } else if (!queue_.empty()) {
        int v = queue_.front();
        queue_.pop_front();
        // Scripted values are clamped: a pushed 9 for the range 1 to 6 gives 6.
        result = v < lo ? lo : v > hi ? hi : v;
        scripted = true;
    } else {
        ++unscripted_;
        switch (whenEmpty_) {
            case WhenEmpty::Low:
                result = lo;
                break;
            case WhenEmpty::High:
                result = hi;
                break;
            case WhenEmpty::Generator:
                // The generator gets the caller's a and b, not lo and hi.
                result = QEL_Random::generatorRange(a, b);
                break;
        }
    }
    calls_.push_back({a, b, result, scripted});
    return true;
}
