// One frame of a busy field drawn offscreen with the software renderer: a full-screen backdrop,
// 250 wave balls, a ball with its trail and a burst, world text and the interface labels, bars,
// a faded panel and a button. The median is the figure to read; the aim is under 2 ms at
// 540 x 960 and under 5 ms at 1080 x 1920.
#include <benchmark/benchmark.h>

#include "platform/core/world.hpp"
#include "platform/render/trail_recorder.hpp"
#include "platform/sdl/demo_scene.hpp"
#include "platform/sdl/offscreen_frame.hpp"

namespace {

void drawFrame(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    gf::World world;
    gf::sdl::registerDemoScene(world, {.waveBalls = 250});
    gf::TrailRecorder::install(world);
    world.setScreenSize({float(w), float(h)});
    world.loadSceneNow(gf::sdl::kDemoScene);
    auto frame = gf::sdl::OffscreenFrame::create(w, h);
    if (!frame) {
        state.SkipWithError("no offscreen frame");
        return;
    }
    // Half a second of play first: the trail is long, a burst is under way, caches are warm.
    for (int i = 0; i < 35; ++i) {
        world.step();
        frame->draw(world);
    }
    for (auto _ : state) {
        world.step();
        frame->draw(world);
    }
    state.counters["sprites"] = frame->drawer().stats().sprites;
}

}  // namespace

BENCHMARK(drawFrame)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("max",
                        [](const std::vector<double>& v) {
                            return *std::max_element(v.begin(), v.end());
                        })
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
