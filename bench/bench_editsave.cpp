// Saving a client's 500 x 500 edit map (EDIT_MAP_SAVE) while the world runs: the world thread
// builds the file image and hands it to the map-save worker, which compresses and writes it.
//
// Figures: the time from the message to the file being in place, the world thread's own share
// (the handler), and how late a 1 ms tick on the world's time-request queue ran meanwhile (the
// longest world pass the save caused; goal under 50 ms). Beside it, CompressedFile's
// compressAndFlush of the same image alone: what the world thread would have waited for had it
// written the file itself.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "bench/BenchKit.h"
#include "qel/foundation/CompressedFile.h"
#include "qel/foundation/TimeReq.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/MapSaveWorker.h"
#include "server/net/ServedClient.h"
#include "server/world/GameServer.h"
#include "server/world/ShapeMap.h"
#include "tests/support/WorldFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

constexpr int SIDE = 500;

// Every cell drawn on two layers with varied shapes, a wall now and then: a map that does not
// compress to nothing.
void fill(ShapeMap& map) {
    for (int i = 0; i < map.getCellCount(); i++) {
        ShapeMapCell& cell = map.cell(i);
        cell.setLayer(0, 1 + i % 3, (i * 7919) % 613);
        if (i % 4 == 0) cell.setLayer(1, 2, 1000 + i % 97);
        if (i % 11 == 0) cell.setWalkable(0);
    }
}

// A request due every millisecond on the world's queue; the longest gap between two runs.
class GapTick : public QEL_Callback {
public:
    void start() {
        last_ = Clock::now();
        request_.schedule(QEL_Time::delay(1), this, 0);
    }
    void stop() { request_.cancel(); }
    void callback(int) override {
        const auto now = Clock::now();
        {
            std::lock_guard<std::mutex> lock(m_);
            longest_ = std::max(longest_, std::chrono::duration<double, std::milli>(now - last_).count());
        }
        last_ = now;
        request_.schedule(QEL_Time::delay(1), this, 0);
    }
    double take() {
        std::lock_guard<std::mutex> lock(m_);
        const double out = longest_;
        longest_ = 0;
        return out;
    }

private:
    std::mutex m_;
    double longest_ = 0;
    Clock::time_point last_;
    QEL_TimeReq request_;
};

std::vector<unsigned char> message(int type, std::initializer_list<int> ints, const char* text = nullptr) {
    std::vector<unsigned char> m{static_cast<unsigned char>(type)};
    auto pushInt = [&](int v) {
        for (int k = 0; k < 4; k++)
            m.push_back(static_cast<unsigned char>(static_cast<unsigned>(v) >> (8 * k)));
    };
    for (int v : ints) pushInt(v);
    if (text) {
        const int n = static_cast<int>(std::char_traits<char>::length(text)) + 1;
        pushInt(n);
        m.insert(m.end(), text, text + n);
    }
    return m;
}

void BM_EditMapSave500(benchmark::State& state) {
    QuietDiagnostics quiet;
    QEL_TimeReq::resetForTests();
    {
        WorldFixture world;
        world.settings.clientEditing = 1;
        world.buildServer();
        std::filesystem::create_directories(world.path("maps"));
        mapSaveWorker().start();
        world.startWorld();
        auto client = std::make_unique<ServedClient>(401);
        client->peerAddress = "127.0.0.1";
        const auto create = message(ClientMsgType::EDIT_MAP_NEW, {SIDE, SIDE, 1});
        const auto save = message(ClientMsgType::EDIT_MAP_SAVE, {}, "benchmap");
        world.runOnWorld([&] {
            client->processMessages(create.data(), static_cast<int>(create.size()));
            fill(*client->handler.editMap());
        });
        GapTick tick;
        world.runOnWorld([&] { tick.start(); });

        double longestGap = 0, handlerMs = 0, toFileMs = 0;
        for (auto _ : state) {
            std::filesystem::remove(world.path("maps/benchmap"));
            tick.take();
            const auto t0 = Clock::now();
            world.runOnWorld([&] {
                const auto h0 = Clock::now();
                client->processMessages(save.data(), static_cast<int>(save.size()));
                handlerMs = std::max(handlerMs, msSince(h0));
            });
            mapSaveWorker().waitIdle(60000);
            const double ms = msSince(t0);
            toFileMs = std::max(toFileMs, ms);
            state.SetIterationTime(ms / 1000);
            // The tick runs once more after the save, so the gap that spans it is counted.
            world.runOnWorld([] {});
            longestGap = std::max(longestGap, tick.take());
            if (!std::filesystem::exists(world.path("maps/benchmap")))
                state.SkipWithError("no map file written");
        }
        world.runOnWorld([&] { tick.stop(); });
        world.stopWorld();
        mapSaveWorker().stop();
        client.reset();
        state.counters["longest_world_gap_ms"] = longestGap;
        state.counters["world_thread_share_ms"] = handlerMs;
        state.counters["slowest_to_file_ms"] = toFileMs;
    }
    QEL_TimeReq::resetForTests();
}
BENCHMARK(BM_EditMapSave500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CompressAndFlushAlone500(benchmark::State& state) {
    QuietDiagnostics quiet;
    const std::string folder = makeBenchFolder();
    ShapeMap map(SIDE * SIDE, SIDE, 1);
    fill(map);
    std::unique_ptr<CompressedFile> image(map.write());
    const std::string path = folder + "/benchmap";
    for (auto _ : state) {
        if (image->compressAndFlush(path.c_str()) != 0) state.SkipWithError("compressAndFlush failed");
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CompressAndFlushAlone500)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
