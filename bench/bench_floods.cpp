// One client's floods beside a pinging player, over TCP: the server's core on the sample world
// with its sockets, a pinger, bystanders and a flooder in the world (tests/support/FloodKit).
// Each flood runs for some seconds: SAVE_CHARACTER, chat to everybody, GAME_COMMAND 142 log-ins
// of sessions that never listed their account, REQUEST_MAP restarts of a download and 142
// re-entries of the hero in play. Each is followed by the same bytes a second sent as PINGs.
//
// Figures per flood: the pinger's p50 and p99 under the flood and under its PING yardstick,
// their p50 ratio (a few at most), the share of the yardstick's round trips the pinger got done
// under the flood (a stall of the world is one slow sample but many round trips not done), and
// the log's growth in bytes a second (under 1 MB/s).
// The accounts hash with the real settings, as a server's do.
//
// ORRIN_FLOOD_SECONDS (default 6) and ORRIN_FLOOD_BYSTANDERS (default 8) change the runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/BenchKit.h"
#include "server/heroes/AccountStore.h"
#include "tests/server/net/LiveServerFixture.h"
#include "tests/support/FloodKit.h"
#include "tools/worldgen/WorldGen.h"

namespace {

double envNumber(const char* name, double fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atof(v) : fallback;
}

void BM_Floods(benchmark::State& state) {
    const double seconds = envNumber("ORRIN_FLOOD_SECONDS", 6);
    const int bystanders = static_cast<int>(envNumber("ORRIN_FLOOD_BYSTANDERS", 8));
    QuietDiagnostics quiet;
    resetAccountStore();
    for (auto _ : state) {
        LiveServer live([](WorldFixture& world) { writeSampleWorld(world.baseDir()); });
        if (!live.started()) {
            state.SkipWithError("the server did not start");
            return;
        }
        flood::Stage stage(live.clientOptions(""), bystanders);
        if (!stage.open()) {
            state.SkipWithError(stage.error().c_str());
            return;
        }
        for (flood::Kind kind : {flood::Kind::SAVES, flood::Kind::CHAT, flood::Kind::ENTRIES_WITHOUT_LIST,
                                 flood::Kind::MAP_RESTARTS, flood::Kind::REENTRIES}) {
            const auto [f, y] = stage.runWithYardstick(kind, seconds);
            const double ratio = y.p50Ms() > 0 ? f.p50Ms() / y.p50Ms() : 0;
            // With one PING in flight a long stall is one sample only; the round trips done
            // show it.
            const double done = y.roundTripsMs.empty()
                                    ? 0
                                    : static_cast<double>(f.roundTripsMs.size()) / y.roundTripsMs.size();
            const std::string name = flood::kindName(kind);
            std::printf(
                "flood=%s seconds=%.0f sent_bytes=%ld messages=%ld flooder_cut=%d roundtrips=%zu p50_ms=%.2f "
                "p99_ms=%.2f max_ms=%.2f | pings: roundtrips=%zu p50_ms=%.2f p99_ms=%.2f | p50_ratio=%.2f "
                "roundtrips_ratio=%.2f log_bytes_per_s=%.0f ping_log_bytes_per_s=%.0f\n",
                name.c_str(), seconds, f.bytesSent, f.messagesSent, f.flooderCut ? 1 : 0,
                f.roundTripsMs.size(), f.p50Ms(), f.p99Ms(), f.maxMs(), y.roundTripsMs.size(), y.p50Ms(),
                y.p99Ms(), ratio, done, f.logBytesPerSecond(), y.logBytesPerSecond());
            std::fflush(stdout);
            state.counters[name + "_p50_ratio"] = ratio;
            state.counters[name + "_p50_ms"] = f.p50Ms();
            state.counters[name + "_max_ms"] = f.maxMs();
            state.counters[name + "_roundtrips_ratio"] = done;
            state.counters[name + "_log_Bps"] = f.logBytesPerSecond();
        }
    }
    resetAccountStore();
}
BENCHMARK(BM_Floods)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
