// The Map Info page's snapshot: 20 regions of 100 monsters each, read by the console's service on
// the world thread once per page tick. The world loop runs here as the world thread runs it (wait
// for the next due request, at most 10 ms, then run every due one) while a console thread asks
// for the snapshot as the page's timer does, back to back; reported is the world-thread time of
// each pass that ran a snapshot (p50, p99, µs). Beside it, a bare walk of the same lists that
// reads each monster's cell and type and nothing else, so the ratio shows what building the
// rows costs the world thread.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "bench/BenchKit.h"
#include "qel/foundation/TimeReq.h"
#include "server/world/ConsoleServices.h"
#include "server/world/GameServer.h"
#include "server/world/Monster.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"
#include "tests/support/WorldFixture.h"

namespace {

constexpr int REGIONS = 20;
constexpr int PER_REGION = 100;
constexpr int SIDE = 100;

struct CrowdedWorld {
    CrowdedWorld() {
        QEL_TimeReq::resetForTests();
        world.buildServer();
        for (int r = 0; r < REGIONS; r++) {
            maps.push_back(std::make_unique<ShapeMap>(SIDE * SIDE, SIDE, 3));
            regions.push_back(
                std::make_unique<Region>(maps.back().get(), ("Region" + std::to_string(r)).c_str()));
            Region& region = *regions.back();
            Region::all().addHead(&region);
            for (int i = 0; i < PER_REGION; i++) {
                auto* m = new Monster(Location(&region, 5 + (i % 10) * 9, 5 + (i / 10) * 9));
                region.addMonster(m);
                monsters.push_back(m);
            }
        }
    }
    ~CrowdedWorld() {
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

double since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

void BM_MapInfoSnapshot(benchmark::State& state) {
    for (auto _ : state) {
        CrowdedWorld w;
        ConsoleServices services(w.world.server(), 5000);
        std::atomic<bool> stop{false}, finished{false};
        std::atomic<int> snapshots{0}, rows{0};
        std::thread console([&] {
            while (!stop.load()) {
                std::vector<MapInfoRegion> out;
                if (services.mapInfo(out) == ServiceResult::Done) {
                    ++snapshots;
                    int n = 0;
                    for (const MapInfoRegion& r : out) n += static_cast<int>(r.monsters.size());
                    rows = n;
                }
            }
            finished = true;
        });
        std::vector<double> passes;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end) {
            const uint32_t wait = QEL_TimeReq::msUntilNextDue(10);
            if (wait > 1) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
            const auto t0 = std::chrono::steady_clock::now();
            if (QEL_TimeReq::runDue() > 0) passes.push_back(since(t0));
        }
        stop = true;
        // The console's last question is answered before the loop goes.
        while (!finished.load()) {
            QEL_TimeReq::runDue();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        console.join();
        state.counters["snapshot_p50_us"] = percentile(passes, 0.5);
        state.counters["snapshot_p99_us"] = percentile(passes, 0.99);
        state.counters["snapshots"] = snapshots.load();
        state.counters["monster_rows"] = rows.load();
    }
}

void BM_BareWalkOfTheSameLists(benchmark::State& state) {
    CrowdedWorld w;
    std::vector<double> walks;
    long long sum = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (PtrListItem* n = Region::all().first(); n; n = n->next()) {
            Region& region = *static_cast<Region*>(n->getPointer());
            PtrListItem* c = nullptr;
            for (Monster* m = region.firstMonster(c); m; m = region.nextMonster(c))
                sum += m->getLocation().getX() + m->getLocation().getY() + m->getMonsterType();
        }
        walks.push_back(since(t0));
    }
    benchmark::DoNotOptimize(sum);
    state.counters["walk_p50_us"] = percentile(walks, 0.5);
    state.counters["walk_p99_us"] = percentile(walks, 0.99);
}

BENCHMARK(BM_BareWalkOfTheSameLists)->Iterations(2000);
BENCHMARK(BM_MapInfoSnapshot)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
