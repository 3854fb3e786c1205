// The real play screen of the scene "main" with the wave balls' circuit running: a game is
// started, the ball thrown and the circuit run for 20 s of game time (the stack of 80, some 40 to
// 60 falling and rising balls with trails, the glass, stars). Then (a) one engine frame of the
// real scene, physics and behaviours included, headless, and (b) one frame of it drawn offscreen
// in software at 540 x 960 and 1080 x 1920, with the ring standing still and with the ring
// turning as a drag turns it. Aims: (b) at or under 2 ms and 5 ms (median).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/side_by_side.hpp"
#include "game/flow/game_manager.hpp"
#include "game/play/ball_instatiate_upper.hpp"
#include "game/play/ball_velocity.hpp"
#include "game/scene/install_game.hpp"
#include "platform/headless/headless_runtime.hpp"
#include "platform/render/trail_recorder.hpp"
#include "platform/sdl/offscreen_frame.hpp"

namespace {

constexpr double kWarmSeconds = 20;

// One frame of play with the ball held up the simple way: straight up whenever it falls low.
// Without it the ball soon falls and the "Continue?" panel is what gets drawn.
void playFrame(gf::HeadlessRuntime& rt) {
    rt.frame();
    if (auto* b = glassfall::Game_manager::instance
                      ? glassfall::Game_manager::instance->ball.find<gf::Rigidbody2D>()
                      : nullptr)
        if (b->position().y < -3.5f) b->setVelocity({0.3f, 4});
}

// A game in full swing: started, the ball thrown and kept from the floor, the circuit running.
void playInto(gf::HeadlessRuntime& rt) {
    gf::World& w = rt.world();
    glassfall::installGame(w, {});
    gf::TrailRecorder::install(w);
    w.loadSceneNow("main");
    rt.frames(3);
    if (auto* gm = glassfall::Game_manager::instance.get()) gm->Start_game();
    rt.frames(20);
    if (auto* gm = glassfall::Game_manager::instance.get()) gm->ballthrowing();
    const int64_t warm = int64_t(kWarmSeconds * 60);
    for (int64_t i = 0; i < warm; ++i) playFrame(rt);
}

int liveWaveBalls() {
    auto* s = glassfall::ball_instatiate_upper::instance.get();
    gf::GameObject* g = s ? s->MovebalBall.get() : nullptr;
    return g ? int(g->children().size()) : 0;
}

void engineFrame(benchmark::State& state) {
    gf::HeadlessRuntime rt(7);
    playInto(rt);
    for (auto _ : state) rt.frame();
    state.counters["wave balls moving"] = liveWaveBalls();
    state.counters["objects"] = double(rt.world().objectCount());
}

[[gnu::noinline]] void timedDraw(gf::sdl::OffscreenFrame& frame, gf::World& world) {
    frame.draw(world);
}

// The frames are drawn with the ring standing still, or turned a little before each frame as a
// player's drag turns it (every turned piece is then drawn afresh).
void drawFrames(benchmark::State& state, bool ringTurning) {
    const int w = int(state.range(0)), h = int(state.range(1));
    gf::HeadlessRuntime rt(7);
    rt.world().setScreenSize({float(w), float(h)});
    playInto(rt);
    auto frame = gf::sdl::OffscreenFrame::create(w, h);
    if (!frame) {
        state.SkipWithError("no offscreen frame");
        return;
    }
    auto* ring = rt.world().find("rotation_circle").find<gf::Rigidbody2D>();
    if (ringTurning && !ring) {
        state.SkipWithError("no ring");
        return;
    }
    int turnFrames = 0;
    for (int i = 0; i < 10; ++i) {
        playFrame(rt);
        frame->draw(rt.world());
    }
    for (auto _ : state) {
        state.PauseTiming();
        // To and fro, as a player drags: a new angle every frame, at most 1.25 degrees on.
        if (ringTurning) ring->moveRotation(25 * std::sin(0.05f * float(++turnFrames)));
        playFrame(rt);
        state.ResumeTiming();
        timedDraw(*frame, rt.world());
    }
    state.counters["sprites"] = frame->drawer().stats().sprites;
    state.counters["wave balls moving"] = liveWaveBalls();
}

void drawnFrame(benchmark::State& state) {
    drawFrames(state, false);
}

void drawnFrameRingTurning(benchmark::State& state) {
    drawFrames(state, true);
}

BENCHMARK(engineFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(drawnFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);
BENCHMARK(drawnFrameRingTurning)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return gf::bench::runInterleaved(argc, argv, nullptr,
                                     {"--benchmark_report_aggregates_only=true"})
               ? 0
               : 1;
}
