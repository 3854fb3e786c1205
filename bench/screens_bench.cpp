// Every screen of the scene "main" drawn in software at the sizes players use: windows from
// 1280 x 720 to 2560 x 1600, tall ones, and full screen on 1920 x 1080 and 1920 x 2400. The
// screens are the main menu, play with a full wave (the circuit run 20 s, the ball held up), the
// pause pop-up, the shop and the video overlay. Beside each size, one memcpy of its frame (the
// anchor); the summary prints both medians, the ratio, and whether a frame is drawn within
// 8 ms (60 frames a second with time to spare for the game's own frame).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/side_by_side.hpp"
#include "game/flow/game_manager.hpp"
#include "game/scene/install_game.hpp"
#include "platform/headless/headless_runtime.hpp"
#include "platform/physics/rigidbody2d.hpp"
#include "platform/render/trail_recorder.hpp"
#include "platform/sdl/offscreen_frame.hpp"
#include "platform/sdl/service_screens.hpp"

namespace {

constexpr double kGoalMs = 8;

struct Size {
    int w, h;
};
constexpr Size kSizes[] = {{1280, 720},  {1600, 900},  {1920, 1080}, {2560, 1600},
                           {1300, 2300}, {1080, 2340}, {1920, 2400}};

enum Screen { Menu, Play, Pause, Shop, Video, kScreens };
constexpr const char* kScreenNames[] = {"menu", "play", "pause", "shop", "video"};

// The ball held up the simple way, so that play goes on and no pop-up comes.
void playFrame(gf::HeadlessRuntime& rt) {
    rt.frame();
    if (auto* b = glassfall::Game_manager::instance
                      ? glassfall::Game_manager::instance->ball.find<gf::Rigidbody2D>()
                      : nullptr)
        if (b->position().y < -3.5f) b->setVelocity({0.3f, 4});
}

// The scene on the screen asked for, settled: panels slid in, the wave running for play.
void bringUp(gf::HeadlessRuntime& rt, Screen screen) {
    gf::World& w = rt.world();
    glassfall::installGame(w, {});
    gf::TrailRecorder::install(w);
    w.loadSceneNow("main");
    rt.frames(3);
    auto* gm = glassfall::Game_manager::instance.get();
    if (!gm) return;
    if (screen == Shop) gm->Shop_game();
    if (screen == Play || screen == Pause || screen == Video) {
        gm->Start_game();
        rt.frames(20);
        gm->ballthrowing();
        for (int i = 0; i < 20 * 60; ++i) playFrame(rt);
    }
    if (screen == Pause) gm->pausegame();
    rt.frames(90);  // panels slide in, fades end
}

void drawOnce(gf::sdl::OffscreenFrame& frame, gf::World& world, gf::sdl::ServiceScreens& screens) {
    // As the window does: nothing of the game is drawn under a video.
    frame.drawer().draw(world, frame.size(), screens.hidesGame());
    screens.draw(frame.drawer());
    frame.drawer().finish();
    frame.drawer().endFrame();
}

[[gnu::noinline]] void timedDraw(gf::sdl::OffscreenFrame& frame, gf::World& world,
                                 gf::sdl::ServiceScreens& screens) {
    drawOnce(frame, world, screens);
}

void drawScreen(benchmark::State& state) {
    const Screen screen = Screen(state.range(0));
    const Size size = kSizes[state.range(1)];
    gf::HeadlessRuntime rt(7);
    rt.world().setScreenSize({float(size.w), float(size.h)});
    bringUp(rt, screen);
    // The sprites settle as in the window (a pulsing star is scaled, not drawn anew each frame).
    auto frame = gf::sdl::OffscreenFrame::create(size.w, size.h, {});
    if (!frame) {
        state.SkipWithError("no offscreen frame");
        return;
    }
    auto video = std::make_shared<gf::OverlayVideo>(rt.world().log(), gf::VideoSettings{});
    gf::sdl::ServiceScreens screens(video, nullptr, nullptr, nullptr);
    if (screen == Video) video->show("rewardedVideo", [](gf::ShowResult) {});
    // Two seconds of frames first: the window draws each sprite's exact size a few a frame.
    for (int i = 0; i < 120; ++i) {
        if (screen == Play) playFrame(rt);
        drawOnce(*frame, rt.world(), screens);
    }
    const gf::raster::BackdropCache::Stats before = frame->drawer().backdrop().stats();
    for (auto _ : state) {
        state.PauseTiming();
        if (screen == Play) playFrame(rt);
        if (screen == Video) video->advance(1.0 / 60);
        state.ResumeTiming();
        timedDraw(*frame, rt.world(), screens);
    }
    // How many of the timed frames were drawn over a kept backdrop (a pop-up over a still game).
    const long reused = frame->drawer().backdrop().stats().framesReused - before.framesReused;
    state.SetLabel(std::string(kScreenNames[screen]) + " " + std::to_string(size.w) + "x" +
                   std::to_string(size.h) + ", over a kept backdrop " + std::to_string(reused) +
                   " of " + std::to_string(state.iterations()));
}

// One copy of a frame's pixels: what a frame costs at the least.
void frameMemcpy(benchmark::State& state) {
    const Size size = kSizes[state.range(0)];
    std::vector<uint32_t> from(size_t(size.w) * size.h, 0xff102030u), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

void registerCases() {
    for (int s = 0; s < int(std::size(kSizes)); ++s) {
        benchmark::RegisterBenchmark("frameMemcpy", frameMemcpy)
            ->Args({s})
            ->Unit(benchmark::kMillisecond);
        for (int screen = 0; screen < kScreens; ++screen)
            benchmark::RegisterBenchmark("drawScreen", drawScreen)
                ->Args({screen, s})
                ->Unit(benchmark::kMillisecond);
    }
}

void summary(const gf::bench::SideBySideReporter& r) {
    std::printf("\n%-7s %-11s %10s %10s %8s  %s\n", "screen", "size", "draw ms", "memcpy ms",
                "ratio", "within 8 ms");
    for (int s = 0; s < int(std::size(kSizes)); ++s) {
        const auto* copy = r.find("frameMemcpy", std::to_string(s));
        const double copyMs = copy ? gf::bench::median(copy->ms) : 0;
        for (int screen = 0; screen < kScreens; ++screen) {
            const auto* c = r.find("drawScreen", std::to_string(screen) + "/" + std::to_string(s));
            if (!c) continue;
            const double ms = gf::bench::median(c->ms);
            const std::string dims =
                std::to_string(kSizes[s].w) + "x" + std::to_string(kSizes[s].h);
            std::printf("%-7s %-11s %10.3f %10.3f %8.2f  %s\n", kScreenNames[screen], dims.c_str(),
                        ms, copyMs, copyMs > 0 ? ms / copyMs : 0.0, ms <= kGoalMs ? "yes" : "NO");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    registerCases();
    gf::bench::SideBySideReporter reporter;
    const bool ok = gf::bench::runInterleaved(argc, argv, &reporter, {"--benchmark_repetitions=3"});
    if (ok) summary(reporter);
    return ok ? 0 : 1;
}
