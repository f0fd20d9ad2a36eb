// Presenting a frame: the dirty rectangle of the render surface shown on a window, for a whole
// 1074 × 918 frame and a 100 × 100 rectangle, beside a memcpy of the same bytes. Three ways:
// the headless host (a copy into memory), the wx host's 5:6:5 to 24-bit table conversion alone,
// and the wx host on a display (conversion into its bitmap and the repaint request), the last
// only when a display is there (./orrin bench runs this program under xvfb-run).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/ui/HeadlessWindow.h"
#include "platform/ui/wx/WxHostWindow.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_GraphicsSystem.h"
#include "qel/graphics/Surface.h"

namespace {

constexpr int W = 1074, H = 918;

struct Area {
    int x, y, w, h;
};
Area area(int whole) {
    return whole ? Area{0, 0, W, H} : Area{300, 200, 100, 100};
}

void setBytes(benchmark::State& state, const Area& a) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * a.w * a.h * 2);
    state.SetLabel(a.w == W ? "1074x918" : "100x100");
}

void BM_Memcpy(benchmark::State& state) {
    Area a = area(static_cast<int>(state.range(0)));
    std::vector<uint16_t> from(static_cast<size_t>(W) * H, 0x1234), to(from.size());
    for (auto _ : state) {
        for (int row = a.y; row < a.y + a.h; ++row)
            std::memcpy(&to[static_cast<size_t>(row) * W + a.x], &from[static_cast<size_t>(row) * W + a.x],
                        static_cast<size_t>(a.w) * 2);
        benchmark::ClobberMemory();
    }
    setBytes(state, a);
}
BENCHMARK(BM_Memcpy)->Arg(1)->Arg(0);

// A graphics system drawing into a render surface of the frame size on the given window.
struct System {
    explicit System(HostWindow* window) {
        initGraphicsLibrary();
        gs = graphicsSystemFor(0);
        gs->initOnWindow(W, H, window);
        // A gradient, so that the conversion meets many different pixels.
        for (int y = 0; y < H; ++y) {
            gs->setColor(MGL_Color(y % 256, (y * 7) % 256, 255 - y % 256));
            gs->fillRect(0, y, W - 1, y);
        }
    }
    ~System() { shutdownGraphicsLibrary(); }
    void present(const Area& a) {
        gs->addDirtyRect(a.x, a.y, a.x + a.w - 1, a.y + a.h - 1);
        gs->present();
    }
    MGL_GraphicsSystem* gs;
};

void BM_PresentHeadless(benchmark::State& state) {
    Area a = area(static_cast<int>(state.range(0)));
    HeadlessWindow window(W, H);
    System system(&window);
    for (auto _ : state) system.present(a);
    setBytes(state, a);
}
BENCHMARK(BM_PresentHeadless)->Arg(1)->Arg(0);

void BM_Convert565To888(benchmark::State& state) {
    Area a = area(static_cast<int>(state.range(0)));
    std::vector<uint16_t> image(static_cast<size_t>(W) * H);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
    std::vector<uint8_t> out(static_cast<size_t>(W) * H * 3);
    for (auto _ : state) {
        WxHostWindow::convertRect(&image[static_cast<size_t>(a.y) * W + a.x], W, a.w, a.h,
                                  &out[(static_cast<size_t>(a.y) * W + a.x) * 3], W * 3);
        benchmark::ClobberMemory();
    }
    setBytes(state, a);
}
BENCHMARK(BM_Convert565To888)->Arg(1)->Arg(0);

void BM_PresentWx(benchmark::State& state) {
    if (!WxSession::start()) {
        state.SkipWithError("no display");
        for (auto _ : state) {
        }
        return;
    }
    Area a = area(static_cast<int>(state.range(0)));
    auto window = std::make_unique<WxHostWindow>("present", W, H);
    window->show();
    {
        System system(window.get());
        for (auto _ : state) {
            system.present(a);
            WxSession::pump();
        }
    }
    window.reset();
    setBytes(state, a);
}
BENCHMARK(BM_PresentWx)->Arg(1)->Arg(0);

}  // namespace
