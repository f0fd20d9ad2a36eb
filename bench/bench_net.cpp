// Network figures under load: how long 500 clients take from their connect frame to SERVER_INFO,
// and PING round trips (p50, p99) while 500 clients are connected and answer their heartbeats.
// Everything runs over loopback in this process: the server core with its threads, and the
// scripted clients driven by one thread.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "bench/BenchKit.h"
#include "platform/log/Diag.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/TimeReq.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/NetSettings.h"
#include "server/net/SocketServer.h"
#include "server/world/GameServer.h"
#include "server/world/ServerSettings.h"
// Benchmark programs do not link the test kit; the scripted client has no test dependency.
#include "tests/support/ScriptedClient.cpp"

namespace {

constexpr int CLIENTS = 500;

struct BenchServer {
    BenchServer() {
        base = makeBenchFolder();
        QEL_TimeReq::resetForTests();
        resetNetSettings();
        netSettings().listenAddress = "127.0.0.1";
        netSettings().connectBackPort = testPortBase() + 1;
        ServerSettings s;
        s.baseDir = base;
        s.listenPort = testPortBase();
        // Ten places beyond the crowd, so the pinger gets in while all 500 stay connected.
        s.playerLimit = CLIENTS + 10;
        server = std::make_unique<GameServer>(s);
        sockets = std::make_unique<SocketServer>(*server);
        sockets->init();
        sockets->start();
        // The clients connect to this port, so it has to be known before options() is called.
        port = sockets->waitUntilListening(5000);
    }
    ~BenchServer() {
        // The SocketServer was made with a reference to the GameServer, so it is destroyed first.
        sockets.reset();
        server.reset();
        QEL_TimeReq::resetForTests();
        rmdir(base.c_str());
    }
    // A copy for each caller, who can then change it, as the ping benchmark does with the address.
    ScriptedClient::Options options() const {
        ScriptedClient::Options o;
        o.serverPort = port;
        o.connectBackPort = netSettings().connectBackPort;
        o.answerHeartbeats = true;
        return o;
    }

    QuietDiagnostics quiet;
    std::string base;
    std::unique_ptr<GameServer> server;
    std::unique_ptr<SocketServer> sockets;
    int port = -1;
};

void BM_ConnectToServerInfo500(benchmark::State& state) {
    for (auto _ : state) {
        BenchServer bench;
        ScriptedCrowd crowd;
        // Taken after the server is up, so all_ms covers the connecting and not the start-up,
        // which the benchmark's own time includes.
        auto t0 = std::chrono::steady_clock::now();
        if (!crowd.open(CLIENTS, bench.options())) {
            state.SkipWithError("could not open the clients");
            return;
        }
        std::vector<double> ms;
        // A client that misses its SERVER_INFO does not stop the run; it shows as a clients_ok
        // below 500.
        int got = crowd.waitAll(MsgType::SERVER_INFO, 30000, &ms);
        double all = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        state.counters["clients_ok"] = got;
        state.counters["p50_ms"] = percentile(ms, 0.5);
        state.counters["p99_ms"] = percentile(ms, 0.99);
        state.counters["all_ms"] = all;
    }
}
// One iteration, since each builds a whole server and 500 clients anew.
BENCHMARK(BM_ConnectToServerInfo500)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PingRoundTripUnder500(benchmark::State& state) {
    BenchServer bench;
    ScriptedCrowd crowd;
    // The round trips are meant for the full load, so a single missing client ends the benchmark.
    if (!crowd.open(CLIENTS, bench.options()) || crowd.waitAll(MsgType::SERVER_INFO, 30000) != CLIENTS) {
        state.SkipWithError("could not open the clients");
        return;
    }
    // Written here and read by the load thread, hence atomic.
    std::atomic<bool> stop{false};
    // The crowd keeps answering its heartbeats on its own thread while the pinger measures.
    std::thread load([&] {
        while (!stop) crowd.pump(10);
    });
    ScriptedClient::Options o = bench.options();
    o.address = testClientAddress(CLIENTS);
    ScriptedClient pinger(o);
    ScriptedMsg m;
    if (!pinger.open() || !pinger.acceptConnectBack(3000) || !pinger.waitFor(MsgType::SERVER_INFO, m, 3000)) {
        // A way out past the thread's start has to stop and join it first: destroying a joinable
        // std::thread ends the program, and the thread uses crowd by reference.
        stop = true;
        load.join();
        state.SkipWithError("pinger did not connect");
        return;
    }
    std::vector<double> rtt;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        pinger.sendType(ClientMsgType::PING);
        // One PING is under way at a time, so the next PONG belongs to it.
        if (!pinger.waitFor(MsgType::PONG, m, 2000)) {
            state.SkipWithError("no PONG");
            // Leaves the loop and not the function, so the thread is still joined below.
            break;
        }
        rtt.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    stop = true;
    load.join();
    state.counters["p50_us"] = percentile(rtt, 0.5);
    state.counters["p99_us"] = percentile(rtt, 0.99);
}
// Wall time, because a round trip is spent mostly waiting for the server's threads.
BENCHMARK(BM_PingRoundTripUnder500)->Iterations(3000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
