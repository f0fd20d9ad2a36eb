// The client's world view, headless: a 500 × 500 map's download (MAP_START, one ground record per
// coarse cell in batches of 1000, MAP_COMPLETE) through the client map's handlers with its tile
// table cold (loaded during the download) and warm (kept from the previous map), and the stall
// when 20 new monster kinds appear (each figure's six picture tables and its animation set made
// on the spot) beside the same 20 figures appearing with everything loaded.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "OrrinClient/ClientGlobals.h"
#include "OrrinClient/GameMessages.h"
#include "bench/BenchKit.h"
#include "client/view/CharAnimSet.h"
#include "client/view/ClientMap.h"
#include "platform/ui/HeadlessWindow.h"
#include "qel/foundation/FileIO.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/graphics/FileCache.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_GraphicsSystem.h"
#include "qel/graphics/MGL_Shape.h"
#include "qel/graphics/map/QEL_IsoMap.h"
#include "qel/graphics/tables/QEL_PicTable.h"
#include "qel/graphics/tables/QEL_ShapeTabManager.h"
#include "tools/assetgen/PictureAssets.h"

namespace {

constexpr int SIDE = 500;
constexpr int GROUND = 4;
constexpr int KINDS = 20;

std::string& folder() {
    static std::string f;
    return f;
}
const char* base() {
    return folder().c_str();
}

using Bytes = std::vector<unsigned char>;
void pushInt(Bytes& b, int v) {
    for (int k = 0; k < 4; ++k)
        b.push_back(static_cast<unsigned char>((static_cast<unsigned>(v) >> (8 * k)) & 0xFF));
}
void pushString(Bytes& b, const std::string& s) {
    pushInt(b, static_cast<int>(s.size()) + 1);
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}
void feed(const Bytes& bytes) {
    int p = 0;
    const int n = static_cast<int>(bytes.size());
    while (p < n) {
        game_messages::Handler h = game_messages::find(bytes[static_cast<size_t>(p)]);
        if (!h) {
            ++p;
            continue;
        }
        const int used = h(bytes.data() + p, n - p);
        if (used <= 0) return;
        p += used;
    }
}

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

}  // namespace
