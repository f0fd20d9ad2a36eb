// The client's game loop as a sleeper: how late a time request due in 40 ms runs when the loop
// waits for it (no window events, nothing else queued), beside a bare condition variable waiting
// the same 40 ms, and how late a request queued at once by another thread runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "OrrinClient/ClientGlobals.h"
#include "OrrinClient/ClientView.h"
#include "bench/BenchKit.h"
#include "platform/clock/Clock.h"
#include "platform/ui/HeadlessWindow.h"
#include "qel/graphics/GraphicsLibrary.h"

namespace {

struct Fired : QEL_Callback {
    uint32_t at = 0;
    bool done = false;
    void callback(int) override {
        at = tickCount();
        done = true;
    }
};

void report(benchmark::State& state, double total, double worst) {
    state.counters["late_ms_mean"] = total / static_cast<double>(state.iterations());
    state.counters["late_ms_max"] = worst;
}

// Runs a headless view's loop around each iteration's request: body(view) returns how late the
// request ran, in ms.
template <typename Body>
void loopBench(benchmark::State& state, Body body) {
    QuietDiagnostics quiet;
    initGraphicsLibrary();
    {
        HeadlessWindow window(640, 480);
        ClientView view(&window, nullptr, nullptr);
        double total = 0, worst = 0;
        for (auto _ : state) {
            double late = body(view);
            total += late, worst = std::max(worst, late);
        }
        report(state, total, worst);
    }
    shutdownGraphicsLibrary();
}

void BM_LoopRequestDueIn40ms(benchmark::State& state) {
    loopBench(state, [](ClientView& view) {
        Fired f;
        QEL_TimeReq req;
        uint32_t due = tickCount() + 40;
        req.schedule(QEL_Time::at(due), &f, 0);
        while (!f.done) view.frameStep(250);
        return static_cast<double>(tickDiff(f.at, due));
    });
}
BENCHMARK(BM_LoopRequestDueIn40ms)->Iterations(50)->Unit(benchmark::kMillisecond);

void BM_CondvarWaitFor40ms(benchmark::State& state) {
    std::mutex m;
    std::condition_variable cv;
    double total = 0, worst = 0;
    for (auto _ : state) {
        uint32_t due = tickCount() + 40;
        std::unique_lock<std::mutex> lock(m);
        cv.wait_for(lock, std::chrono::milliseconds(40));
        double late = tickDiff(tickCount(), due);
        total += late, worst = std::max(worst, late);
    }
    report(state, total, worst);
}
BENCHMARK(BM_CondvarWaitFor40ms)->Iterations(50)->Unit(benchmark::kMillisecond);

// Another thread queues a request due at once while the loop sleeps with nothing due.
void BM_LoopWokenByAnotherThread(benchmark::State& state) {
    loopBench(state, [](ClientView& view) {
        Fired f;
        QEL_TimeReq req;
        uint32_t queued = 0;
        std::thread other([&] {
            sleepMs(20);
            queued = tickCount();
            req.schedule(QEL_Time::at(queued), &f, 0);
        });
        while (!f.done) view.frameStep(250);
        other.join();
        return static_cast<double>(tickDiff(f.at, queued));
    });
}
BENCHMARK(BM_LoopWokenByAnotherThread)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
