// The client's world view, headless: a 500 × 500 map's download (MAP_START, one ground record per
// coarse cell in batches of 1000, MAP_COMPLETE) through the client map's handlers with its tile
// table cold (loaded during the download) and warm (kept from the previous map), and the stall
// when 20 new monster kinds appear (each figure's six picture tables and its animation set made
// on the spot) beside the same 20 figures appearing with everything loaded.
//
// Over loopback: the server host (tools/serverhost, a process of its own) on the sample world
// whose start map is 500 × 500 fine cells, and the client's transport, dispatch and client map in
// this process: from PLAY_CHARACTER to the handled MAP_COMPLETE, each batch acknowledged by the
// client map, tables cold and warm; beside it, in the same run, the test kit's scripted client
// downloading the same map and acknowledging each batch as it comes, drawing nothing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "OrrinClient/ClientGlobals.h"
#include "OrrinClient/GameMessages.h"
#include "OrrinClient/TcpComm.h"
#include "bench/BenchKit.h"
#include "bench/ClientBenchKit.h"
#include "bench/ProcessKit.h"
#include "client/view/CharAnimSet.h"
#include "client/view/ClientMap.h"
#include "platform/sync/Sync.h"
#include "platform/ui/HeadlessWindow.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/CompressedFile.h"
#include "qel/foundation/FileIO.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/TimeReq.h"
#include "qel/graphics/FileCache.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_GraphicsSystem.h"
#include "qel/graphics/MGL_Shape.h"
#include "qel/graphics/map/QEL_IsoMap.h"
#include "qel/graphics/tables/QEL_PicTable.h"
#include "qel/graphics/tables/QEL_ShapeTabManager.h"
#include "server/world/ShapeMap.h"
#include "tests/support/ScriptedClient.h"
#include "tools/assetgen/PictureAssets.h"
#include "tools/worldgen/WorldGen.h"

namespace {

constexpr int SIDE = 500;
constexpr int GROUND = 4;
constexpr int KINDS = 20;

using client_bench::base;
using client_bench::Bytes;
using client_bench::feed;
using client_bench::folder;
using client_bench::pushInt;
using client_bench::pushString;

struct Client {
    Client() {
        folder() = makeBenchFolder();
        setBasePathProvider(base);
        initGraphicsLibrary();
        window = std::make_unique<HeadlessWindow>(640, 480);
        graphicsSystemFor(0)->initOnWindow(640, 480, window.get());
        setGraphicsSystem(0);
        std::string made = folder();
        for (const char* sub : {"/Pshapes", "/Pshapes/Char", "/Pshapes/Wrld"}) makeFolderPath(made + sub);
        resetClientGlobals();
        ClientGlobals& g = clientGlobals();
        g.createShapeTables();
        FileCache cache(1);
        {
            QEL_PicTable table(&cache, 16);
            for (int k = 0; k < 16; ++k) table.setShape(k, assets::groundTile(GROUND, k));
            const std::string name = "Pshapes\\" + assets::slotDiskName(GROUND);
            table.save(name.c_str());
        }
        for (int c = 0; c < KINDS; ++c)
            for (int a = 0; a < 6; ++a) {
                const int set = c * 6 + a;
                QEL_PicTable table(&cache, 128);
                for (int d = 0; d < 8; ++d)
                    for (int f = 0; f < 16; ++f)
                        table.setShape(d * 16 + f, assets::figureFrame(287 + set, d, f));
                char name[48];
                std::snprintf(name, sizeof name, "Pshapes\\Char\\char%04d.ptb", set);
                table.save(name);
            }
        // The download's messages.
        start.push_back(static_cast<unsigned char>(MsgType::MAP_START));
        for (int v : {SIDE, SIDE, 0}) pushInt(start, v);
        pushString(start, "Big");
        pushInt(start, (SIDE / 2) * (SIDE / 2));
        const int cells = (SIDE / 2) * (SIDE / 2);
        for (int from = 0; from < cells; from += 1000) {
            Bytes b;
            for (int c = from; c < from + 1000 && c < cells; ++c) {
                b.push_back(static_cast<unsigned char>(MsgType::MAP_TILE));
                pushInt(b, c);
                b.push_back(0);
                pushInt(b, GROUND);
                pushInt(b, c % 16);
                b.push_back(1);
            }
            b.push_back(static_cast<unsigned char>(MsgType::MAP_TILE));
            pushInt(b, 0);
            b.push_back(123);
            pushInt(b, 0), pushInt(b, 0);
            b.push_back(0);
            batches.push_back(std::move(b));
        }
        complete.push_back(static_cast<unsigned char>(MsgType::MAP_COMPLETE));
        for (int v : {1, 0, 0}) pushInt(complete, v);
        for (int c = 0; c < KINDS; ++c) {
            Bytes b{static_cast<unsigned char>(MsgType::SPRITE_APPEAR)};
            for (int v : {100 + c, 20 + c, 20 + c, c, 0, 0, 1}) pushInt(b, v);
            pushString(b, "Mob");
            pushInt(b, 1), pushInt(b, 10);
            appear.insert(appear.end(), b.begin(), b.end());
            Bytes r{static_cast<unsigned char>(MsgType::SPRITE_REMOVE)};
            pushInt(r, 100 + c);
            remove.insert(remove.end(), r.begin(), r.end());
        }
    }
    ~Client() {
        resetClientMap();
        resetClientGlobals();
        shutdownGraphicsLibrary();
    }
    void download() {
        feed(start);
        for (const Bytes& b : batches) feed(b);
        feed(complete);
    }
    static void makeFolderPath(const std::string& p) { (void)std::system(("mkdir -p '" + p + "'").c_str()); }

    QuietDiagnostics quiet;
    std::unique_ptr<HeadlessWindow> window;
    Bytes start, complete, appear, remove;
    std::vector<Bytes> batches;
};

void BM_Download500Cold(benchmark::State& state) {
    Client client;
    ClientGlobals& g = clientGlobals();
    for (auto _ : state) {
        state.PauseTiming();
        resetClientMap();
        g.shownMapTables.clear();
        g.shapeTables->unloadTable(GROUND);
        g.shapeTables->update();
        state.ResumeTiming();
        client.download();
    }
    state.counters["records"] = static_cast<double>((SIDE / 2) * (SIDE / 2));
    // Records the download could not place (0 when the table was found).
    state.counters["unplaced"] = static_cast<double>(clientMap().getPendingTiles().size());
}
BENCHMARK(BM_Download500Cold)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Download500Warm(benchmark::State& state) {
    Client client;
    client.download();
    for (auto _ : state) client.download();
}
BENCHMARK(BM_Download500Warm)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TwentyNewKinds(benchmark::State& state) {
    Client client;
    ClientGlobals& g = clientGlobals();
    client.download();
    for (auto _ : state) {
        state.PauseTiming();
        feed(client.remove);
        g.animSets.reset();
        for (int slot = 287; slot < 287 + KINDS * 6; ++slot) g.shapeTables->unloadTable(slot);
        g.shapeTables->update();
        state.ResumeTiming();
        feed(client.appear);
    }
}
BENCHMARK(BM_TwentyNewKinds)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TwentyKnownKinds(benchmark::State& state) {
    Client client;
    client.download();
    feed(client.appear);
    for (auto _ : state) {
        state.PauseTiming();
        feed(client.remove);
        state.ResumeTiming();
        feed(client.appear);
    }
    state.counters["figures"] = static_cast<double>(clientMap().getIsoMap()->getSpriteCount());
}
BENCHMARK(BM_TwentyKnownKinds)->Unit(benchmark::kMillisecond)->Iterations(5);

// --- Over loopback ---

// The server host on the sample world with a start map of SIDE × SIDE fine cells (one ground
// record per coarse cell), on ports of this process; started once, stopped at the end.
class Host {
public:
    static Host& get() {
        static Host host;
        return host;
    }
    ~Host() { stop(pid_); }
    bool ok() const { return error.empty(); }
    std::string error;
    int port = 0, backPort = 0;
    std::string world;

private:
    Host() {
        world = makeBenchFolder() + "/world";
        std::string why;
        if (!exists(tool("serverhost"))) {
            error = "no tools/serverhost beside the benchmark";
            return;
        }
        if (!writeSampleWorld(world, &why)) {
            error = "worldgen: " + why;
            return;
        }
        ShapeMap big(COARSE * COARSE, COARSE, 1);
        for (int i = 0; i < big.getCellCount(); ++i)
            big.cell(i).setLayer(0, 0, (i % COARSE * 7 + i / COARSE * 3) % 8);
        std::unique_ptr<CompressedFile> file(big.write());
        if (file->compressAndFlush((world + "/maps/StartMap").c_str()) != 0) {
            error = "the big start map could not be written";
            return;
        }
        port = testPortBase() + 2;
        backPort = testPortBase() + 3;
        const std::string log = world + "/../host.txt";
        pid_ = spawn({tool("serverhost"), "--port", std::to_string(port), "--connect-back-port",
                      std::to_string(backPort), "--listen-address", "127.0.0.1", "--base", world},
                     log);
        if (pid_ <= 0 || !waitListening(log, "Binding server")) error = "serverhost did not start";
    }
    static constexpr int COARSE = SIDE / 2;
    pid_t pid_ = -1;
};

// The client in this process: the graphics library headless on assetgen's art (the tables of
// the map's slots whole), the global state with the TCP transport and its read thread.
struct LoopbackClient {
    LoopbackClient() {
        folder() = makeBenchFolder();
        auto wholeTables = [](int slot) { return slot < 287; };
        if (!assets::writePictureAssets(folder(), wholeTables)) error = "assetgen failed";
        setBasePathProvider(base);
        initGraphicsLibrary();
        window = std::make_unique<HeadlessWindow>(640, 480);
        graphicsSystemFor(0)->initOnWindow(640, 480, window.get());
        setGraphicsSystem(0);
        resetClientGlobals();
        ClientGlobals& g = clientGlobals();
        g.createShapeTables();
        QEL_TimeReq::setWakeEvent(&wake);
        Host& host = Host::get();
        if (!host.ok()) {
            error = host.error;
            return;
        }
        auto tcp = std::make_unique<QEL_SOCK_ClientComm>();
        if (connectWithRetry(*tcp, "127.0.0.1", host.port, 5000) != 0 || !tcp->start(host.backPort, false)) {
            error = "no connection to the server host";
            return;
        }
        g.comm = std::move(tcp);
        g.singlePlayer = 0;
        g.outBuffer.setConnect(1);
        g.outBuffer.sendEmptyFrame();
        if (!pumpUntil([&] { return g.connectionState == CONN_ESTABLISHED; }, 10000))
            error = "the server did not connect back";
    }
    ~LoopbackClient() {
        ClientGlobals& g = clientGlobals();
        if (g.comm) {
            g.outBuffer.putByte(ClientMsgType::LOGOUT);
            g.outBuffer.send();
            g.comm->shutdown();
            g.comm.reset();
        }
        QEL_TimeReq::setWakeEvent(nullptr);
        resetClientMap();
        resetClientGlobals();
        shutdownGraphicsLibrary();
    }
    // Runs the client's receive dispatch, woken by each packet, until done holds or timeoutMs pass.
    bool pumpUntil(const std::function<bool()>& done, int timeoutMs) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            clientGlobals().processServerMessages();
            QEL_TimeReq::runDue();
            if (!done()) wake.wait(5);
        }
        return true;
    }
    // PLAY_CHARACTER to the handled MAP_COMPLETE: a map shown again after the client map was
    // rebuilt, nothing loading.
    bool download() {
        ClientGlobals& g = clientGlobals();
        const int before = clientMap().getMapId();
        g.outBuffer.putByte(ClientMsgType::PLAY_CHARACTER);
        g.outBuffer.pushInt(0);
        g.outBuffer.send();
        return pumpUntil(
            [&] {
                ClientMap& map = clientMap();
                return map.getIsoMap() && g.mapLoading == 0 && map.getMapId() != before;
            },
            60000);
    }

    QuietDiagnostics quiet;
    std::unique_ptr<HeadlessWindow> window;
    AutoResetEvent wake;
    std::string error;
};

void loopbackDownload(benchmark::State& state, bool cold) {
    LoopbackClient client;
    if (!client.error.empty()) {
        state.SkipWithError(client.error.c_str());
        return;
    }
    ClientGlobals& g = clientGlobals();
    // Warm: the map's tables stay from a first download.
    if (!cold && !client.download()) {
        state.SkipWithError("the first download did not complete");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        resetClientMap();
        if (cold) {
            for (int slot : g.shownMapTables) g.shapeTables->unloadTable(slot);
            g.shownMapTables.clear();
            g.shapeTables->update();
        }
        state.ResumeTiming();
        if (!client.download()) {
            state.SkipWithError("a download did not complete");
            return;
        }
    }
    state.counters["records"] = static_cast<double>((SIDE / 2) * (SIDE / 2));
    state.counters["unplaced"] = static_cast<double>(clientMap().getPendingTiles().size());
}

void BM_LoopbackDownload500Cold(benchmark::State& state) {
    loopbackDownload(state, true);
}
BENCHMARK(BM_LoopbackDownload500Cold)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_LoopbackDownload500Warm(benchmark::State& state) {
    loopbackDownload(state, false);
}
BENCHMARK(BM_LoopbackDownload500Warm)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The same download taken by the test kit's scripted client: each batch acknowledged as its end
// record comes, nothing drawn or kept.
void BM_LoopbackDownload500Scripted(benchmark::State& state) {
    Host& host = Host::get();
    if (!host.ok()) {
        state.SkipWithError(host.error.c_str());
        return;
    }
    ScriptedClient::Options o;
    o.address = "127.0.0.2";
    o.serverPort = host.port;
    o.connectBackPort = host.backPort;
    o.answerHeartbeats = true;
    ScriptedClient c(o);
    ScriptedMsg m;
    if (!c.open(5000) || !c.acceptConnectBack(10000) || !c.waitFor(MsgType::SERVER_INFO, m, 10000)) {
        state.SkipWithError("the scripted client got no session");
        return;
    }
    std::vector<unsigned char> play = {ClientMsgType::PLAY_CHARACTER};
    pushTestInt(play, 0);
    int batches = 0;
    for (auto _ : state) {
        c.inbox().clear();
        if (!c.sendFrame(play)) break;
        bool complete = false;
        batches = 0;
        while (!complete && c.next(m, 10000)) {
            if (m.type == MsgType::MAP_START) {
                c.sendType(ClientMsgType::MAP_CHUNK_ACK);
            } else if (m.type == MsgType::MAP_TILE && m.bytes.size() > 5 && m.bytes[5] == 123) {
                ++batches;
                c.sendType(ClientMsgType::MAP_CHUNK_ACK);
            } else if (m.type == MsgType::MAP_COMPLETE) {
                complete = true;
            }
        }
        if (!complete) {
            state.SkipWithError("a scripted download did not complete");
            return;
        }
    }
    state.counters["batches"] = batches;
}
BENCHMARK(BM_LoopbackDownload500Scripted)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
