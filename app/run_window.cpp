// The game in a window: SDL events in, fixed frames of 1/60 s from a real-time accumulator, one
// picture per display frame.
#include <cstdio>

#include "app/options.hpp"

#if GF_HAVE_SDL
#include <SDL.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "app/online_posting.hpp"
#include "app/recording_lines.hpp"
#include "game/autoplay/autoplay_bot.hpp"
#include "game/flow/saved_keys.hpp"
#include "game/scene/install_game.hpp"
#include "platform/audio/recording_audio.hpp"
#include "platform/core/world.hpp"
#include "platform/render/trail_recorder.hpp"
#include "platform/sdl/debug_overlay.hpp"
#include "platform/sdl/input_feed.hpp"
#include "platform/sdl/input_recorder.hpp"
#include "platform/sdl/screen_drawer.hpp"
#include "platform/sdl/screenshots.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_input.hpp"
#include "platform/sdl/sdl_vibrator.hpp"
#include "platform/sdl/window.hpp"
#include "platform/sdl/window_services.hpp"
#include "platform/storage/data_dir.hpp"
#include "platform/storage/sqlite_settings.hpp"

namespace glassfall {

namespace {

// After a stall (a dragged window, a slow disk) at most this many frames are caught up; the
// rest of the lost time is let go rather than fast-forwarding the game.
constexpr int kMaxCatchUpFrames = 5;
// How often scores that could not be stored are tried again, in seconds.
constexpr double kPostRetrySeconds = 10;

double seconds(Uint64 ticks) {
    return double(ticks) / double(SDL_GetPerformanceFrequency());
}

// The game's scene "main".
std::string installScene(gf::World& world, const Options&) {
    installGame(world, GameSetup{});
    return "main";
}

int play(const Options& options) {
    namespace sdl = gf::sdl;
    std::string ignored;
    const std::filesystem::path dataDir = options.dataDir.empty()
                                              ? gf::defaultDataDir(&ignored)
                                              : std::filesystem::path(options.dataDir);
    if (!ignored.empty()) std::fprintf(stderr, "glassfall: %s\n", ignored.c_str());
    std::optional<gf::DataDirLock> lock;
    const DataDirAccess access = lockDataDir(dataDir.string(), lock);
    if (access == DataDirAccess::refused) {
        // Started from the desktop's menu there is no terminal to read the line in: it is said
        // in a box too, in short lines (SDL's box does not wrap them).
        if (!isatty(STDERR_FILENO)) {
            const std::string text = "Glassfall is already running with the data folder\n" +
                                     dataDir.string() +
                                     ".\n\nClose the other copy, or start this one with\n"
                                     "--data-dir set to another folder.";
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Glassfall is already running",
                                     text.c_str(), nullptr);
        }
        return 1;
    }
    // A folder that cannot be locked was told in its one line: the leaderboard and the events,
    // which are not kept there either, say nothing more.
    const bool folderUsable = access == DataDirAccess::locked;
    const auto kind =
        options.renderer == "opengl" ? sdl::RendererKind::OpenGL : sdl::RendererKind::Software;
    sdl::WindowOptions windowOptions{options.width, options.height, kind};
    windowOptions.fullscreen = options.fullscreen;
    auto window = sdl::Window::open(windowOptions);
    if (!window) return 1;

    gf::World world;
    world.log().setPrinting(options.debugLog);
    world.random().seed(options.seed);
    // Settings, leaderboard and analytics share the data folder's last free bytes, in that order.
    // A folder that cannot be locked is only read: another copy may have its stores open.
    auto space = std::make_shared<gf::StoreSpace>(dataDir);
    if (access == DataDirAccess::memoryOnly) {
        space->stopSaving();
        world.setSettings(gf::SqliteSettings::snapshot(dataDir));
    } else {
        world.setSettings(gf::SqliteSettings::open(
            dataDir,
            [](std::string_view line) {
                std::fprintf(stderr, "glassfall: %.*s\n", int(line.size()), line.data());
            },
            space));
    }

    auto drawer = std::make_shared<sdl::ScreenDrawer>(window->renderer(), window->kind(),
                                                      gf::raster::SpriteImages::Options{});
    sdl::Window& win = *window;
    drawer->setDirectTarget([&win] { return win.surface(); });
    auto input = std::make_shared<sdl::SdlInput>();
    window->takeSizeChange();
    input->setWindowSize(window->windowSize(), window->drawableSize());
    // The paddle's buzz reaches a rumble device when the machine has one.
    world.provide<gf::Vibrator>(std::make_shared<sdl::SdlVibrator>(world.log()));
    std::shared_ptr<sdl::SdlAudio> audio = sdl::SdlAudio::open();
    if (audio)
        world.provide<gf::AudioBackend>(audio);
    else
        world.provide<gf::AudioBackend>(std::make_shared<gf::RecordingAudio>());
    sdl::WindowServices services = sdl::WindowServices::install(
        world,
        {.dataDir = dataDir,
         .dataDirTold = !folderUsable,
         .video = {.available = options.ads == "ready",
                   .readyAgainSeconds = options.videoReadyAfter},
         .offline = options.offline,
         .space = space},
        audio, [&world] { return world.settings().get(gf::kSoundKey) == 1; },
        [audio](bool hold) {
            if (audio) audio->pauseAll(hold, sdl::ServiceScreens::kVideoSound);
        },
        [](std::string_view line) {
            std::fprintf(stderr, "glassfall: %.*s\n", int(line.size()), line.data());
        });
    sdl::ServiceScreens& screens = *services.screens;
    // --leaderboard-url: the device's board stays, and every game goes to the score server too.
    std::unique_ptr<OnlinePosting> online;
    if (!options.leaderboardUrl.empty())
        online = OnlinePosting::start(world, options, dataDir.string(), services.board,
                                      services.board->player());
#if GF_HAVE_ONLINE
    if (online) screens.setGlobalBoard([&online] { return online->globalView(); });
#endif
    // While a video or the leaderboard covers the game, the game's input is held back.
    if (options.autoplay)
        world.setInputSource(
            screens.gate(std::make_shared<AutoplayBot>(world, input, options.seed)));
    else
        world.setInputSource(screens.gate(input));
    world.provide<gf::ScreenshotService>(sdl::makeWindowScreenshots(
        world, drawer, [&win] { return win.drawableSize(); }, dataDir / "screenshots"));
    gf::TrailRecorder::install(world);

    std::unique_ptr<sdl::InputFeed> feed;
    if (!options.feed.empty()) {
        feed = sdl::InputFeed::open(options.feed);
        if (!feed) return 2;
    }

    std::unique_ptr<sdl::InputRecorder> recorder;
    if (!options.record.empty()) {
        recorder = sdl::InputRecorder::open(options.record, recordingSetup(world, options),
                                            {.force = options.force, .notThis = options.feed});
        if (!recorder) return 1;
    }
    world.setScreenSize(window->drawableSize());
    if (!world.loadSceneNow(installScene(world, options))) return 1;

    sdl::DebugOverlay overlay;
    sdl::FrameFigures figures, shown;
    const std::string rendererName = sdl::rendererName(window->renderer());
    bool quit = false, focused = true, minimised = false, paused = false, windowChanged = true;
    bool covered = false;
    double owed = 0;
    Uint64 last = SDL_GetPerformanceCounter(), lastDraw = last;
    double figuresSince = seconds(last);
    double lastPostRetry = seconds(last);
    int figureFrames = 0;
    bool shownOnce = false;
    const double frameDt = gf::kFrameDt;

    // The screen the game draws for and reads the pointer against is the drawable size after
    // every change of the window.
    auto followWindow = [&] {
        if (!window->takeSizeChange()) return;
        input->setWindowSize(window->windowSize(), window->drawableSize());
        world.setScreenSize(window->drawableSize());
        input->setView(gf::ViewMapping::of(world, window->drawableSize()));
        windowChanged = true;
    };

    while (!quit && !world.quitRequested()) {
        SDL_Event e;
        // Window pixels become reference-screen pixels through the picture as it is shown now.
        input->setView(gf::ViewMapping::of(world, window->drawableSize()));
        if (feed) feed->push(long(world.frame()), window->windowSize());
        while (SDL_PollEvent(&e)) {
            if (screens.handle(e, window->windowSize(), drawer->mapping())) continue;
            if (e.type == SDL_QUIT) quit = true;
            if (e.type == SDL_WINDOWEVENT) {
                windowChanged = true;
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        focused = false;
                        input->cancelAll();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        focused = true;
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        minimised = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                        minimised = false;
                        break;
                    default:
                        break;
                }
            }
            if (e.type == SDL_KEYDOWN && !e.key.repeat) {
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
                    quit = true;
                if (e.key.keysym.sym == SDLK_F11) window->toggleFullscreen();
                if (e.key.keysym.sym == SDLK_F3) overlay.toggle();
            }
            // Pointer positions are read against the window's sizes as they stand now.
            followWindow();
            input->handle(e);
        }
        // Full screen and back can settle without a size event of its own: the sizes are
        // looked at once a frame too.
        followWindow();
        if (bool nowPaused = !focused || minimised; nowPaused != paused) {
            paused = nowPaused;
            world.sendApplicationPause(paused);
            // Minimised, everything holds; under a video all but the video's sound.
            if (audio)
                audio->pauseAll(
                    minimised || screens.holdingGameSound(),
                    minimised ? std::nullopt : std::optional(sdl::ServiceScreens::kVideoSound));
        }

        Uint64 now = SDL_GetPerformanceCounter();
        double elapsed = seconds(now - last);
        last = now;
        if (minimised) {  // nothing to show: hold the game and spare the machine
            owed = 0;
            SDL_Delay(50);
            continue;
        }
        screens.update(elapsed);
        if (audio) audio->update();  // clips made since, and the music once its clip is
        // A finger down when a screen opens is let go, so that none is held under it.
        if (screens.covering() != covered && (covered = screens.covering())) input->cancelAll();
        owed += elapsed;
        if (feed) owed = frameDt;  // one frame a pass, whatever the clock says
        int steps = 0;
        Uint64 stepStart = SDL_GetPerformanceCounter();
        while (owed >= frameDt && steps < kMaxCatchUpFrames && !world.quitRequested()) {
            world.step();
            if (recorder) recorder->frame(world.input());
            if (online) online->frame(world.input());
            owed -= frameDt;
            ++steps;
        }
        if (steps == kMaxCatchUpFrames) owed = std::min(owed, frameDt);
        double stepMs = seconds(SDL_GetPerformanceCounter() - stepStart) * 1000;
        // Scores kept in memory for want of room go in once there is room again, not only at
        // the next game over.
        if (services.board->pendingPosts() > 0 &&
            seconds(now) - lastPostRetry >= kPostRetrySeconds) {
            lastPostRetry = seconds(now);
            services.board->retryPending();
        }

        // The picture only changes with a frame of the game or a change of the window.
        if (steps > 0 || windowChanged) {
            windowChanged = false;
            Uint64 drawStart = SDL_GetPerformanceCounter();
            drawer->draw(world, window->drawableSize(), screens.hidesGame());
            screens.draw(*drawer);
            overlay.draw(world, *drawer, shown, rendererName);
            drawer->finish();
            double drawMs = seconds(SDL_GetPerformanceCounter() - drawStart) * 1000;
            window->present();
            if (!shownOnce) {
                shownOnce = true;
                // The start-up measure (tools/startup_time.py) waits for this line.
                world.log().debug("window: first frame shown");
                std::fflush(stdout);
            }
            drawer->endFrame();

            figures.frameMs += seconds(drawStart - lastDraw) * 1000;
            lastDraw = drawStart;
            figures.stepMs += stepMs;
            figures.drawMs += drawMs;
            ++figureFrames;
            if (seconds(now) - figuresSince >= 0.25) {  // a steady read-out, not a flicker
                shown = {figures.frameMs / figureFrames, figures.stepMs / figureFrames,
                         figures.drawMs / figureFrames, steps};
                figures = {};
                figureFrames = 0;
                figuresSince = seconds(now);
            }
        }

        // Nothing moves between frames of the game: wait for the next one rather than draw the
        // same picture again (vsync alone does not hold every renderer back).
        // Rounded up: waking a little late costs nothing, waking early costs a wasted pass.
        double ahead = frameDt - owed - seconds(SDL_GetPerformanceCounter() - now);
        if (ahead > 0 && !feed) SDL_Delay(Uint32(std::ceil(ahead * 1000)));
    }
    world.settings().commit();
    if (recorder) recorder->finish(recordingChecks(world));
    if (online) online->finish();
    return 0;
}

}  // namespace

int runWindow(const Options& options) {
    int status = play(options);
    SDL_Quit();  // after the world, the sound and the window are gone
    return status;
}

}  // namespace glassfall

#else

namespace glassfall {

int runWindow(const Options& options) {
    std::fprintf(stderr, "glassfall: this build has no window; running headless instead.\n");
    return runHeadless(options);
}

}  // namespace glassfall

#endif
