// Network load side by side: the bare echo server (tools/echoserver, same framing and
// connect-back, nothing else) and the server host (tools/serverhost), each driven in turn by the
// same multi-process load client (tools/netload: every client on its own 127.1.x.y address, one
// PING in flight each), at 500 and 2,000 clients. Reports for both the round-trip rate, p50, p99
// and max, the mean and the slowest client's rate, and the server's ratios to the echo server.
// Then the hostile soak (netload --soak): two minutes of hostile clients beside 16 normal ones
// against a server host (the sanitizer build's when there is one), ended with SIGTERM.
#include <benchmark/benchmark.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/ProcessKit.h"

namespace {

int portBase() {
    return 40000 + static_cast<int>(getpid() % 500) * 20;
}

std::map<std::string, double> load(const std::string& target, int clients, double seconds, int port,
                                   int backPort, std::string& error) {
    const std::string log = "/tmp/orrin-netload-target-" + std::to_string(getpid()) + ".log";
    pid_t pid;
    std::string base = "/tmp/orrin-netload-base-" + std::to_string(getpid());
    mkdir(base.c_str(), 0755);
    if (target == "echo") {
        pid = spawn({tool("echoserver"), "--port", std::to_string(port), "--connect-back-port",
                     std::to_string(backPort), "--listen-address", "127.0.0.1"},
                    log);
        if (!waitListening(log, "listening")) error = "echoserver did not start";
    } else {
        pid = spawn({tool("serverhost"), "--port", std::to_string(port), "--connect-back-port",
                     std::to_string(backPort), "--listen-address", "127.0.0.1", "--base", base, "--players",
                     std::to_string(clients + 16)},
                    log);
        if (!waitListening(log, "Binding server")) error = "serverhost did not start";
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    int status = 0;
    std::string out = error.empty()
                          ? run({tool("netload"), "--port", std::to_string(port), "--connect-back-port",
                                 std::to_string(backPort), "--clients", std::to_string(clients), "--workers",
                                 "8", "--seconds", std::to_string(seconds)},
                                status)
                          : "";
    int rc = stop(pid);
    std::remove(log.c_str());
    rmdir(base.c_str());
    if (error.empty() && rc != 0) error = target + " did not stop cleanly";
    auto f = figures(out);
    if (error.empty() && f.empty()) error = "no figures from netload: " + out;
    return f;
}

void BM_LoadSideBySide(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    if (!exists(tool("echoserver")) || !exists(tool("serverhost")) || !exists(tool("netload"))) {
        state.SkipWithError("tools not built");
        return;
    }
    for (auto _ : state) {
        std::string error;
        const int port = portBase();
        auto echo = load("echo", clients, 8, port, port + 1, error);
        auto server = load("server", clients, 8, port + 2, port + 3, error);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (const char* k :
             {"rate", "p50_ms", "p99_ms", "max_ms", "mean_client_rate", "slowest_client_rate"}) {
            state.counters[std::string("echo_") + k] = echo[k];
            state.counters[std::string("server_") + k] = server[k];
        }
        state.counters["server_ready"] = server["ready"];
        state.counters["rate_ratio"] = echo["rate"] > 0 ? server["rate"] / echo["rate"] : 0;
        state.counters["p99_ratio"] = echo["p99_ms"] > 0 ? server["p99_ms"] / echo["p99_ms"] : 0;
        state.counters["server_slowest_of_mean"] =
            server["mean_client_rate"] > 0 ? server["slowest_client_rate"] / server["mean_client_rate"] : 0;
    }
}
BENCHMARK(BM_LoadSideBySide)->Arg(500)->Arg(2000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_HostileSoak(benchmark::State& state) {
    // The sanitizer build's host when it is there, so that the soak also looks for reports.
    std::string host = selfDir() + "/../../test/tools/serverhost";
    const bool sanitized = exists(host);
    if (!sanitized) host = tool("serverhost");
    const double seconds =
        std::getenv("ORRIN_SOAK_SECONDS") ? std::atof(std::getenv("ORRIN_SOAK_SECONDS")) : 120;
    // A small quarantine, so that the host's memory figures show growth rather than the
    // sanitizer's holding of freed blocks.
    setenv("ASAN_OPTIONS", "quarantine_size_mb=8:detect_leaks=1", 1);
    for (auto _ : state) {
        const int port = portBase() + 10, backPort = port + 1;
        const std::string log = "/tmp/orrin-soak-" + std::to_string(getpid()) + ".log";
        std::string base = "/tmp/orrin-soak-base-" + std::to_string(getpid());
        mkdir(base.c_str(), 0755);
        pid_t pid =
            spawn({host, "--port", std::to_string(port), "--connect-back-port", std::to_string(backPort),
                   "--listen-address", "127.0.0.1", "--base", base, "--players", "600"},
                  log);
        if (!waitListening(log, "Binding server")) {
            stop(pid);
            state.SkipWithError("serverhost did not start");
            return;
        }
        int status = 0;
        std::string out = run(
            {tool("netload"), "--port", std::to_string(port), "--connect-back-port", std::to_string(backPort),
             "--soak", std::to_string(seconds), "--target-pid", std::to_string(pid)},
            status);
        const int rc = stop(pid, 60000);
        const std::string text = readText(log);
        const bool report =
            text.find("Sanitizer") != std::string::npos || text.find("runtime error") != std::string::npos;
        std::remove(log.c_str());
        rmdir(base.c_str());
        auto f = figures(out);
        if (f.empty()) {
            state.SkipWithError(("no soak figures: " + out).c_str());
            return;
        }
        for (auto& [k, v] : f) state.counters[k] = v;
        state.counters["sanitized_host"] = sanitized ? 1 : 0;
        state.counters["sanitizer_reports"] = report ? 1 : 0;
        state.counters["clean_exit"] = rc == 0 ? 1 : 0;
        std::printf("%s", out.c_str());
    }
}
BENCHMARK(BM_HostileSoak)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
