// The mixer: ten effect channels and the music stream (22,050 Hz 16-bit mono, each at its own
// volume) mixed into one second of 44.1 kHz stereo output in callback-sized pieces, beside a
// plain sum of the same source samples (no gain, no interpolation, each sample doubled). The
// "audio_s_per_s" counter is seconds of audio mixed per second of time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound/MixBuffer.h"

namespace {

constexpr uint32_t OUT_RATE = 44100;
constexpr uint32_t PIECE = 1024;  // frames per callback
constexpr int SOURCES = 11;

struct Sources {
    std::vector<std::unique_ptr<MixBuffer>> buffers;
    std::vector<std::vector<int16_t>> samples;
    Sources() {
        const SoundFormat f = SoundFormat::pcm(22050, 1, 16);
        uint32_t s = 99;
        for (int i = 0; i < SOURCES; ++i) {
            const uint32_t frames = i == SOURCES - 1 ? 44100 : 22050;  // the stream holds two seconds
            samples.emplace_back(frames);
            auto b = std::make_unique<MixBuffer>(f, frames * 2, nullptr);
            SoundSpans spans;
            b->lock(0, 0, spans);
            for (uint32_t k = 0; k < frames; ++k) {
                s = s * 1664525u + 1013904223u;
                const auto v = static_cast<int16_t>(static_cast<int32_t>(s >> 16) / 12);
                samples.back()[k] = v;
                spans.part1[2 * k] = static_cast<unsigned char>(static_cast<uint16_t>(v));
                spans.part1[2 * k + 1] = static_cast<unsigned char>(static_cast<uint16_t>(v) >> 8);
            }
            b->unlock(spans);
            b->setVolume(-100 * i);
            b->play(true);
            buffers.push_back(std::move(b));
        }
    }
};

void BM_MixTenChannelsAndStream(benchmark::State& state) {
    Sources src;
    std::vector<MixBuffer*> list;
    for (auto& b : src.buffers) list.push_back(b.get());
    std::vector<int16_t> out(PIECE * 2);
    std::vector<int32_t> scratch;
    for (auto _ : state) {
        for (uint32_t done = 0; done < OUT_RATE; done += PIECE) {
            const uint32_t n = std::min(PIECE, OUT_RATE - done);
            mixBuffers(list.data(), list.size(), out.data(), n, OUT_RATE, 2, scratch);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["audio_s_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixTenChannelsAndStream)->Unit(benchmark::kMicrosecond);

void BM_PlainSum(benchmark::State& state) {
    Sources src;
    std::vector<int16_t> out(PIECE * 2);
    std::vector<uint32_t> place(SOURCES, 0);
    for (auto _ : state) {
        for (uint32_t done = 0; done < OUT_RATE; done += PIECE) {
            const uint32_t n = std::min(PIECE, OUT_RATE - done);
            for (uint32_t i = 0; i < n; ++i) {
                int32_t sum = 0;
                for (int k = 0; k < SOURCES; ++k) {
                    const std::vector<int16_t>& s = src.samples[k];
                    sum += s[(place[k] + i) / 2 % s.size()];
                }
                const auto v = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
                out[2 * i] = v;
                out[2 * i + 1] = v;
            }
            for (int k = 0; k < SOURCES; ++k) place[k] += n;
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["audio_s_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainSum)->Unit(benchmark::kMicrosecond);

}  // namespace
