// Implode and explode of typical message batches (1.5-2 KB): our codec beside StormLib's, which
// implements the same format, in the same run. Counters: bytes_out (imploded size, or the
// exploded size for explode) and bytes_per_second of input.
#include <StormLib.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "platform/implode/Implode.h"
#include "tests/platform/ImplodeSamples.h"

namespace {

using implode::LiteralMode;

// Builds the input for one benchmark argument. Kinds 0 to 4 line up with the entries of batchName,
// and the default branch stands for kind 4, whose 1000 bytes of records and 700 of text make the
// 1700 in its label.
std::vector<uint8_t> batch(int kind) {
    switch (kind) {
        case 0:
            return implode_samples::recordLike(1600, 21);
        case 1:
            return implode_samples::recordLike(2000, 22);
        case 2:
            return implode_samples::textLike(1800, 23);
        case 3:
            return implode_samples::proseLike(1800);
        default: {
            // Records with some text messages among them.
            std::vector<uint8_t> v = implode_samples::recordLike(1000, 24);
            std::vector<uint8_t> t = implode_samples::textLike(700, 25);
            v.insert(v.end(), t.begin(), t.end());
            return v;
        }
    }
}
// The index is not checked, so kind must stay within 0 to 4. A batch added to the switch above
// needs its name here and a wider DenseRange below.
const char* batchName(int kind) {
    static const char* names[] = {"records1600", "records2000", "text1800", "prose1800", "mixed1700"};
    return names[kind];
}

// Takes the batch by value because StormLib's functions want a non-const input pointer. The
// explode benchmarks call it once before their loops, so packing is not part of their time.
std::vector<uint8_t> stormImploded(std::vector<uint8_t> in) {
    std::vector<uint8_t> out(implode::maxImplodedSize(in.size()) + 64);
    // SCompImplode reads the buffer's capacity from len and writes the imploded size back, which
    // the resize then cuts the vector to.
    int len = static_cast<int>(out.size());
    SCompImplode(out.data(), &len, in.data(), static_cast<int>(in.size()));
    out.resize(static_cast<size_t>(len));
    return out;
}

// The two extra parameters keep this from being registered as it is; the wrappers below fix the
// literal mode and dictionary size and are registered instead.
void BM_ImplodeOurs(benchmark::State& state, LiteralMode mode, int dict) {
    std::vector<uint8_t> in = batch(static_cast<int>(state.range(0)));
    std::vector<uint8_t> out(implode::maxImplodedSize(in.size()));
    size_t len = 0;
    for (auto _ : state) {
        implode::implodeBuffer(in.data(), in.size(), out.data(), out.size(), &len, mode, dict);
        // The output buffer is allocated once, outside the loop, so passes time the codec and not
        // the allocator. Every pass packs the same input, so the len left by the last one serves
        // for bytes_out.
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(batchName(static_cast<int>(state.range(0))));
    state.counters["bytes_in"] = static_cast<double>(in.size());
    state.counters["bytes_out"] = static_cast<double>(len);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

// The stream settings StormLib picks for inputs of this size (binary literals, 2048-byte
// dictionary), for a like-for-like comparison...
void BM_ImplodeOurs_Binary2048(benchmark::State& state) {
    BM_ImplodeOurs(state, LiteralMode::BINARY, 2048);
}
// ... and those of the packet compressor (ASCII literals, 4096-byte dictionary).
void BM_ImplodeOurs_Ascii4096(benchmark::State& state) {
    BM_ImplodeOurs(state, LiteralMode::ASCII, 4096);
}

void BM_ImplodeStorm(benchmark::State& state) {
    std::vector<uint8_t> in = batch(static_cast<int>(state.range(0)));
    std::vector<uint8_t> out(implode::maxImplodedSize(in.size()) + 64);
    int len = 0;
    for (auto _ : state) {
        // Set again on each pass: the call before left the imploded size in len, and the next
        // would take that for the buffer's capacity.
        len = static_cast<int>(out.size());
        SCompImplode(out.data(), &len, in.data(), static_cast<int>(in.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(batchName(static_cast<int>(state.range(0))));
    state.counters["bytes_in"] = static_cast<double>(in.size());
    state.counters["bytes_out"] = static_cast<double>(len);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

// Explode of the same stream (StormLib's implode of the batch) by both decoders.
void BM_ExplodeOurs(benchmark::State& state) {
    std::vector<uint8_t> in = batch(static_cast<int>(state.range(0)));
    std::vector<uint8_t> packed = stormImploded(in);
    std::vector<uint8_t> out(in.size() + 16);
    size_t len = 0;
    for (auto _ : state) {
        implode::explodeBuffer(packed.data(), packed.size(), out.data(), out.size(), &len);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(batchName(static_cast<int>(state.range(0))));
    state.counters["bytes_out"] = static_cast<double>(len);
    // Counts the exploded size, not the packed one, so the rate can be set beside that of the
    // implode benchmarks for the same batch.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void BM_ExplodeStorm(benchmark::State& state) {
    std::vector<uint8_t> in = batch(static_cast<int>(state.range(0)));
    std::vector<uint8_t> packed = stormImploded(in);
    // Sized by the larger of the two, so the buffer is never smaller than the packed stream, even
    // for a batch that imploding made longer.
    std::vector<uint8_t> out(std::max(in.size(), packed.size()) + 16);
    int len = 0;
    for (auto _ : state) {
        len = static_cast<int>(out.size());
        SCompExplode(out.data(), &len, packed.data(), static_cast<int>(packed.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(batchName(static_cast<int>(state.range(0))));
    state.counters["bytes_out"] = static_cast<double>(len);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

}  // namespace

// DenseRange includes both ends, so each benchmark runs five times, once per batch, with
// state.range(0) going from 0 to 4.
BENCHMARK(BM_ImplodeOurs_Binary2048)->DenseRange(0, 4);
BENCHMARK(BM_ImplodeOurs_Ascii4096)->DenseRange(0, 4);
BENCHMARK(BM_ImplodeStorm)->DenseRange(0, 4);
BENCHMARK(BM_ExplodeOurs)->DenseRange(0, 4);
BENCHMARK(BM_ExplodeStorm)->DenseRange(0, 4);
