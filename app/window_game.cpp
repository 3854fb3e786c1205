#include "app/window_game.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/online_posting.hpp"
#include "app/recording_lines.hpp"
#include "game/autoplay/autoplay_bot.hpp"
#include "game/flow/saved_keys.hpp"
#include "game/scene/install_game.hpp"
#include "platform/audio/recording_audio.hpp"
#include "platform/core/world.hpp"
#include "platform/render/trail_recorder.hpp"
#include "platform/sdl/debug_overlay.hpp"
#include "platform/sdl/font_files.hpp"
#include "platform/sdl/input_feed.hpp"
#include "platform/sdl/input_recorder.hpp"
#include "platform/sdl/late_libraries.hpp"
#include "platform/sdl/screen_drawer.hpp"
#include "platform/sdl/screenshots.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_input.hpp"
#include "platform/sdl/sdl_vibrator.hpp"
#include "platform/sdl/window.hpp"
#include "platform/sdl/window_services.hpp"
#include "platform/storage/sqlite_leaderboard.hpp"
#include "platform/storage/sqlite_settings.hpp"
#include "platform/storage/store_space.hpp"

namespace glassfall {

namespace sdl = gf::sdl;

namespace {

// After a stall (a dragged window, a slow disk) at most this many frames are caught up; the
// rest of the lost time is let go rather than fast-forwarding the game.
constexpr int kMaxCatchUpFrames = 5;
// How often scores that could not be stored are tried again, in seconds.
constexpr double kPostRetrySeconds = 10;

double seconds(Uint64 ticks) {
    return double(ticks) / double(SDL_GetPerformanceFrequency());
}

// The CPU time the start-up took: this (the main) thread's and the whole process's.
std::string startupCpuLine() {
    auto ms = [](clockid_t clock) {
        timespec t{};
        return clock_gettime(clock, &t) == 0 ? double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6
                                             : -1.0;
    };
    char line[96];
    std::snprintf(line, sizeof line, "window: start-up CPU %.1f ms main thread, %.1f ms in all",
                  ms(CLOCK_THREAD_CPUTIME_ID), ms(CLOCK_PROCESS_CPUTIME_ID));
    return line;
}

#ifndef __EMSCRIPTEN__
// A data folder without a leaderboard store gets one made here, as the first frame's sign-in
// would make it: its schema and the player's row, written with the store's own syncs (a dozen
// of them; on a busy disk 30-60 ms the first frame waited for). It is done only where nothing of
// the store is there yet and the volume has room to spare, so that a store to mend or move
// aside, a full disk or a folder that cannot be written meet the real board exactly as before;
// this one says nothing, and a failure here is the real board's to find again and tell.
void makeFreshLeaderboard(const std::filesystem::path& dataDir,
                          const std::shared_ptr<gf::StoreSpace>& space) {
    constexpr uint64_t kRoomToSpare = 64ull << 20;
    const std::filesystem::path file = dataDir / "leaderboard.db";
    for (const char* part : {"", "-wal", "-shm", "-journal"}) {
        std::error_code ec;
        if (std::filesystem::symlink_status(file.string() + part, ec).type() !=
            std::filesystem::file_type::not_found)
            return;
    }
    if (space->freeBytes() < kRoomToSpare) return;
    gf::Log quiet;
    quiet.setCapturing(true);
    gf::SqliteLeaderboard board(quiet, dataDir);
    board.setReport([](std::string_view) {});
    board.authenticate(nullptr);
}
#endif

// The game's scene "main".
std::string installScene(gf::World& world) {
    installGame(world, GameSetup{});
    return "main";
}

}  // namespace

struct WindowGame::State {
    WindowFrontEnd frontEnd;
    std::unique_ptr<sdl::Window> window;
    gf::World world;
    std::shared_ptr<sdl::ScreenDrawer> drawer;
    std::shared_ptr<sdl::SdlInput> input;
    std::shared_ptr<sdl::SdlAudio> audio;
    sdl::WindowServices services;
    std::unique_ptr<sdl::InputRecorder> recorder;
    std::unique_ptr<sdl::InputFeed> feed;
    sdl::DebugOverlay overlay;
    sdl::FrameFigures figures, shown;
    PassFigures lastPass;
    std::string rendererName;
    bool quit = false, focused = true, minimised = false, hidden = false, paused = false;
    bool windowChanged = true, covered = false, shownOnce = false, finished = false;
    double owed = 0;
    Uint64 last = 0, lastDraw = 0, passStart = 0;
    double figuresSince = 0, lastPostRetry = 0;
    int figureFrames = 0;
    std::unique_ptr<OnlinePosting> online;
    std::shared_ptr<AutoplayBot> bot;  // with --autoplay

    void report(std::string_view line) const {
        if (frontEnd.report)
            frontEnd.report(line);
        else
            std::fprintf(stderr, "glassfall: %.*s\n", int(line.size()), line.data());
    }

    // Lines said while the window is being made, told once it is open.
    std::vector<std::string> heldLines;
    bool holdingLines = true;
    void reportOrHold(std::string_view line) {
        if (holdingLines)
            heldLines.emplace_back(line);
        else
            report(line);
    }
    void tellHeldLines() {
        holdingLines = false;
        for (const std::string& line : heldLines) report(line);
        heldLines.clear();
    }

    // The screen the game draws for and reads the pointer against is the drawable size after
    // every change of the window.
    void followWindow() {
        if (!window->takeSizeChange()) return;
        input->setWindowSize(window->windowSize(), drawable());
        world.setScreenSize(drawable());
        input->setView(gf::ViewMapping::of(world, drawable()));
        windowChanged = true;
        recordScreen();
    }

    // A recording starts on the screen the game began on (recordingSetup); a resize or a
    // rotation later is written where it came, between the frames it came between, so that
    // the replay turns at the same frame.
    gf::Vec2 recordedScreen;
    void recordScreen() {
        const gf::Vec2 now = world.screenSize();
        if (now.x == recordedScreen.x && now.y == recordedScreen.y) return;
        recordedScreen = now;
        // The score server's log runs from the start too: its replay turns where this did.
        if (recorder) recorder->between(screenLine(now));
        if (online) online->between(screenLine(now));
    }

    // The picture's size in pixels.
    gf::Vec2 drawable() const {
        return frontEnd.pixels ? frontEnd.pixels(window->windowSize()) : window->drawableSize();
    }

    // The page: a drawer for the canvas's buffer at the picture's present size.
    gf::Vec2 canvasPixels;
    void followCanvas() {
        if (!frontEnd.renderer) return;
        const gf::Vec2 px = drawable();
        if (drawer && px.x == canvasPixels.x && px.y == canvasPixels.y) return;
        drawer.reset();  // its textures belong to the renderer about to go
        canvasPixels = px;
        drawer =
            std::make_shared<sdl::ScreenDrawer>(frontEnd.renderer(px), sdl::RendererKind::Software,
                                                gf::raster::SpriteImages::Options{});
        drawer->setDirectTarget([this] { return frontEnd.target(); });
    }

    bool outOfSight() const { return minimised || hidden; }

    void followPause() {
        bool nowPaused = !focused || outOfSight();
        if (nowPaused == paused) return;
        paused = nowPaused;
        world.sendApplicationPause(paused);
        // Out of sight, everything holds; under a video all but the video's sound.
        if (audio)
            audio->pauseAll(
                outOfSight() || services.screens->holdingGameSound(),
                outOfSight() ? std::nullopt : std::optional(sdl::ServiceScreens::kVideoSound));
    }
};

WindowGame::WindowGame(std::unique_ptr<State> state) : s_(std::move(state)) {}
WindowGame::~WindowGame() = default;

gf::World& WindowGame::world() {
    return s_->world;
}

const PassFigures& WindowGame::lastPass() const {
    return s_->lastPass;
}

OnlinePosting* WindowGame::online() {
    return s_->online.get();
}

bool WindowGame::leaderboardOpen() const {
    return s_->services.board && s_->services.board->screenOpen();
}

std::unique_ptr<WindowGame> WindowGame::open(const Options& options,
                                             const std::filesystem::path& dataDir,
                                             WindowFrontEnd frontEnd, int& status) {
    status = 1;
    auto s = std::make_unique<State>();
    s->frontEnd = std::move(frontEnd);
    State& st = *s;
    const auto kind =
        options.renderer == "opengl" ? sdl::RendererKind::OpenGL : sdl::RendererKind::Software;
    sdl::WindowOptions windowOptions{options.width, options.height, kind};
    windowOptions.fullscreen = options.fullscreen;

    // Settings, leaderboard and analytics share the data folder's last free bytes, in that
    // order. A folder that cannot be locked is only read: another copy may have its stores open.
    auto space = std::make_shared<gf::StoreSpace>(dataDir);
    std::unique_ptr<gf::Settings> settings;
    sdl::FontFiles fonts;
    gf::raster::SpriteImages sprites(gf::raster::SpriteImages::Options{});
    // The stored settings open and the label fonts are looked up on a second thread while this
    // one makes the window (with OpenGL, most of the start-up, which then also has the sound and
    // text libraries loaded there). None of it touches SDL's video, the world or the window, and
    // the results are taken only once that thread has ended. What the settings say meanwhile is
    // held until the window is open: a start without a window says only why.
    const DataDirAccess access = s->frontEnd.access;
    auto beside = [&st, &settings, &fonts, &space, &dataDir, access] {
        if (access == DataDirAccess::memoryOnly) {
            space->stopSaving();
            settings = gf::SqliteSettings::snapshot(dataDir);
        } else {
            settings = gf::SqliteSettings::open(
                dataDir, [&st](std::string_view line) { st.reportOrHold(line); }, space);
        }
        fonts = sdl::findFontFiles();
#ifndef __EMSCRIPTEN__
        if (access == DataDirAccess::locked) makeFreshLeaderboard(dataDir, space);
#endif
    };
#ifdef __EMSCRIPTEN__
    beside();  // a page has one thread
    s->window = sdl::Window::open(windowOptions);
#else
    {
        // With OpenGL the sound and text libraries are loaded there too, once the window is
        // made: SDL's video takes the loader's lock over and over until then (each function of
        // X11's and the bus's libraries is looked up), while it hardly does during the
        // renderer's making, which takes long enough to cover the loading.
        // Made first in this block, so that it goes last, once the threads are joined.
        const sdl::EmptyComposeTable noCompose;
        struct Gate {
            std::mutex m;
            std::condition_variable cv;
            bool open = false;
            void let() {
                std::lock_guard lock(m);
                open = true;
                cv.notify_all();
            }
            void await() {
                std::unique_lock lock(m);
                cv.wait(lock, [this] { return open; });
            }
        } windowMade;
        if (kind == sdl::RendererKind::OpenGL) windowOptions.windowMade = [&] { windowMade.let(); };
        // With OpenGL there is time to draw the whole sprite catalogue for the window's asked
        // size before the window is made (the first frame would draw the ones it shows), on a
        // thread of its own; it is used only if the picture has that scale (not when full screen
        // or on a high-density screen, say), so the first frame is the same either way.
        if (kind == sdl::RendererKind::OpenGL)
            sprites.load(gf::raster::FrameDrawer::spriteScale(
                gf::ViewMapping({float(options.width), float(options.height)}, {})));
        std::thread helper, drawer;
        try {
            helper = std::thread([&beside, &windowMade, kind] {
                beside();
                if (kind != sdl::RendererKind::OpenGL) return;
                windowMade.await();
                sdl::loadLateLibraries();
            });
        } catch (const std::system_error&) {
            beside();  // no thread to spare
        }
        if (kind == sdl::RendererKind::OpenGL) {
            try {
                drawer = std::thread([&sprites] { sprites.drawAll(); });
            } catch (const std::system_error&) {
                // drawn by the first frames as they need them
            }
        }
        struct Joined {
            std::thread& t;
            ~Joined() {
                if (t.joinable()) t.join();
            }
        } joinedHelper{helper}, joinedDrawer{drawer};
        // Let through before the join on every way out, also when no window was begun.
        struct LetThrough {
            Gate& gate;
            ~LetThrough() { gate.let(); }
        } letThrough{windowMade};
        s->window = sdl::Window::open(windowOptions);
    }
#endif
    if (!s->window) return nullptr;
    sdl::Window& win = *s->window;
    gf::World& world = s->world;
    s->tellHeldLines();

    world.log().setPrinting(options.debugLog);
    world.random().seed(options.seed);
    if (s->frontEnd.settings) settings = s->frontEnd.settings(std::move(settings));
    world.setSettings(std::move(settings));

    if (s->frontEnd.renderer) {
        s->followCanvas();
    } else {
        s->drawer = std::make_shared<sdl::ScreenDrawer>(win.renderer(), win.kind(),
                                                        gf::raster::SpriteImages::Options{});
        s->drawer->setDirectTarget([&win] { return win.surface(); });
    }
    s->drawer->text().useFontFiles(std::move(fonts));
    s->input = std::make_shared<sdl::SdlInput>();
    win.takeSizeChange();
    s->input->setWindowSize(win.windowSize(), s->drawable());
    // The paddle's buzz reaches a rumble device when the machine has one.
    if (s->frontEnd.vibrator)
        world.provide<gf::Vibrator>(s->frontEnd.vibrator(world));
    else
        world.provide<gf::Vibrator>(std::make_shared<sdl::SdlVibrator>(world.log()));
    s->audio = sdl::SdlAudio::open();
    if (s->audio)
        world.provide<gf::AudioBackend>(s->audio);
    else
        world.provide<gf::AudioBackend>(std::make_shared<gf::RecordingAudio>());
    std::shared_ptr<sdl::SdlAudio> audio = s->audio;
    s->services = sdl::WindowServices::install(
        world,
        {.dataDir = dataDir,
         .dataDirTold = s->frontEnd.access != DataDirAccess::locked,
         .video = {.available = options.ads == "ready",
                   .readyAgainSeconds = options.videoReadyAfter},
         .offline = options.offline,
         .space = space},
        audio, [&world] { return world.settings().get(gf::kSoundKey) == 1; },
        [audio](bool hold) {
            if (audio) audio->pauseAll(hold, sdl::ServiceScreens::kVideoSound);
        },
        [&st](std::string_view line) { st.report(line); });
    sdl::ServiceScreens& screens = *s->services.screens;
    // --leaderboard-url: the device's board stays, and every game goes to the score server too.
    if (!options.leaderboardUrl.empty())
        s->online = OnlinePosting::start(world, options, dataDir.string(), s->services.board,
                                         s->services.board->player());
#if GF_HAVE_ONLINE
    if (s->online) screens.setGlobalBoard([&st] { return st.online->globalView(); });
#endif
    // While a video or the leaderboard covers the game, the game's input is held back.
    if (options.autoplay) {
        s->bot = std::make_shared<AutoplayBot>(world, s->input, options.seed);
        world.setInputSource(screens.gate(s->bot));
    } else {
        world.setInputSource(screens.gate(s->input));
    }
    if (s->frontEnd.screenshots)
        world.provide<gf::ScreenshotService>(s->frontEnd.screenshots(world));
    else
        world.provide<gf::ScreenshotService>(sdl::makeWindowScreenshots(
            world, s->drawer, [&win] { return win.drawableSize(); }, dataDir / "screenshots"));
    gf::TrailRecorder::install(world);

    if (!options.feed.empty()) {
        s->feed = sdl::InputFeed::open(options.feed);
        if (!s->feed) {
            status = 2;
            return nullptr;
        }
    }
    world.setScreenSize(s->drawable());
    if (!options.record.empty()) {
        s->recorder = sdl::InputRecorder::open(options.record, recordingSetup(world, options),
                                               {.force = options.force, .notThis = options.feed});
        if (!s->recorder) return nullptr;
    } else if (s->frontEnd.recording) {
        std::ostream& out = *s->frontEnd.recording;
        out << "# Recorded in the browser; replay with glassfall --scenario FILE\n";
        for (const auto& line : recordingSetup(world, options)) out << line << '\n';
        s->recorder = std::make_unique<sdl::InputRecorder>(out);
    }
    s->recordedScreen = world.screenSize();
    // A video answers between frames after seconds of real time, and the next is ready seconds
    // after it ended: the recordings write the answer and each change of readiness where it
    // came, and the replay gives them there.
    auto writeBetween = [st = s.get()](const std::string& step) {
        if (st->recorder) st->recorder->between(step);
        if (st->online) st->online->between(step);
    };
    s->services.video->watchAnswers([writeBetween](gf::ShowResult r) {
        writeBetween(std::string("video ") + gf::resultName(r));
    });
    s->services.video->watchReadiness(
        [writeBetween](bool ready) { writeBetween(ready ? "video ready" : "video none"); });
    if (!world.loadSceneNow(installScene(world))) return nullptr;
    if (sprites.scale() > 0 && sprites.scale() == gf::raster::FrameDrawer::spriteScale(
                                                      gf::ViewMapping::of(world, s->drawable())))
        s->drawer->sprites() = std::move(sprites);
    s->rendererName = sdl::rendererName(win.renderer());
    world.log().debug("window: drawing with " + s->rendererName);
    s->last = s->lastDraw = SDL_GetPerformanceCounter();
    s->figuresSince = s->lastPostRetry = seconds(s->last);
    status = 0;
    return std::unique_ptr<WindowGame>(new WindowGame(std::move(s)));
}

void WindowGame::setHidden(bool hidden) {
    if (hidden == s_->hidden) return;
    s_->hidden = hidden;
    if (hidden) s_->input->cancelAll();
    s_->followPause();
}

bool WindowGame::pass() {
    State& s = *s_;
    gf::World& world = s.world;
    sdl::Window& window = *s.window;
    sdl::ServiceScreens& screens = *s.services.screens;
    if (s.quit || world.quitRequested()) return false;
    const double frameDt = gf::kFrameDt;
    s.lastPass = {};

    SDL_Event e;
    // Window pixels become reference-screen pixels through the picture as it is shown now.
    s.input->setView(gf::ViewMapping::of(world, s.drawable()));
    if (s.feed)
        s.feed->push(long(world.frame()), window.windowSize(),
                     [&window](gf::Vec2 size) { window.resize(size); });
    while (SDL_PollEvent(&e)) {
        if (screens.handle(e, window.windowSize(), s.drawer->mapping())) continue;
        if (e.type == SDL_QUIT) s.quit = true;
        if (e.type == SDL_WINDOWEVENT) {
            s.windowChanged = true;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    s.focused = false;
                    s.input->cancelAll();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    s.focused = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    s.minimised = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    s.minimised = false;
                    break;
                default:
                    break;
            }
        }
        if (e.type == SDL_KEYDOWN && !e.key.repeat) {
            if (s.frontEnd.escapeQuits &&
                (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
                s.quit = true;
            if (e.key.keysym.sym == SDLK_F11) window.toggleFullscreen();
            if (e.key.keysym.sym == SDLK_F3) s.overlay.toggle();
        }
        // Pointer positions are read against the window's sizes as they stand now.
        s.followWindow();
        s.input->handle(e);
    }
    // Full screen and back can settle without a size event of its own: the sizes are looked at
    // once a frame too.
    s.followWindow();
    s.followPause();

    Uint64 now = SDL_GetPerformanceCounter();
    s.passStart = now;
    double elapsed = seconds(now - s.last);
    s.last = now;
    if (s.outOfSight()) {  // nothing to show: hold the game and spare the machine
        s.owed = 0;
        return !s.quit;
    }
    screens.update(elapsed);
    if (s.audio) s.audio->update();  // clips made since, and the music once its clip is
    // A finger down when a screen opens is let go, so that none is held under it.
    if (screens.covering() != s.covered && (s.covered = screens.covering())) s.input->cancelAll();
    s.owed += elapsed;
    if (s.feed) s.owed = frameDt;  // one frame a pass, whatever the clock says
    int steps = 0;
    Uint64 stepStart = SDL_GetPerformanceCounter();
    while (s.owed >= frameDt && steps < kMaxCatchUpFrames && !world.quitRequested()) {
        world.step();
        if (s.recorder) s.recorder->frame(world.input());
        if (s.online) s.online->frame(world.input());
        s.owed -= frameDt;
        ++steps;
    }
    if (steps == kMaxCatchUpFrames) s.owed = std::min(s.owed, frameDt);
    double stepMs = seconds(SDL_GetPerformanceCounter() - stepStart) * 1000;
    // Scores kept in memory for want of room go in once there is room again, not only at the
    // next game over.
    if (s.services.board->pendingPosts() > 0 &&
        seconds(now) - s.lastPostRetry >= kPostRetrySeconds) {
        s.lastPostRetry = seconds(now);
        s.services.board->retryPending();
    }

    // The picture only changes with a frame of the game or a change of the window.
    if (steps > 0 || s.windowChanged) {
        // After anything that happened to the window (shown again, exposed, resized) the
        // surface is drawn whole, not only where the picture changed.
        if (s.windowChanged) s.drawer->changes().invalidate();
        s.windowChanged = false;
        s.followCanvas();
        Uint64 drawStart = SDL_GetPerformanceCounter();
        s.drawer->draw(world, s.drawable(), screens.hidesGame());
        screens.draw(*s.drawer);
        s.overlay.draw(world, *s.drawer, s.shown, s.rendererName);
        s.drawer->finish();
        const Uint64 presentStart = SDL_GetPerformanceCounter();
        double drawMs = seconds(presentStart - drawStart) * 1000;
        if (s.frontEnd.present)
            s.frontEnd.present(s.drawer->drawnAgain());
        else
            window.present();
        s.lastPass = {stepMs, drawMs, seconds(SDL_GetPerformanceCounter() - presentStart) * 1000,
                      steps};
        if (!s.shownOnce) {
            s.shownOnce = true;
            // The start-up measure (tools/startup_time.py) waits for this line, and reads the
            // CPU time spent to get here from the next.
            world.log().debug("window: first frame shown");
            world.log().debug(startupCpuLine());
            std::fflush(stdout);
        }
        s.drawer->endFrame();

        s.figures.frameMs += seconds(drawStart - s.lastDraw) * 1000;
        s.lastDraw = drawStart;
        s.figures.stepMs += stepMs;
        s.figures.drawMs += drawMs;
        ++s.figureFrames;
        if (seconds(now) - s.figuresSince >= 0.25) {  // a steady read-out, not a flicker
            s.shown = {s.figures.frameMs / s.figureFrames, s.figures.stepMs / s.figureFrames,
                       s.figures.drawMs / s.figureFrames, steps};
            s.figures = {};
            s.figureFrames = 0;
            s.figuresSince = seconds(now);
        }
    }
    return !s.quit && !world.quitRequested();
}

double WindowGame::secondsAhead() const {
    const State& s = *s_;
    if (s.outOfSight()) return 0.05;
    if (s.feed) return 0;  // one frame a pass, as fast as they come
    return gf::kFrameDt - s.owed - seconds(SDL_GetPerformanceCounter() - s.passStart);
}

void WindowGame::handOverAutoplay() {
    if (s_->bot) s_->bot->handOver();
}

void WindowGame::finish() {
    if (s_->finished) return;
    s_->finished = true;
    s_->world.settings().commit();
    if (s_->recorder) s_->recorder->finish(recordingChecks(s_->world));
    if (s_->online) s_->online->finish();
}

}  // namespace glassfall
