// findPath on the server's 30 x 50 window: open ground, and a maze-like window (walls on a
// third of the cells plus long wall lines with gaps), corner to corner and over short hops.
// Beside it, the region's fill of that window: a map with a fifth of its cells walled and a
// crowd of occupants, windows all over the map (edges and corners too).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "qel/foundation/PathFinder.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"

namespace {

constexpr int W = 30, H = 50;

void fillMaze(QEL_PathFinder& pf) {
    pf.clearBlocked();
    uint32_t s = 4242;
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            s = s * 1664525u + 1013904223u;
            if ((s >> 10) % 4 == 0) pf.setBlocked(r, c);
        }
    // Wall lines across the window, each with one gap, alternating sides.
    for (int r = 8; r < H - 4; r += 10)
        for (int c = 0; c < W; ++c)
            if (c != ((r / 10) % 2 ? 1 : W - 2)) {
                pf.setBlocked(r, c);
                pf.setBlocked(r + 1, c);
            }
}

void BM_FindPathOpenFar(benchmark::State& state) {
    QEL_PathFinder pf(W, H);
    int cost = 0;
    for (auto _ : state) cost = pf.findPath(1, 1, H - 2, W - 2, 100);
    state.counters["cost"] = cost;
}

void BM_FindPathOpenNear(benchmark::State& state) {
    QEL_PathFinder pf(W, H);
    int cost = 0;
    for (auto _ : state) cost = pf.findPath(25, 15, 31, 18, 100);
    state.counters["cost"] = cost;
}

void BM_FindPathMaze(benchmark::State& state) {
    QEL_PathFinder pf(W, H);
    fillMaze(pf);
    int cost = 0;
    for (auto _ : state) cost = pf.findPath(0, 2, H - 1, W - 3, static_cast<int>(state.range(0)));
    state.counters["cost"] = cost;
}

// A monster's search that fails: the goal is walled in, so the whole budget is spent.
void BM_FindPathMazeUnreachable(benchmark::State& state) {
    QEL_PathFinder pf(W, H);
    fillMaze(pf);
    const int around[][2] = {{40, 16}, {42, 15}, {40, 14}, {38, 15}, {41, 15}, {39, 15}, {41, 14}, {39, 14}};
    for (auto& n : around) pf.setBlocked(n[0], n[1]);
    int cost = 0;
    for (auto _ : state) cost = pf.findPath(0, 2, 40, 15, static_cast<int>(state.range(0)));
    state.counters["cost"] = cost;
}

// Twenty regions, as many as the server's maps, taken in turn so that the cells come from
// memory as they do in play. Arg: 0 every occupant blocks, 1 moving occupants pass (the
// monsters' searches), 2 cells that are not clear block too.
void BM_BuildPathGrid(benchmark::State& state) {
    constexpr int MAP_W = 120, MAP_H = 160, REGIONS = 20;
    uint32_t s = 777;
    auto next = [&s] { return (s = s * 1664525u + 1013904223u) >> 8; };
    std::vector<std::unique_ptr<ShapeMap>> maps;
    std::vector<std::unique_ptr<Region>> regions;
    for (int m = 0; m < REGIONS; ++m) {
        maps.push_back(std::make_unique<ShapeMap>(MAP_W * MAP_H, MAP_W, 3));
        for (int i = 0; i < MAP_W * MAP_H; ++i)
            if (next() % 5 == 0) maps.back()->cell(i).setWalkable(0);
        regions.push_back(std::make_unique<Region>(maps.back().get(), "Bench"));
        for (int i = 0; i < 400; ++i) {
            const int x = static_cast<int>(next() % MAP_W), y = static_cast<int>(next() % MAP_H);
            regions.back()->cellAt(x, y).setOccupant(1000 + i);
        }
    }
    std::vector<int> starts;
    for (int i = 0; i < 64; ++i) {
        starts.push_back(static_cast<int>(next() % (MAP_W - 3)));
        starts.push_back(static_cast<int>(next() % (MAP_H - 5)));
    }
    QEL_PathFinder pf(Region::WINDOW_COLUMNS, Region::WINDOW_ROWS);
    const int mode = static_cast<int>(state.range(0));
    size_t i = 0, r = 0;
    for (auto _ : state) {
        const int x = starts[i], y = starts[i + 1];
        i = (i + 2) % starts.size();
        r = (r + 1) % regions.size();
        int x0, y0;
        benchmark::DoNotOptimize(regions[r]->buildPathGrid(pf, x0, y0, x, y, x + 3, y + 5, 0, mode == 1, 0,
                                                           nullptr, nullptr, mode == 2));
        benchmark::DoNotOptimize(pf.getCost(0, 0));
    }
}

}  // namespace

BENCHMARK(BM_BuildPathGrid)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_FindPathOpenFar);
BENCHMARK(BM_FindPathOpenNear);
BENCHMARK(BM_FindPathMaze)->Arg(100)->Arg(400);
BENCHMARK(BM_FindPathMazeUnreachable)->Arg(40)->Arg(100);
