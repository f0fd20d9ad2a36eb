// Storing and loading a map-sized compressed file (5 MB image, LZO1X-999 on the way out).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchKit.h"
#include "platform/log/Diag.h"
#include "qel/foundation/CompressedFile.h"

namespace {

// Both benchmarks use the same generated image of 655,360 eight-byte cells and a folder of their
// own that BenchFolder removes at the end. One times compressing and writing the image, the other
// reading back a file stored before its loop starts. Both rates count image bytes, not the smaller
// number of bytes in the file, so they can be compared directly.
constexpr int IMAGE_SIZE = 5 * 1024 * 1024;

// Cells of a map: mostly runs of a few ground tiles, with scattered objects, like the real maps.
std::vector<unsigned char> mapImage() {
    // The fixed seed gives the same image, and so the same work, in each run.
    std::mt19937 gen(95);
    std::vector<unsigned char> image(IMAGE_SIZE);
    uint16_t tile = 1;
    for (int i = 0; i + 8 <= IMAGE_SIZE; i += 8) {
        // A new tile is drawn for about one cell in 16, which makes the runs.
        if (gen() % 16 == 0) tile = static_cast<uint16_t>(1 + gen() % 40);
        uint16_t object = gen() % 10 == 0 ? static_cast<uint16_t>(gen() % 500) : 0;
        // Counts 0 to 6 over and over, so neighbouring cells differ even within a run of one tile.
        uint16_t height = static_cast<uint16_t>((i / 8) % 7);
        uint16_t flags = gen() % 50 == 0 ? 1 : 0;
        std::memcpy(&image[i], &tile, 2);
        std::memcpy(&image[i + 2], &object, 2);
        std::memcpy(&image[i + 4], &height, 2);
        std::memcpy(&image[i + 6], &flags, 2);
    }
    return image;
}

struct BenchFolder {
    BenchFolder() {
        path = makeBenchFolder();
        file = path + "/bench.map";
    }
    ~BenchFolder() {
        std::error_code ec;
        // Guards the shared directory itself from removal should the path be plain /tmp. The error
        // code keeps remove_all from throwing inside a destructor.
        if (path != "/tmp") std::filesystem::remove_all(path, ec);
    }
    std::string path, file;
};

void BM_CompressAndFlush(benchmark::State& state) {
    std::vector<unsigned char> image = mapImage();
    BenchFolder folder;
    CompressedFile out(IMAGE_SIZE);
    // Filled once, outside the timed loop.
    out.cWrite(image.data(), IMAGE_SIZE);
    for (auto _ : state) {
        if (out.compressAndFlush(folder.file.c_str()) != 0) state.SkipWithError("compressAndFlush failed");
    }
    long stored = static_cast<long>(std::filesystem::file_size(folder.file));
    state.counters["image_bytes"] = IMAGE_SIZE;
    state.counters["file_bytes"] = static_cast<double>(stored);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * IMAGE_SIZE);
}
BENCHMARK(BM_CompressAndFlush)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Load(benchmark::State& state) {
    std::vector<unsigned char> image = mapImage();
    BenchFolder folder;
    {
        // The inner scope frees the writer's image before loading is timed.
        CompressedFile out(IMAGE_SIZE);
        out.cWrite(image.data(), IMAGE_SIZE);
        out.compressAndFlush(folder.file.c_str());
    }
    QuietDiagnostics quiet;
    for (auto _ : state) {
        // The constructor does the loading, so a wrong size is the sign of failure.
        CompressedFile in(folder.file.c_str());
        if (in.getSize() != IMAGE_SIZE) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(in.getImage());
    }
    state.counters["image_bytes"] = IMAGE_SIZE;
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(folder.file));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * IMAGE_SIZE);
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

}  // namespace
