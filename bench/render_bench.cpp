// One frame of a busy field drawn offscreen with the software renderer: a full-screen backdrop,
// 250 wave balls, a ball with its trail and a burst, world text and the interface labels, bars,
// a faded panel and a button. The same frame is drawn two ways: through our path (the drawer
// writes the copies and blends straight into the target's pixels) and through SDL's own software
// renderer (SDL_RenderCopy of the same textures). The two run interleaved in a random order, five
// times each by default; one line per size gives both medians and their ratio. Aims: our path
// at most 0.8 times SDL's, and under 2 ms at 540 x 960 and 5 ms at 1080 x 1920.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/side_by_side.hpp"
#include "platform/core/world.hpp"
#include "platform/render/trail_recorder.hpp"
#include "platform/sdl/offscreen_frame.hpp"
#include "tests/support/demo_scene.hpp"

namespace {

// The timed draw, apart from the warm-up ones, so that callgrind can count it by itself.
[[gnu::noinline]] void timedDraw(gf::sdl::OffscreenFrame& frame, gf::World& world) {
    frame.draw(world);
}

void drawFrame(benchmark::State& state, bool ours) {
    const int w = int(state.range(0)), h = int(state.range(1));
    gf::World world;
    gf::test::registerDemoScene(world, {.waveBalls = 250});
    gf::TrailRecorder::install(world);
    world.setScreenSize({float(w), float(h)});
    world.loadSceneNow(gf::test::kDemoScene);
    auto frame = gf::sdl::OffscreenFrame::create(w, h);
    if (!frame) {
        state.SkipWithError("no offscreen frame");
        return;
    }
    if (!ours) frame->drawer().setDirectTarget({});  // every copy through SDL_RenderCopy
    // Our path draws each frame whole, as SDL's does: the same work on both sides.
    frame->drawer().changes().setIncremental(false);
    // Half a second of play first: the trail is long, a burst is under way, caches are warm.
    for (int i = 0; i < 35; ++i) {
        world.step();
        frame->draw(world);
    }
    for (auto _ : state) {
        state.PauseTiming();
        world.step();
        state.ResumeTiming();
        timedDraw(*frame, world);
    }
    state.counters["sprites"] = frame->drawer().stats().sprites;
}

void ourPath(benchmark::State& state) {
    drawFrame(state, true);
}
void sdlRenderer(benchmark::State& state) {
    drawFrame(state, false);
}

BENCHMARK(ourPath)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);
BENCHMARK(sdlRenderer)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    gf::bench::SideBySideReporter reporter;
    if (!gf::bench::runInterleaved(argc, argv, &reporter)) return 1;
    std::printf("\none busy frame, median of each path (aim: ours <= 0.8 x SDL's)\n");
    for (const char* size : {"540/960", "1080/1920"}) {
        const gf::bench::CaseRuns* a = reporter.find("sdlRenderer", size);
        const gf::bench::CaseRuns* b = reporter.find("ourPath", size);
        if (!a || !b) continue;
        const double ma = gf::bench::median(a->ms), mb = gf::bench::median(b->ms);
        std::string shown = size;
        shown.replace(shown.find('/'), 1, " x ");
        std::printf(
            "%-11s: SDL's renderer %6.3f ms (%zu runs), our path %6.3f ms (%zu runs), "
            "ratio %.3f\n",
            shown.c_str(), ma, a->ms.size(), mb, b->ms.size(), ma > 0 ? mb / ma : 0.0);
    }
    return 0;
}
