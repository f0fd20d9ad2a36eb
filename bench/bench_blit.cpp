// Drawing a 96 × 48 sprite picture with holes: the run-length form (whole and clipped at the
// surface edge) and the keyed copy of the 8-bit picture through the scratch surface, beside a
// plain memcpy of the same 96 × 48 16-bit pixels as the baseline.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchKit.h"
#include "platform/log/Diag.h"
#include "platform/ui/HeadlessWindow.h"
#include "qel/foundation/FileIO.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_GraphicsSystem.h"
#include "qel/graphics/MGL_Shape.h"
#include "qel/graphics/Surface.h"

namespace {

// Scene writes one generated picture to a PCX file and loads it into two shapes, so the run-length
// and the keyed drawing work on identical pixels. scene() builds it on its first call, ahead of
// the caller's timed loop, and the drawing benchmarks then share it and its surface. BM_Memcpy
// needs none of this and copies between its own two buffers.
constexpr int W = 96, H = 48;

// Scene's constructor fills this before it hands base() to the library. The string is therefore
// complete before the Scene is, and as a static it is destroyed after it, so base()'s pointer
// stays valid through the shutdown.
std::string& folder() {
    static std::string f;
    return f;
}
const char* base() {
    return folder().c_str();
}

// A figure: transparent around an ellipse, with holes inside it.
int figure(int x, int y) {
    // dy is doubled because the picture is twice as wide as high: (48, 0) gives dx 0 and dy -48,
    // just on the edge.
    int dx = x - W / 2, dy = (y - H / 2) * 2;
    if (dx * dx + dy * dy > (W / 2) * (W / 2)) return 0;
    if ((x * 7 + y * 3) % 11 == 0) return 0;
    // Body pixels stay within 1 to 200, so none takes the 0 of the holes.
    return 1 + (x + y * 5) % 200;
}

struct Scene {
    Scene() {
        folder() = makeBenchFolder();
        setBasePathProvider(base);
        initGraphicsLibrary();
        window = std::make_unique<HeadlessWindow>(646, 506);
        graphicsSystemFor(0)->initOnWindow(646, 506, window.get());
        setGraphicsSystem(0);
        PcxImage pcx;
        pcx.width = W, pcx.height = H;
        pcx.pixels.resize(W * H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) pcx.pixels[y * W + x] = static_cast<uint8_t>(figure(x, y));
        for (int i = 0; i < 256; ++i)
            pcx.palette[i].red = static_cast<uint8_t>(i), pcx.palette[i].blue = static_cast<uint8_t>(255 - i);
        pcx.save("figure.pcx");
        keyed.loadTransparent("figure.pcx", MGL_Color(0u));
        runLength.loadTransparent("figure.pcx", MGL_Color(0u));
        // The only step in which the two shapes differ.
        runLength.compress();
    }
    ~Scene() {
        shutdownGraphicsLibrary();
        setBasePathProvider(nullptr);
    }
    QuietDiagnostics quiet;
    std::unique_ptr<HeadlessWindow> window;
    MGL_Shape keyed, runLength;
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_Memcpy(benchmark::State& state) {
    std::vector<uint16_t> src(W * H, 7), dst(646 * 506);
    for (auto _ : state) {
        for (int y = 0; y < H; ++y) std::memcpy(&dst[(100 + y) * 646 + 100], &src[y * W], W * 2);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(state.iterations() * W * H * 2);
}
BENCHMARK(BM_Memcpy);

void BM_RunLength(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        s.runLength.draw(100, 100);
        benchmark::DoNotOptimize(graphicsSystemFor(0)->getRenderDC()->pixels());
    }
    // Counts the whole box, holes included, to match the baseline's bytes.
    state.SetBytesProcessed(state.iterations() * W * H * 2);
}
BENCHMARK(BM_RunLength);

void BM_RunLengthClipped(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        // On a 646 × 506 surface 66 columns and 26 rows remain, 1,716 of 4,608 pixels, yet the
        // byte rate still counts the full picture.
        s.runLength.draw(-30, 480);  // cut at the left and the bottom
        benchmark::DoNotOptimize(graphicsSystemFor(0)->getRenderDC()->pixels());
    }
    state.SetBytesProcessed(state.iterations() * W * H * 2);
}
BENCHMARK(BM_RunLengthClipped);

void BM_KeyedEightToSixteen(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        s.keyed.draw(100, 100);
        benchmark::DoNotOptimize(graphicsSystemFor(0)->getRenderDC()->pixels());
    }
    state.SetBytesProcessed(state.iterations() * W * H * 2);
}
BENCHMARK(BM_KeyedEightToSixteen);

}  // namespace
