// The real play screen of the scene "main" with the wave balls' circuit running: a game is
// started, the ball thrown and the circuit run for 20 s of game time (the stack of 80, some 40 to
// 60 falling and rising balls with trails, the glass, stars). Then (a) one engine frame of the
// real scene, physics and behaviours included, headless, and (b) one frame of it drawn offscreen
// in software at 540 x 960, 1080 x 1920 and the big windows and full screens up to 2560 x 1600
// and 1920 x 2400, with the ring standing still and with the ring turning as a drag turns it,
// drawn as the window draws them (again only where they changed), and (c) the same turning frame
// drawn whole every time; and (d) the browser page's frame natively: (a) and (b) together at the
// page's 1082 x 2402. Beside each size, one memcpy of its frame in the same run; the summary
// gives the medians and their ratio. Aims: (b) at most twice the memcpy at 1080 x 1920, still
// and turning, and (b) and (c) at most 8 ms at every size.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
// The window's and the page's sprite catalogue: a size is drawn exactly once it has held for two
// frames (a growing icon is sampled meanwhile), within a pixel budget a frame.
constexpr gf::raster::SpriteImages::Options kAsTheWindow{};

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

// With GF_BENCH_HASH=1 every timed frame's pixels are folded into one hash (FNV-1a over the
// pixel words), printed per benchmark on standard error: two builds drawing the same frames
// (GF_BENCH_FRAMES) print the same hashes when they draw the same pixels.
bool hashingFrames() {
    static const bool on = [] {
        const char* v = std::getenv("GF_BENCH_HASH");
        return v && *v && *v != '0';
    }();
    return on;
}

uint64_t hashFrame(uint64_t h, const gf::sdl::OffscreenFrame& frame) {
    const gf::Vec2 size = frame.size();
    for (int y = 0; y < int(size.y); ++y) {
        const uint32_t* row = frame.row(y);
        for (int x = 0; x < int(size.x); ++x) h = (h ^ row[x]) * 0x100000001b3ULL;
    }
    return h;
}

// The frames are drawn with the ring standing still, or turned a little before each frame as a
// player's drag turns it (every turned piece is then drawn afresh). As the window draws them,
// each frame is drawn again only where it changed; with `whole`, every frame is drawn whole (what
// a new window size or a screen change costs).
void drawFrames(benchmark::State& state, bool ringTurning, bool whole = false) {
    const int w = int(state.range(0)), h = int(state.range(1));
    gf::HeadlessRuntime rt(7);
    rt.world().setScreenSize({float(w), float(h)});
    playInto(rt);
    auto frame = gf::sdl::OffscreenFrame::create(w, h, kAsTheWindow);
    if (!frame) {
        state.SkipWithError("no offscreen frame");
        return;
    }
    frame->drawer().changes().setIncremental(!whole);
    auto* ring = rt.world().find("rotation_circle").find<gf::Rigidbody2D>();
    if (ringTurning && !ring) {
        state.SkipWithError("no ring");
        return;
    }
    int turnFrames = 0;
    double redrawn = 0, wholes = 0, frames = 0, rects = 0, draws = 0;
    uint64_t pixelHash = 0xcbf29ce484222325ULL;
    // Two seconds of frames first: the window draws each sprite's exact size a few a frame, and
    // what is timed is play, not the catalogue settling.
    for (int i = 0; i < 120; ++i) {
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
        if (hashingFrames()) {
            state.PauseTiming();
            pixelHash = hashFrame(pixelHash, *frame);
            state.ResumeTiming();
        }
        const auto& r = frame->drawer().changes().redrawn();
        redrawn += double(r.pixels);
        wholes += r.whole ? 1 : 0;
        rects += double(r.rects.size());
        draws += double(r.draws);
        ++frames;
    }
    state.counters["sprites"] = frame->drawer().stats().sprites;
    // How much of the frame was drawn again, on average, and how often all of it.
    if (frames > 0) {
        state.counters["redrawn share"] = redrawn / frames / (double(w) * h);
        state.counters["whole frames"] = wholes / frames;
        state.counters["rects"] = rects / frames;
        state.counters["draws"] = draws / frames;
    }
    state.counters["wave balls moving"] = liveWaveBalls();
    if (hashingFrames())
        std::fprintf(stderr, "pixels %s %dx%d %.0f frames: %016llx\n",
                     ringTurning ? (whole ? "whole-turning" : "turning") : "still", w, h, frames,
                     static_cast<unsigned long long>(pixelHash));
}

void drawnFrame(benchmark::State& state) {
    drawFrames(state, false);
}

void drawnFrameRingTurning(benchmark::State& state) {
    drawFrames(state, true);
}

void wholeFrameRingTurning(benchmark::State& state) {
    drawFrames(state, true, true);
}

// The browser page's frame, natively: a 412 x 915 phone at a devicePixelRatio of 2.625 (1082 x
// 2402 pixels), one frame of the game and its picture together, as the page's own pass times
// are taken (tools/web/measure_page.js --what frames). The ring turns as in drawFrames. Beside
// the median, each frame's time gives the p99 the page is held to.
void pageFrame(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    gf::HeadlessRuntime rt(7);
    rt.world().setScreenSize({float(w), float(h)});
    playInto(rt);
    auto frame = gf::sdl::OffscreenFrame::create(w, h, kAsTheWindow);
    auto* ring = rt.world().find("rotation_circle").find<gf::Rigidbody2D>();
    if (!frame || !ring) {
        state.SkipWithError("no offscreen frame or no ring");
        return;
    }
    for (int i = 0; i < 120; ++i) {  // the sprite catalogue settles first, as in drawFrames
        playFrame(rt);
        frame->draw(rt.world());
    }
    int turnFrames = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        ring->moveRotation(25 * std::sin(0.05f * float(++turnFrames)));
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        playFrame(rt);
        timedDraw(*frame, rt.world());
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["p99 ms"] = ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

// One copy of a frame's pixels: the least a frame of that size can cost.
void frameMemcpy(benchmark::State& state) {
    const size_t n = size_t(state.range(0)) * size_t(state.range(1));
    std::vector<uint32_t> from(n, 0xff102030u), to(n);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), n * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

constexpr int kSizes[][2] = {{540, 960},   {1080, 1920}, {1920, 1080},
                             {2560, 1600}, {1300, 2300}, {1920, 2400}};

void sizes(benchmark::internal::Benchmark* b) {
    for (const auto& s : kSizes) b->Args({s[0], s[1]});
    b->Unit(benchmark::kMillisecond);
    // A fixed count of frames (GF_BENCH_FRAMES=N): every build then draws the same stretch of
    // the game, for counting instructions with callgrind.
    if (const char* n = std::getenv("GF_BENCH_FRAMES"); n && std::atoi(n) > 0)
        b->Iterations(std::atoi(n));
}

BENCHMARK(engineFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(frameMemcpy)->Apply(sizes);
BENCHMARK(drawnFrame)->Apply(sizes);
BENCHMARK(drawnFrameRingTurning)->Apply(sizes);
BENCHMARK(wholeFrameRingTurning)->Apply(sizes);
BENCHMARK(pageFrame)->Args({1082, 2402})->Unit(benchmark::kMillisecond);
BENCHMARK(frameMemcpy)->Args({1082, 2402})->Unit(benchmark::kMillisecond);

void summary(const gf::bench::SideBySideReporter& r) {
    std::printf("\n%-14s %-10s %9s %10s %7s  %s\n", "play screen", "size", "draw ms", "memcpy ms",
                "ratio", "within 8 ms");
    for (const auto& s : kSizes) {
        const std::string args = std::to_string(s[0]) + "/" + std::to_string(s[1]);
        const auto* copy = r.find("frameMemcpy", args);
        const double copyMs = copy ? gf::bench::median(copy->ms) : 0;
        for (const char* name : {"drawnFrame", "drawnFrameRingTurning", "wholeFrameRingTurning"}) {
            const auto* c = r.find(name, args);
            if (!c) continue;
            const double ms = gf::bench::median(c->ms);
            const std::string dims = std::to_string(s[0]) + "x" + std::to_string(s[1]);
            std::printf("%-14s %-10s %9.3f %10.3f %7.2f  %s\n",
                        name[0] == 'w'                       ? "whole, turning"
                        : name[std::strlen(name) - 1] == 'g' ? "ring turning"
                                                             : "ring still",
                        dims.c_str(), ms, copyMs, copyMs > 0 ? ms / copyMs : 0.0,
                        ms <= 8 ? "yes" : "NO");
        }
    }
    if (const auto* page = r.find("pageFrame", "1082/2402")) {
        const auto* copy = r.find("frameMemcpy", "1082/2402");
        std::printf("page frame   1082x2402  %9.3f %10.3f %7.2f  p99 %.3f ms (game and picture)\n",
                    gf::bench::median(page->ms), copy ? gf::bench::median(copy->ms) : 0.0,
                    copy ? gf::bench::median(page->ms) / gf::bench::median(copy->ms) : 0.0,
                    page->counter("p99 ms"));
    }
}

}  // namespace

int main(int argc, char** argv) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    gf::bench::SideBySideReporter reporter;
    const bool ok = gf::bench::runInterleaved(argc, argv, &reporter);
    if (ok) summary(reporter);
    return ok ? 0 : 1;
}
