// Wandering monsters: 2,000 monsters in 20 regions whose brains walk to a random cell nearby when
// the periodic monster passes ask them to, with the passes' periods shortened so that a few
// seconds hold several of them. The world loop runs here as the world thread runs it (wait for
// the next due request, at most 10 ms, then run every due one) on the real clock, with a 10 ms
// probe request that measures how late due requests run. Beside it, the same monsters with
// brains that do nothing when asked. Reported: the longest pass and the pass p99 (µs), the
// wander pass itself, and the probe's lateness p99 (ms; goal under 10 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "bench/BenchKit.h"
#include "platform/clock/Clock.h"
#include "qel/foundation/Random.h"
#include "qel/foundation/TimeReq.h"
#include "server/ai/AI_Monster.h"
#include "server/world/CRegen.h"
#include "server/world/GameServer.h"
#include "server/world/Monster.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"
#include "tests/support/WorldFixture.h"

namespace {

constexpr int REGIONS = 20;
constexpr int PER_REGION = 100;
constexpr int SIDE = 100;
constexpr int WANDER_CELLS = 6;

class Wanderer : public AI_Monster {
public:
    Wanderer(Monster* body, bool walks) : AI_Monster(body, nullptr), walks_(walks) {}
    void wander() override {
        if (!walks_) return;
        Monster* m = getBody();
        const int x =
            std::clamp(m->getLocation().getX() + QEL_Random::range(-WANDER_CELLS, WANDER_CELLS), 1, SIDE - 2);
        const int y =
            std::clamp(m->getLocation().getY() + QEL_Random::range(-WANDER_CELLS, WANDER_CELLS), 1, SIDE - 2);
        if (m->moveTo(x, y)) walks++;
    }
    static inline long long walks = 0;

private:
    bool walks_;
};

struct WanderWorld {
    explicit WanderWorld(bool walks) {
        QEL_TimeReq::resetForTests();
        world.buildServer();
        for (int r = 0; r < REGIONS; r++) {
            maps.push_back(std::make_unique<ShapeMap>(SIDE * SIDE, SIDE, 3));
            regions.push_back(std::make_unique<Region>(maps.back().get(), "Wander"));
            Region& region = *regions.back();
            Region::all().addHead(&region);
            for (int i = 0; i < PER_REGION; i++) {
                auto* m = new Monster(Location(&region, 5 + (i % 10) * 9, 5 + (i / 10) * 9));
                m->setBrain(new Wanderer(m, walks));
                region.addMonster(m);
                monsters.push_back(m);
            }
        }
    }
    ~WanderWorld() {
        for (Monster* m : monsters) {
            m->getLocation().getRegion()->removeMonster(m);
            delete m;
        }
        for (auto& r : regions) Region::all().remove(r.get());
        QEL_TimeReq::resetForTests();
    }

    QuietDiagnostics quiet;
    WorldFixture world;
    std::vector<std::unique_ptr<ShapeMap>> maps;
    std::vector<std::unique_ptr<Region>> regions;
    std::vector<Monster*> monsters;
};

void runWorld(benchmark::State& state, bool walks) {
    const int seconds = 12;
    for (auto _ : state) {
        WanderWorld w(walks);
        Wanderer::walks = 0;
        // Mana and body passes out of the way; the two monster passes first due after 1 s, then
        // every 5 s or so.
        CRegen regen(100000, 100000, 1, 1, 100000);
        LatenessTick probe;
        probe.start();
        probe.take(true);
        std::vector<double> passes;
        double longest = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            const uint32_t wait = QEL_TimeReq::msUntilNextDue(10);
            if (wait > 1) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
            const auto t0 = std::chrono::steady_clock::now();
            const int fired = QEL_TimeReq::runDue();
            const double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            if (fired > 0) passes.push_back(us);
            longest = std::max(longest, us);
        }
        // One more wander pass alone, timed.
        const auto t0 = std::chrono::steady_clock::now();
        regen.runPass(REGEN_MONSTER_MOVE1);
        const double wanderUs =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        state.counters["pass_p99_us"] = percentile(passes, 0.99);
        state.counters["pass_max_us"] = longest;
        state.counters["wander_pass_us"] = wanderUs;
        const std::vector<double> late = probe.take(false);
        state.counters["late_p50_ms"] = percentile(late, 0.5);
        state.counters["late_p99_ms"] = percentile(late, 0.99);
        state.counters["walks"] = static_cast<double>(Wanderer::walks);
    }
}

void BM_WanderingMonsters(benchmark::State& state) {
    runWorld(state, true);
}
void BM_EmptyCallbacks(benchmark::State& state) {
    runWorld(state, false);
}

BENCHMARK(BM_EmptyCallbacks)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_WanderingMonsters)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
