// The mix's last stage on the sound device's thread: the limiter over one device buffer (1024
// stereo frames, 23 ms at 44.1 kHz), on a quiet mix and on one it has to hold down. The budget is
// the buffer's own 23 ms; the limiter should take a small part of one.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/audio/limiter.hpp"

namespace {

std::vector<int16_t> mix(float amplitude) {
    std::vector<int16_t> s(2 * 1024);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(amplitude * 32767 * std::sin(0.05f * float(i / 2)));
    return s;
}

void limitOneBuffer(benchmark::State& state, float amplitude) {
    gf::audio::Limiter limiter;
    const std::vector<int16_t> in = mix(amplitude);
    std::vector<int16_t> buf = in;
    for (auto _ : state) {
        buf = in;
        limiter.process(buf.data(), 1024, 3.0f);
        benchmark::DoNotOptimize(buf.data());
    }
}

void quietMix(benchmark::State& state) {
    limitOneBuffer(state, 0.1f);
}
void loudMix(benchmark::State& state) {
    limitOneBuffer(state, 1.0f);  // three times the ceiling after the make-up gain
}

}  // namespace

BENCHMARK(quietMix)->Unit(benchmark::kMicrosecond);
BENCHMARK(loudMix)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
