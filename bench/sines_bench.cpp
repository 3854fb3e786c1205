// The rotations' sines (platform/core/same_maths.cpp) against the C library's sincosf, over the
// same angles, both called through a pointer as Box2D calls them. Two streams: one shaped like
// the headless game's frames (about 300 angles a frame, more than half of them +0, the resting
// bodies' angles asked again frame after frame, the turning ones' new each frame and asked three
// times over), and one of angles never asked before (every one worked out). The C library's is
// found in libm itself, since this executable's own sincosf is ours.
#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/side_by_side.hpp"

namespace {

using SinCos = void (*)(float, float*, float*);

SinCos cLibrary() {
    static SinCos f = [] {
        void* libm = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
        return libm ? reinterpret_cast<SinCos>(dlsym(libm, "sincosf")) : nullptr;
    }();
    return f;
}

// Bodies in the order the step visits them, the same every frame: 53 that never turn (asked
// for +0 three times each), 40 at rest at an angle of their own (twice each; one of them comes
// to rest somewhere else every second) and 20 turning (three times each, a new angle every frame).
std::vector<float> gameLike() {
    std::mt19937 rng(25);
    std::uniform_real_distribution<float> angle(-7, 7), turn(-0.05f, 0.05f);
    struct Body {
        float angle;
        int asks;
        bool turns;
    };
    std::vector<Body> bodies;
    for (int i = 0; i < 53; ++i) bodies.push_back({0.0f, 3, false});
    for (int i = 0; i < 40; ++i) bodies.push_back({angle(rng), 2, false});
    for (int i = 0; i < 20; ++i) bodies.push_back({angle(rng), 3, true});
    std::shuffle(bodies.begin(), bodies.end(), rng);
    std::vector<float> out;
    for (int frame = 0; frame < 600; ++frame) {
        for (Body& b : bodies)
            if (b.turns) b.angle += turn(rng);
        if (frame % 60 == 0)
            for (Body& b : bodies)
                if (!b.turns && b.angle != 0.0f && std::uniform_int_distribution<>(0, 39)(rng) == 0)
                    b.angle = angle(rng);
        for (const Body& b : bodies) out.insert(out.end(), size_t(b.asks), b.angle);
    }
    return out;
}

std::vector<float> neverAsked() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> angle(-7, 7);
    std::vector<float> out(180000);
    for (float& a : out) a = angle(rng);
    return out;
}

const std::vector<float>& stream(int which) {
    static const std::vector<float> game = gameLike(), fresh = neverAsked();
    return which == 0 ? game : fresh;
}

void run(benchmark::State& state, SinCos f) {
    if (!f) {
        state.SkipWithError("no sincosf in libm.so.6");
        return;
    }
    const std::vector<float>& angles = stream(int(state.range(0)));
    SinCos volatile call = f;
    for (auto _ : state) {
        float sum = 0;
        for (float a : angles) {
            float s, c;
            call(a, &s, &c);
            sum += s + c;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["angles"] = double(angles.size());
}

void BM_CLibrary(benchmark::State& state) {
    run(state, cLibrary());
}
void BM_Ours(benchmark::State& state) {
    run(state, &::sincosf);
}
BENCHMARK(BM_CLibrary)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    gf::bench::SideBySideReporter reporter;
    if (!gf::bench::runInterleaved(argc, argv, &reporter, {"--benchmark_min_time=0.2"})) return 1;
    std::printf("\nmedian of each, nanoseconds an angle\n");
    const char* names[] = {"a game's frames", "angles never asked before"};
    for (int which : {0, 1}) {
        const std::string arg = std::to_string(which);
        const gf::bench::CaseRuns* a = reporter.find("BM_CLibrary", arg);
        const gf::bench::CaseRuns* b = reporter.find("BM_Ours", arg);
        if (!a || !b) continue;
        const double n = a->counter("angles") / 1000.0;  // ms per run to ns per angle
        const double ma = gf::bench::median(a->ms) / n, mb = gf::bench::median(b->ms) / n;
        std::printf("%-26s C library %6.2f ns (%zu runs), ours %6.2f ns (%zu runs), ratio %.3f\n",
                    names[which], ma, a->ms.size(), mb, b->ms.size(), ma > 0 ? mb / ma : 0.0);
    }
    return 0;
}
