// One frame of play in the client, headless: the client map's own step (the sprite tick moving
// 100 walking figures and 20 arrows in flight) and the draw of its active view on a 100 × 100
// map of placeholder art, beside the map view's draw of the same scene without the step, and a
// memcpy of the frame's bytes. One core; frames per second are the iterations per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "OrrinClient/ClientGlobals.h"
#include "OrrinClient/GameMessages.h"
#include "bench/BenchKit.h"
#include "bench/ClientBenchKit.h"
#include "client/view/ClientMap.h"
#include "client/view/ClientSprite.h"
#include "platform/ui/HeadlessWindow.h"
#include "qel/foundation/FileIO.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/graphics/FileCache.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_GraphicsSystem.h"
#include "qel/graphics/MGL_Shape.h"
#include "qel/graphics/QEL_MapShape.h"
#include "qel/graphics/Surface.h"
#include "qel/graphics/map/QEL_IsoMap.h"
#include "qel/graphics/map/QEL_MapView.h"
#include "qel/graphics/map/QEL_MissileSprite.h"
#include "qel/graphics/tables/QEL_PicTable.h"
#include "qel/graphics/tables/QEL_ShapeTabManager.h"
#include "qel/graphics/widgets/QEL_DrawingArea.h"
#include "qel/graphics/widgets/WidgetCodes.h"
#include "tools/assetgen/PictureAssets.h"

namespace {

// GROUND and OBJECTS are table slots used twice, once to name the saved picture file and again in
// the MAP_TILE messages, so both uses must keep the same number.
constexpr int SIDE = 100, GROUND = 4, OBJECTS = 19, FIGURES = 100, ARROWS = 20, KINDS = 4;
constexpr int W = 640, H = 480;

using client_bench::base;
using client_bench::Bytes;
using client_bench::feed;
using client_bench::folder;
using client_bench::pushInt;
using client_bench::pushString;

// Calls make for each index from 0 to count - 1 and saves the filled table under the slot's disk
// name. The cache and table last only for this call. A plain function pointer is taken, so only
// lambdas without captures fit.
void saveTable(int slot, int count, QEL_Shape* (*make)(int slot, int index)) {
    FileCache cache(1);
    QEL_PicTable table(&cache, count);
    for (int k = 0; k < count; ++k) table.setShape(k, make(slot, k));
    const std::string name = "Pshapes\\" + assets::slotDiskName(slot);
    table.save(name.c_str());
}

// Holds the scene for as long as it lives: the constructor writes the art to a bench folder, then
// builds the map by feeding the client the messages a server would send. It sets up and tears down
// process-wide state (graphics library, client map, client globals), so two of these must not be
// alive together.
struct Play {
    Play() {
        folder() = makeBenchFolder();
        setBasePathProvider(base);
        initGraphicsLibrary();
        window = std::make_unique<HeadlessWindow>(W, H);
        graphicsSystemFor(0)->initOnWindow(W, H, window.get());
        setGraphicsSystem(0);
        for (const char* sub : {"/Pshapes", "/Pshapes/Char", "/Pshapes/Wrld", "/Pshapes/Misc"})
            (void)std::system(("mkdir -p '" + folder() + sub + "'").c_str());
        resetClientMap();
        resetClientGlobals();
        ClientGlobals& g = clientGlobals();
        g.createShapeTables();
        // The lambdas adapt the return type: a pointer to a function returning a derived shape
        // would not convert to the one saveTable takes.
        saveTable(GROUND, 16, [](int s, int k) -> QEL_Shape* { return assets::groundTile(s, k); });
        saveTable(OBJECTS, 4, [](int s, int k) -> QEL_Shape* {
            return static_cast<QEL_Shape*>(assets::objectShape(s, k));
        });
        saveTable(187, 8, [](int s, int k) -> QEL_Shape* { return assets::labelledPicture(s, k, 20, 8); });
        for (int c = 0; c < KINDS; ++c)
            for (int a = 0; a < 6; ++a) {
                // Sets run from 0 to 23, six to a kind: c = 2, a = 3 gives set 15, written to
                // char0015.ptb with art made for slot 302.
                const int set = c * 6 + a;
                FileCache cache(1);
                QEL_PicTable table(&cache, 128);
                // Eight runs of sixteen frames fill the 128 places exactly: d = 3, f = 5 lands at
                // 53, and the last pair, 7 and 15, at 127.
                for (int d = 0; d < 8; ++d)
                    for (int f = 0; f < 16; ++f)
                        table.setShape(d * 16 + f, assets::figureFrame(287 + set, d, f));
                char name[48];
                std::snprintf(name, sizeof name, "Pshapes\\Char\\char%04d.ptb", set);
                table.save(name);
            }
        area.setValue(ATTR_WIDTH, W);
        area.setValue(ATTR_HEIGHT, H);
        area.setRealized(true);
        graphicsSystemFor(0)->setRootWidget(&area);
        ClientMap& cm = clientMap();
        cm.addMapView(&area);

        // The map, the hero and the figures are gathered in one buffer, in the order the client is
        // to handle them.
        Bytes m{static_cast<unsigned char>(MsgType::MAP_START)};
        for (int v : {SIDE, SIDE, 0}) pushInt(m, v);
        pushString(m, "Sample");
        pushInt(m, 0);
        // For a side of 100 this is 50 * 50 = 2500 ground tiles. The second layer takes every
        // fourth c, which adds 625 objects.
        const int coarse = (SIDE / 2) * (SIDE / 2);
        for (int c = 0; c < coarse; ++c) {
            for (int layer : {0, 1}) {
                if (layer == 1 && c % 4 != 0) continue;
                m.push_back(static_cast<unsigned char>(MsgType::MAP_TILE));
                // Ground tiles are numbered straight through, while objects use twice c, so their
                // positions go 0, 8, 16 and on to 4992.
                pushInt(m, layer == 0 ? c : c * 2);
                m.push_back(static_cast<unsigned char>(layer == 0 ? 0 : 2));
                pushInt(m, layer == 0 ? GROUND : OBJECTS);
                pushInt(m, c % (layer == 0 ? 16 : 4));
                m.push_back(1);
            }
        }
        for (int end : {123, 124}) {
            m.push_back(static_cast<unsigned char>(MsgType::MAP_TILE));
            pushInt(m, 0);
            m.push_back(static_cast<unsigned char>(end));
            pushInt(m, 0), pushInt(m, 0);
            m.push_back(0);
        }
        m.push_back(static_cast<unsigned char>(MsgType::MAP_COMPLETE));
        for (int v : {1, 0, 0}) pushInt(m, v);
        Bytes hero{static_cast<unsigned char>(MsgType::HERO_PLACED)};
        for (int v : {1, 50, 50, 0, 0, 10, 0}) pushInt(hero, v);
        m.insert(m.end(), hero.begin(), hero.end());
        // The figures round the hero, in view.
        for (int i = 0; i < FIGURES; ++i) {
            // Twelve figures to a row, rows four cells apart: figure 0 stands at 44, 34 and figure
            // 99 at 47, 66.
            const int col = 44 + i % 12, row = 34 + (i / 12) * 4;
            Bytes b{static_cast<unsigned char>(MsgType::SPRITE_APPEAR)};
            // Ids run from 100 to 199, clear of the hero's id 1; keepBusy finds the figures again
            // by these ids.
            for (int v : {100 + i, col, row, i % KINDS, 0, 0, 1}) pushInt(b, v);
            pushString(b, "Mob");
            pushInt(b, 1), pushInt(b, 10);
            m.insert(m.end(), b.begin(), b.end());
        }
        feed(m);
        cm.selectActiveView();
        // Must repeat the placing formula used in the messages above, since keepBusy takes each
        // figure's starting cell from here.
        for (int i = 0; i < FIGURES; ++i) home.push_back({44 + i % 12, 34 + (i / 12) * 4});
        arrow = g.shapeTables->getShape(187, 2);
    }
    // The body runs before the members are destroyed, so the drawing area is detached while it
    // still exists and the window outlives the graphics library's shutdown.
    ~Play() {
        graphicsSystemFor(0)->setRootWidget(nullptr);
        destroyClientMap();
        resetClientGlobals();
        shutdownGraphicsLibrary();
        setBasePathProvider(nullptr);
    }
    // Every figure that stands walks two cells on and back; the arrows in flight are kept at 20.
    void keepBusy() {
        ClientMap& cm = clientMap();
        QEL_IsoMap* map = cm.getIsoMap();
        int arrows = 0;
        PtrListItem* it = nullptr;
        for (QEL_BaseSprite* s = map->firstSprite(it); s; s = map->nextSprite(it))
            if (dynamic_cast<QEL_MissileSprite*>(s)) ++arrows;
        // Only the missing arrows are launched: the first call adds all 20, and a later one that
        // still counts 17 adds 3.
        for (; arrows < ARROWS; ++arrows) {
            const int k = launched++ % FIGURES;
            int x = 0, y = 0, tx = 0, ty = 0;
            map->tileToScreenFine(home[k].first, home[k].second, x, y);
            // The target is the home cell 37 figures further on, wrapping at 100, so k = 80 aims
            // at figure 17 and no arrow aims at its own start.
            map->tileToScreenFine(home[(k + 37) % FIGURES].first, home[(k + 37) % FIGURES].second, tx, ty);
            auto* missile = new QEL_MissileSprite(map, x, y - 30, arrow);
            missile->launch(2, 0, tx, ty - 30);
        }
        for (int i = 0; i < FIGURES; ++i) {
            auto* s = dynamic_cast<ClientSprite*>(map->findSprite(100 + i));
            // A missing id gives a null pointer, which the cast passes on, so it is skipped; a
            // figure still walking keeps its present goal.
            if (!s || s->isWalking()) continue;
            int x = 0, y = 0;
            // The goal follows the call's parity, not the figure's position: with flip false
            // figure 0 is sent to column 46, with flip true to column 44.
            const int col = home[static_cast<size_t>(i)].first + (flip ? 0 : 2);
            map->tileToScreenFine(col, home[static_cast<size_t>(i)].second, x, y);
            s->walkTo(x, y, 0);
        }
        flip = !flip;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    QuietDiagnostics quiet;
    std::unique_ptr<HeadlessWindow> window;
    QEL_DrawingArea area;
    std::vector<std::pair<int, int>> home;
    QEL_BaseShape* arrow = nullptr;
    int launched = 0;
    bool flip = false;
};

void BM_ClientPlayFrame(benchmark::State& state) {
    Play play;
    ClientMap& cm = clientMap();
    // One draw before the loop keeps the first draw's cost out of the timing.
    cm.drawActiveView();
    for (auto _ : state) {
        // This upkeep lies inside the timed loop, so its cost counts towards the frame.
        play.keepBusy();
        cm.callback(0);
        cm.drawActiveView();
        benchmark::DoNotOptimize(graphicsSystemFor(0)->getRenderDC()->pixels());
    }
    // A rate counter is divided by the measured time, CPU time here as real time is not asked for:
    // 500 iterations in 0.25 s show as 2000.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["sprites"] = static_cast<double>(cm.getIsoMap()->getSpriteCount());
}
BENCHMARK(BM_ClientPlayFrame)->Unit(benchmark::kMicrosecond);

// The same scene drawn by the map view alone: nothing moves.
void BM_MapViewDrawOfThePlayScene(benchmark::State& state) {
    Play play;
    ClientMap& cm = clientMap();
    // One untimed step launches the arrows and sets the figures walking, so the loop redraws a
    // scene with the same kinds of sprites as the play frame.
    play.keepBusy();
    cm.callback(0);
    cm.drawActiveView();
    for (auto _ : state) {
        cm.getActiveView()->draw();
        benchmark::DoNotOptimize(graphicsSystemFor(0)->getRenderDC()->pixels());
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MapViewDrawOfThePlayScene)->Unit(benchmark::kMicrosecond);

// The bytes of the frame (the area once, each figure twice) copied with memcpy, row by row.
void BM_MemcpyPlayFrameBytes(benchmark::State& state) {
    const long bytes = 2L * W * H + 2L * FIGURES * assets::FIGURE_W * assets::FIGURE_H * 2;
    std::vector<uint16_t> src(static_cast<size_t>(W) * H, 7), dst(static_cast<size_t>(W) * H);
    // A row is 1280 bytes, so the area alone gives 480 rows; the figures' bytes add more, and the
    // division drops a partial row.
    const long rows = bytes / (2L * W);
    for (auto _ : state) {
        // Rows past the frame's height wrap to the top (row 480 copies row 0 again), so the extra
        // bytes need no larger buffers.
        for (long r = 0; r < rows; ++r)
            std::memcpy(&dst[static_cast<size_t>(r % H) * W], &src[static_cast<size_t>(r % H) * W], 2L * W);
        benchmark::DoNotOptimize(dst.data());
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MemcpyPlayFrameBytes)->Unit(benchmark::kMicrosecond);

}  // namespace
