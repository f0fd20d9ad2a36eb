// One map-view frame of the placeholder art: full ground, an object on every fourth coarse
// tile and 400 standing 40 × 72 figures in view, drawn into a 640 × 480 area and a 1074 × 918
// one, beside a memcpy of the bytes such a frame writes (the area once, every figure twice:
// the object and upper passes both draw the sprites). One core; frames per second are the
// iterations per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchKit.h"
#include "platform/log/Diag.h"
#include "platform/ui/HeadlessWindow.h"
#include "qel/foundation/FileIO.h"
#include "qel/foundation/TimeReq.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_GraphicsSystem.h"
#include "qel/graphics/MGL_Shape.h"
#include "qel/graphics/QEL_MapShape.h"
#include "qel/graphics/Surface.h"
#include "qel/graphics/map/QEL_IsoMap.h"
#include "qel/graphics/map/QEL_MapView.h"
#include "qel/graphics/map/entsprite.h"
#include "qel/graphics/widgets/QEL_DrawingArea.h"
#include "qel/graphics/widgets/WidgetCodes.h"
#include "tools/assetgen/PictureAssets.h"

namespace {

constexpr int FIGURES = 400;

// setBasePathProvider() takes a plain function, which cannot carry a Scene, so the folder's name
// lives in a function static that base() reads; it outlives each Scene.
std::string& folder() {
    static std::string f;
    return f;
}
const char* base() {
    return folder().c_str();
}

struct Scene {
    // The base path is set before the graphics library starts, and the window exists before the
    // graphics system is put on it. The map and the sprites get raw pointers, so the pictures are
    // made first.
    Scene(int width, int height) : width(width), height(height) {
        folder() = makeBenchFolder();
        setBasePathProvider(base);
        initGraphicsLibrary();
        window = std::make_unique<HeadlessWindow>(width, height);
        graphicsSystemFor(0)->initOnWindow(width, height, window.get());
        setGraphicsSystem(0);

        map.setCoarseTileWidth(96), map.setCoarseTileHeight(48);
        map.setFineTileWidth(48), map.setFineTileHeight(24);
        map.resizeWidth(120);
        map.resizeHeight(240);
        for (int i = 0; i < 16; ++i) ground.emplace_back(assets::groundTile(1, i));
        for (int i = 0; i < 4; ++i) objects.emplace_back(assets::objectShape(19, i));
        for (int i = 0; i < 8; ++i) figures.emplace_back(assets::figureFrame(300 + i, i, i));
        for (int row = 0; row < map.getCoarseRows(); ++row)
            for (int col = 0; col < map.getCoarseColumns(); ++col) {
                // Neighbouring columns are three pictures apart and neighbouring rows one, so
                // column 2, row 5 shows the ground picture with index 11.
                map.setTile(col, row, QEL_TiledMap::GROUND,
                            ground[static_cast<size_t>(col * 3 + row) % 16].get());
                if ((col + row * 2) % 4 == 0)
                    map.setObjectTile(col, row, objects[static_cast<size_t>(col + row) % 4].get());
            }
        area.setValue(ATTR_WIDTH, width);
        area.setValue(ATTR_HEIGHT, height);
        area.setRealized(true);
        graphicsSystemFor(0)->setRootWidget(&area);
        view.setDrawingArea(&area);
        view.setMap(&map);
        view.scrollBy(300, 200);
        // Figures on distinct fine tiles inside the view, spread evenly.
        int firstCol = 300 / 48 + 1, firstRow = 200 * 2 / 24 + 2;
        // The margins keep the figures off the view's edges. At 640 × 480 this gives 12 columns
        // and 36 rows, 432 cells, and at 1074 × 918 it gives 21 × 72 = 1,512. There must be at
        // least FIGURES cells, or two figures would share a tile.
        int cols = width / 48 - 1, rows = height * 2 / 24 - 4;
        long cells = static_cast<long>(cols) * rows;
        for (int i = 0; i < FIGURES; ++i) {
            // Scaling i over the cells spreads the figures: with 432 cells, figure 399 gets cell
            // 430, which is column 10 and row 35 of the block.
            long cell = i * cells / FIGURES;
            int x = 0, y = 0;
            map.tileToScreenFine(firstCol + static_cast<int>(cell % cols),
                                 firstRow + static_cast<int>(cell / cols), x, y);
            auto* s = new QEL_sSprite(&map, x, y, figures[static_cast<size_t>(i) % 8].get());
            s->setShape(figures[static_cast<size_t>(i) % 8].get());
        }
        QEL_TimeReq::resetForTests();
    }
    // The view and the graphics system let go of the area, and the map drops its sprites, while
    // all of them still exist; only then does the library shut down.
    ~Scene() {
        view.setDrawingArea(nullptr);
        graphicsSystemFor(0)->setRootWidget(nullptr);
        map.deleteAllSprites();
        view.setMap(nullptr);
        shutdownGraphicsLibrary();
        setBasePathProvider(nullptr);
    }
    long frameBytes() const {
        // Two bytes a pixel. At 640 × 480 the area is 614,400 bytes and the figures, drawn twice,
        // 4,608,000, together 5,222,400.
        return 2L * width * height + 2L * FIGURES * assets::FIGURE_W * assets::FIGURE_H * 2;
    }

    int width, height;
    QuietDiagnostics quiet;
    std::unique_ptr<HeadlessWindow> window;
    // Declared before the map, so they are destroyed after it; its tiles and sprites were given
    // raw pointers to them.
    std::vector<std::unique_ptr<MGL_Shape>> ground, figures;
    std::vector<std::unique_ptr<QEL_MapShape>> objects;
    QEL_IsoMap map;
    QEL_DrawingArea area;
    QEL_MapView view;
};

void BM_MapViewDraw(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    scene.view.draw();  // the first frame builds what the pictures keep for drawing
    for (auto _ : state) {
        scene.view.draw();
        benchmark::DoNotOptimize(graphicsSystemFor(0)->getRenderDC()->pixels());
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(state.iterations() * scene.frameBytes());
}
BENCHMARK(BM_MapViewDraw)->Args({640, 480})->Args({1074, 918})->Unit(benchmark::kMicrosecond);

// The baseline: the same number of bytes copied with memcpy, row by row like the drawing.
void BM_MemcpyFrameBytes(benchmark::State& state) {
    int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    // The formula of Scene::frameBytes() again; the two must change together or the comparison no
    // longer holds.
    long bytes = 2L * w * h + 2L * FIGURES * assets::FIGURE_W * assets::FIGURE_H * 2;
    std::vector<uint16_t> src(static_cast<size_t>(w) * h, 7), dst(static_cast<size_t>(w) * h);
    // More rows than the area has: 5,222,400 / 1,280 is 4,080, so r % h passes over the 480 rows
    // eight and a half times.
    long rows = bytes / (2L * w);
    for (auto _ : state) {
        for (long r = 0; r < rows; ++r)
            std::memcpy(&dst[static_cast<size_t>(r % h) * w], &src[static_cast<size_t>(r % h) * w], 2L * w);
        benchmark::DoNotOptimize(dst.data());
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_MemcpyFrameBytes)->Args({640, 480})->Args({1074, 918})->Unit(benchmark::kMicrosecond);

}  // namespace
