// The time-request queue against a plain sorted list (insertion by a walk from the head), at
// 1k, 10k and 100k pending requests: rescheduling one request, cancelling one, and a pass in
// which every fired request reschedules itself (what walking monsters do). Both run on a fake
// clock so that every run sees the same due times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/clock/FakeClock.h"
#include "qel/foundation/TimeReq.h"

namespace {

// The baseline: a sorted doubly linked list with the same pass rules.
struct ListReq {
    ListReq *next = nullptr, *prev = nullptr;
    bool queued = false;
    uint32_t due = 0;
    QEL_Callback* cb = nullptr;
    int value = 0;
};

struct SortedList {
    ListReq *head = nullptr, *tail = nullptr, *cursor = nullptr;

    void unlink(ListReq& r) {
        if (cursor == &r) cursor = r.next;
        (r.prev ? r.prev->next : head) = r.next;
        (r.next ? r.next->prev : tail) = r.prev;
        r.next = r.prev = nullptr;
        r.queued = false;
    }
    void schedule(ListReq& r, int delay, QEL_Callback* cb, int value) {
        if (r.queued) unlink(r);
        r.cb = cb;
        r.value = value;
        r.due = tickCount() + static_cast<uint32_t>(delay);
        ListReq* at = head;
        while (at && tickDiff(at->due, r.due) <= 0) at = at->next;
        r.next = at;
        r.prev = at ? at->prev : tail;
        (r.prev ? r.prev->next : head) = &r;
        (at ? at->prev : tail) = &r;
        r.queued = true;
    }
    void cancel(ListReq& r) {
        if (r.queued) unlink(r);
    }
    int runDue() {
        uint32_t now = tickCount();
        int n = 0;
        for (ListReq* r = head; r; r = cursor) {
            cursor = r->next;
            if (tickDiff(r->due, now) > 0) break;
            unlink(*r);
            ++n;
            if (r->cb) r->cb->callback(r->value);
        }
        cursor = nullptr;
        return n;
    }
};

SortedList sortedList;

// Delays of 1..1000 ms from a fixed sequence.
struct Delays {
    uint32_t s = 12345;
    int next() {
        s = s * 1664525u + 1013904223u;
        return 1 + static_cast<int>((s >> 8) % 1000);
    }
};

struct TreeSetup {
    std::vector<QEL_TimeReq> reqs;
    explicit TreeSetup(int n, QEL_Callback* cb = nullptr) : reqs(n) {
        QEL_TimeReq::resetForTests();
        Delays d;
        for (int i = 0; i < n; ++i) reqs[i].schedule(QEL_Time::delay(d.next()), cb, i);
    }
    ~TreeSetup() { QEL_TimeReq::resetForTests(); }
    void schedule(int i, int delay, QEL_Callback* cb) { reqs[i].schedule(QEL_Time::delay(delay), cb, i); }
    void cancel(int i) { reqs[i].cancel(); }
    int runDue() { return QEL_TimeReq::runDue(); }
};

struct ListSetup {
    std::vector<ListReq> reqs;
    // Filled in sorted order at once: inserting 100k requests one walk at a time takes minutes.
    explicit ListSetup(int n, QEL_Callback* cb = nullptr) : reqs(n) {
        sortedList = SortedList{};
        Delays d;
        std::vector<int> order(n);
        for (int i = 0; i < n; ++i) {
            reqs[i].due = tickCount() + static_cast<uint32_t>(d.next());
            reqs[i].cb = cb;
            reqs[i].value = i;
            order[i] = i;
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return tickDiff(reqs[a].due, reqs[b].due) < 0; });
        ListReq* prev = nullptr;
        for (int i : order) {
            ListReq& r = reqs[i];
            r.prev = prev;
            r.queued = true;
            (prev ? prev->next : sortedList.head) = &r;
            prev = &r;
        }
        sortedList.tail = prev;
    }
    ~ListSetup() { sortedList = SortedList{}; }
    void schedule(int i, int delay, QEL_Callback* cb) { sortedList.schedule(reqs[i], delay, cb, i); }
    void cancel(int i) { sortedList.cancel(reqs[i]); }
    int runDue() { return sortedList.runDue(); }
};

template <class Setup>
void BM_Schedule(benchmark::State& state) {
    FakeClock clock(5000);
    int n = static_cast<int>(state.range(0));
    Setup q(n);
    Delays d;
    uint32_t pick = 1;
    for (auto _ : state) {
        pick = pick * 1664525u + 1013904223u;
        q.schedule(static_cast<int>((pick >> 8) % n), d.next(), nullptr);  // moves a queued request
    }
    state.SetItemsProcessed(state.iterations());
}

// One run cancels half of the pending requests, each once, in a scattered order; the run
// length is fixed so that no refill (a costly walk for the list) has to be paused around.
template <class Setup>
void BM_Cancel(benchmark::State& state) {
    FakeClock clock(5000);
    int n = static_cast<int>(state.range(0));
    Setup q(n);
    int j = 0;
    for (auto _ : state) q.cancel((j++ * 7919) % n);  // 7919 is prime: distinct requests
    state.SetItemsProcessed(state.iterations());
}

// Each pass advances the clock 1 ms; the fired requests reschedule themselves 1..1000 ms on.
template <class Setup>
struct Mover : QEL_Callback {
    Setup* q;
    Delays d;
    void callback(int i) override { q->schedule(i, d.next(), this); }
};

template <class Setup>
void BM_Pass(benchmark::State& state) {
    FakeClock clock(5000);
    int n = static_cast<int>(state.range(0));
    Mover<Setup> mover;
    Setup q(n, &mover);
    mover.q = &q;
    int64_t fired = 0;
    for (auto _ : state) {
        clock.advance(1);
        fired += q.runDue();
    }
    state.SetItemsProcessed(fired);
    state.counters["fired/pass"] = benchmark::Counter(static_cast<double>(fired) / state.iterations());
}

void BM_EmptyPass(benchmark::State& state) {
    FakeClock clock(5000);
    TreeSetup q(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(q.runDue());
}

}  // namespace

BENCHMARK_TEMPLATE(BM_Schedule, TreeSetup)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK_TEMPLATE(BM_Schedule, ListSetup)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK_TEMPLATE(BM_Cancel, TreeSetup)->Arg(1000)->Iterations(500)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK_TEMPLATE(BM_Cancel, TreeSetup)
    ->Arg(10000)
    ->Iterations(5000)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK_TEMPLATE(BM_Cancel, TreeSetup)
    ->Arg(100000)
    ->Iterations(50000)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK_TEMPLATE(BM_Cancel, ListSetup)->Arg(1000)->Iterations(500)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK_TEMPLATE(BM_Cancel, ListSetup)
    ->Arg(10000)
    ->Iterations(5000)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK_TEMPLATE(BM_Cancel, ListSetup)
    ->Arg(100000)
    ->Iterations(50000)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK_TEMPLATE(BM_Pass, TreeSetup)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK_TEMPLATE(BM_Pass, ListSetup)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_EmptyPass)->Arg(100000);
