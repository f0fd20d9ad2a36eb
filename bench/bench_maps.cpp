// Map figures for the largest map the editor makes (500 x 500 cells, three links, two NPCs):
// loading its file (with the region), writing it, and downloading it to one client over
// loopback from PLAY_CHARACTER to MAP_COMPLETE. Baselines in the same run: decompressing the
// file alone, copying the image, and a bare loopback exchange with the download's pacing (one
// batch of the same bytes per acknowledgement).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "bench/BenchKit.h"
#include "platform/log/Diag.h"
#include "qel/foundation/CompressedFile.h"
#include "qel/foundation/FileIO.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/TimeReq.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/NetSettings.h"
#include "server/net/SocketServer.h"
#include "server/world/GameServer.h"
#include "server/world/ShapeMap.h"
// Benchmark programs do not link the test kit; these two files have no test dependency.
#include "tests/support/MapFiles.cpp"
#include "tests/support/ScriptedClient.cpp"

namespace {

constexpr int SIDE = 500;

// A base folder with the big map as "Big", and the server on it.
struct MapBench {
    // The map is stored under maps before the GameServer is made, because startMap names that
    // file. The time requests and net settings are process-wide, so they are reset first and then
    // given this run's ports: the base port for listening and the next one for connecting back.
    MapBench() {
        base = makeBenchFolder();
        std::filesystem::create_directories(base + "/maps");
        map = patternedMap(SIDE, SIDE, 3, 0, 2);
        storeMap(*map, base + "/maps/Big");
        QEL_TimeReq::resetForTests();
        resetNetSettings();
        netSettings().listenAddress = "127.0.0.1";
        netSettings().connectBackPort = testPortBase() + 1;
        ServerSettings s;
        s.baseDir = base;
        s.listenPort = testPortBase();
        s.playerLimit = 10;
        s.startMap = "Big";
        server = std::make_unique<GameServer>(s);
    }
    ~MapBench() {
        sockets.reset();
        server.reset();
        QEL_TimeReq::resetForTests();
        std::filesystem::remove_all(base);
    }
    void startSockets() {
        sockets = std::make_unique<SocketServer>(*server);
        sockets->init();
        sockets->start();
        port = sockets->waitUntilListening(5000);
    }

    QuietDiagnostics quiet;
    std::string base;
    std::unique_ptr<ShapeMap> map;
    std::unique_ptr<GameServer> server;
    std::unique_ptr<SocketServer> sockets;
    int port = -1;
};

// The first call makes the folder, the map and the server; later calls share them, so a benchmark
// must leave the file Big and the map unchanged.
MapBench& bench() {
    static MapBench* b = new MapBench;  // one server per process; never torn down mid-run
    return *b;
}

void BM_DecompressFileOnly(benchmark::State& state) {
    const std::string path = bench().base + "/maps/Big";
    for (auto _ : state) {
        // The constructor and getImage() are both inside the timed loop, so the decompression is
        // counted whichever of them does it. The difference to BM_LoadMapWithRegion is the cost of
        // building the map.
        CompressedFile file(path.c_str());
        benchmark::DoNotOptimize(file.getImage());
    }
}
BENCHMARK(BM_DecompressFileOnly)->Unit(benchmark::kMillisecond);

void BM_LoadMapWithRegion(benchmark::State& state) {
    for (auto _ : state) {
        ShapeMap* map = ShapeMaps::get().loadShapeMap(nullptr, "Big");
        if (!map) state.SkipWithError("the map did not load");
        // Unloading is kept out of the time, but it has to happen: with the map still loaded, the
        // next call could be answered without reading the file.
        state.PauseTiming();
        ShapeMaps::unloadAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadMapWithRegion)->Unit(benchmark::kMillisecond);

void BM_CopyImageOnly(benchmark::State& state) {
    std::unique_ptr<CompressedFile> image(bench().map->write());
    // The cursor after write() serves as the image's length. The buffer is allocated once here, so
    // the loop times the memcpy alone.
    std::vector<unsigned char> copy(static_cast<size_t>(image->getCursor()));
    for (auto _ : state) {
        std::memcpy(copy.data(), image->getImage(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyImageOnly)->Unit(benchmark::kMillisecond);

void BM_WriteMapImage(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<CompressedFile> image(bench().map->write());
        benchmark::DoNotOptimize(image->getImage());
    }
}
BENCHMARK(BM_WriteMapImage)->Unit(benchmark::kMillisecond);

void BM_WriteMapFile(benchmark::State& state) {
    const std::string path = bench().base + "/maps/Written";
    for (auto _ : state) storeMap(*bench().map, path);
}
BENCHMARK(BM_WriteMapFile)->Unit(benchmark::kMillisecond);

// What the download moves: 15 bytes per drawn layer, in batches of 1,000 cells.
int downloadBatches() {
    // Rounds up, so a last partial batch counts: 250,000 cells give 250, and 250,001 would give
    // 251.
    return (SIDE * SIDE + 999) / 1000;
}
size_t downloadBytes() {
    // The cast comes before the multiplication, so the product is formed in size_t. One drawn
    // layer in every cell would make 250,000 × 15 = 3,750,000 bytes.
    return static_cast<size_t>(bench().map->countUsedLayers()) * 15;
}

void BM_DownloadToMapComplete(benchmark::State& state) {
    MapBench& b = bench();
    if (!b.sockets) b.startSockets();
    ScriptedClient::Options o;
    o.serverPort = b.port;
    o.connectBackPort = netSettings().connectBackPort;
    o.answerHeartbeats = true;
    ScriptedClient client(o);
    ScriptedMsg m;
    if (!client.open() || !client.acceptConnectBack(3000) || !client.waitFor(MsgType::SERVER_INFO, m, 3000)) {
        state.SkipWithError("no session");
        return;
    }
    std::vector<unsigned char> play = {ClientMsgType::PLAY_CHARACTER};
    pushTestInt(play, 1);
    for (auto _ : state) {
        client.sendFrame(play);
        if (!client.waitFor(MsgType::MAP_START, m, 10000)) {
            state.SkipWithError("no MAP_START");
            return;
        }
        client.inbox().clear();
        bool complete = false;
        while (!complete) {
            // Each acknowledgement lets one batch come, so one must go out before the first read
            // as well; the wait below would otherwise time out.
            client.sendType(ClientMsgType::MAP_CHUNK_ACK);
            for (;;) {
                if (!client.next(m, 10000)) {
                    state.SkipWithError("download stalled");
                    return;
                }
                if (m.type == MsgType::MAP_COMPLETE) {
                    complete = true;
                    break;
                }
                // The end mark closes a batch and leads to the next acknowledgement, while
                // MAP_COMPLETE above ends both loops. The size is checked first because byte 5 is
                // read.
                if (m.type == MsgType::MAP_TILE && m.bytes.size() > 5 && m.bytes[5] == TILE_LIST_END) break;
            }
            client.inbox().clear();
        }
    }
    state.counters["batches"] = downloadBatches();
    state.counters["MB"] = static_cast<double>(downloadBytes()) / 1e6;
}
// Wall time, since the sending is done by the server's threads and this thread mostly waits.
BENCHMARK(BM_DownloadToMapComplete)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The baseline: the same bytes over a bare loopback connection, one batch per one-byte answer.
void BM_BareLoopbackPacedLikeTheDownload(benchmark::State& state) {
    int lfd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks a free one; getsockname writes it back into this
    // struct, which the connect below then uses.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(lfd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(lfd, 1);
    ::getsockname(lfd, reinterpret_cast<sockaddr*>(&a), &len);
    const int batches = downloadBatches();
    // The division drops a remainder smaller than the batch count. With 3,750,000 bytes in 250
    // batches it gives 15,000 each, sent below as seven pieces of 2,048 and one of 664.
    const size_t perBatch = downloadBytes() / static_cast<size_t>(batches);
    std::thread server([&] {
        int s = ::accept(lfd, nullptr, nullptr);
        int on = 1;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::vector<char> batch(perBatch, 'x');
        char ack;
        while (::recv(s, &ack, 1, MSG_WAITALL) == 1) {
            if (ack == 'q') break;
            for (size_t off = 0; off < batch.size();) {
                // Frames of at most 2,048 bytes, as the server sends them.
                const size_t n = std::min<size_t>(2048, batch.size() - off);
                off += static_cast<size_t>(::send(s, batch.data() + off, n, 0));
            }
        }
        ::close(s);
    });
    int c = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
    int one = 1;
    ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::vector<char> in(perBatch);
    for (auto _ : state) {
        // MSG_WAITALL holds the reply until the whole batch is in, so the next request does not
        // overtake the data and one batch at a time is under way.
        for (int i = 0; i < batches; i++) {
            ::send(c, "a", 1, 0);
            ::recv(c, in.data(), in.size(), MSG_WAITALL);
        }
    }
    ::send(c, "q", 1, 0);
    // The q sent above must come first: the thread sits in recv, and without it the join would
    // wait for ever.
    server.join();
    ::close(c);
    ::close(lfd);
}
BENCHMARK(BM_BareLoopbackPacedLikeTheDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
