// The headless runtime: a scenario file checked against the real scene, or a timed run.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include <unistd.h>

#include "app/online_posting.hpp"
#include "app/options.hpp"
#include "app/recording_lines.hpp"
#include "app/scene_scenario.hpp"
#include "game/autoplay/autoplay_bot.hpp"
#include "game/autoplay/wave_census.hpp"
#include "game/flow/game_manager.hpp"
#include "game/play/score_count.hpp"
#include "game/powerups/pickup_tally.hpp"
#include "platform/headless/headless_runtime.hpp"
#include "platform/headless/scenario.hpp"
#include "platform/headless/scripted_services.hpp"
#include "platform/storage/data_dir_lock.hpp"
#include "platform/storage/sqlite_leaderboard.hpp"
#include "platform/storage/sqlite_settings.hpp"
#include "platform/ui/event_system.hpp"
#if GF_HAVE_SDL
#include "platform/sdl/input_recorder.hpp"
#include "platform/sdl/screenshots.hpp"
#endif

namespace glassfall {
namespace {

#if GF_HAVE_SDL
// Screenshots of a headless run, drawn offscreen at the headless screen's size (made anew when
// a scenario changes that size). The drawing side (the art catalogue as textures) is made at
// the first screenshot, so runs that take none do not pay for it.
class OffscreenShotsOnDemand final : public gf::ScreenshotService {
  public:
    OffscreenShotsOnDemand(gf::World& w, std::filesystem::path folder)
        : world_(w), folder_(std::move(folder)) {}
    bool saveJpeg(const std::string& path) override {
        const gf::Vec2 screen = world_.screenSize();
        if (!real_ || screen.x != size_.x || screen.y != size_.y) {
            size_ = screen;
            real_ =
                gf::sdl::makeOffscreenScreenshots(world_, int(screen.x), int(screen.y), folder_);
        }
        return real_ && real_->saveJpeg(path);
    }

  private:
    gf::World& world_;
    std::filesystem::path folder_;
    gf::Vec2 size_;
    std::shared_ptr<gf::ScreenshotService> real_;
};
#endif

// Prints what the last frames wrote and forgets it, so that long runs keep no log.
void drainLog(gf::Log& log, bool debug) {
    for (auto& l : log.lines()) {
        if (l.level == gf::Log::Level::Error)
            std::fprintf(stderr, "error: %s\n", l.text.c_str());
        else if (debug)
            std::printf("%s\n", l.text.c_str());
    }
    log.clear();
}

// The second summary line: how the wave balls' circuit fared.
void printCircuitLine(const WaveCensus& c, double simulated) {
    const int minutes = int(simulated / 60.0);
    std::string byMinute;
    for (int m : {1, 10, 30, 60})
        if (m <= minutes)
            byMinute += " m" + std::to_string(m) + " " + std::to_string(c.aliveAtMinute(m)) + "/" +
                        std::to_string(int(c.memoryAtMinute(m) + 0.5)) + "MB";
    if (minutes > 0 && minutes != 60 && minutes != 30 && minutes != 10 && minutes != 1)
        byMinute += " m" + std::to_string(minutes) + " " +
                    std::to_string(c.aliveAtMinute(minutes)) + "/" +
                    std::to_string(int(c.memoryAtMinute(minutes) + 0.5)) + "MB";
    // The game still going at the end has a score too.
    const int current = scoreCount::instance ? scoreCount::instance->score_count() : 0;
    std::printf(
        "glassfall autoplay circuit: score per game median %d best %d over %zu games (the game "
        "still going: %d), balls collected %d, lines released %d (longest wait %.1f s), most wave "
        "balls alive %d, stuck wave balls %d, difficulty speed-ups %d, wave balls alive/memory by "
        "minute:%s\n",
        c.medianScore(), c.bestScore(), c.scores().size(), current, c.ballsCollected(),
        c.linesReleased(), c.longestReleaseGap(), c.mostAlive(), c.stuck(), c.timerFirings(),
        byMinute.empty() ? " none" : byMinute.c_str());
}

// How the bot's games went, in words that hold when no ball fell: "1 game, still playing after
// 60.0 s" rather than an average over no games.
std::string describeGames(const AutoplayStats& st, double simulatedSeconds) {
    char buf[200];
    const char* games = st.gamesStarted == 1 ? "game" : "games";
    if (st.ballsLost == 0) {
        std::snprintf(buf, sizeof buf, "%d %s, still playing after %.1f s", st.gamesStarted, games,
                      simulatedSeconds);
    } else {
        std::snprintf(buf, sizeof buf,
                      "%d %s (%d lost%s), ball kept up %.1f s on average (median %.1f s, "
                      "longest %.1f s)",
                      st.gamesStarted, games, st.ballsLost,
                      st.gamesStarted > st.ballsLost ? ", the last still playing" : "",
                      st.meanAlive(), st.medianAlive(), st.longestAlive);
    }
    return buf;
}

// On a terminal a long run shows how far it is on one line that updates in place; into a file
// or a pipe it writes nothing until its summary.
class ProgressLine {
  public:
    ProgressLine() : shown_(isatty(fileno(stdout)) != 0) {}
    void update(double simulatedMinutes, double totalMinutes, int games, int best) {
        if (!shown_) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(250)) return;
        last_ = now;
        std::printf("\r%.1f of %.1f simulated minutes, %d %s, best %d\033[K", simulatedMinutes,
                    totalMinutes, games, games == 1 ? "game" : "games", best);
        std::fflush(stdout);
        drawn_ = true;
    }
    void clear() {
        if (drawn_) std::printf("\r\033[K");
        drawn_ = false;
    }

  private:
    bool shown_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point last_{};
};

// The bot plays through the input for the given simulated minutes; two summary lines at the end.
int autoplayRun(gf::HeadlessRuntime& rt, const Options& o) {
    gf::World& w = rt.world();
    auto bot = std::make_shared<AutoplayBot>(w, rt.inputSource(), o.seed);
    bot->setIdle(o.idle);
    int powerups = 0;
    WaveCensus census;
    bot->setOnLoss([&powerups, &census] {
        if (auto* gm = Game_manager::instance.get()) powerups += gm->Powerupcount;
        census.gameLost();
    });
    w.setInputSource(bot);
    auto tally = std::make_shared<PickupTally>();
    w.provide<PickupTally>(tally);
#if GF_HAVE_SDL
    // --record writes the bot's game as a scenario that replays it.
    std::unique_ptr<gf::sdl::InputRecorder> recorder;
    if (!o.record.empty()) {
        recorder = gf::sdl::InputRecorder::open(o.record, recordingSetup(w, o),
                                                {.force = o.force, .notThis = {}});
        if (!recorder) return 1;
    }
#endif
    // --leaderboard-url: every game the bot ends is posted to the score server with its log.
    std::unique_ptr<OnlinePosting> online;
    if (!o.leaderboardUrl.empty()) {
        online = OnlinePosting::start(
            w, o, o.dataDir, std::make_shared<gf::RecordingLeaderboard>(w.log(), rt.network()),
            gf::SqliteLeaderboard::loginName());
        if (!online) return 1;
    }
    if (!w.loadSceneNow("main")) return 1;
    const int pointsBefore = w.settings().get("Point");
    const long long total = std::llround(o.minutes * 60.0 / double(gf::kFrameDt));
    const auto began = std::chrono::steady_clock::now();
    long long ran = 0;
    ProgressLine progress;
    // --games ends the run once that many games have ended (a game lost is in the census's scores).
    auto gamesLeft = [&] { return o.games == 0 || int(census.scores().size()) < o.games; };
    for (; ran < total && !w.quitRequested() && gamesLeft(); ++ran) {
        rt.frame();
        census.frame(w);
        // A long run keeps no record of the sounds it played (the silent backend records every
        // play for scenarios; an hour of bounces would pile up).
        rt.audio().clear();
#if GF_HAVE_SDL
        if (recorder) recorder->frame(w.input());
#endif
        if (online) online->frame(w.input());
        drainLog(w.log(), o.debugLog);
        if (ran % 600 == 0)
            progress.update(double(ran) * double(gf::kFrameDt) / 60.0, o.minutes,
                            bot->stats().gamesStarted, w.settings().get("HighScore"));
    }
    progress.clear();
    // The game still going counts its power-ups too.
    if (bot->stats().gamesStarted > bot->stats().ballsLost)
        if (auto* gm = Game_manager::instance.get()) powerups += gm->Powerupcount;
#if GF_HAVE_SDL
    if (recorder) recorder->finish(recordingChecks(w));
#endif
    const double real =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const double simulated = double(ran) * double(gf::kFrameDt);
    const AutoplayStats& st = bot->stats();
    std::printf(
        "glassfall autoplay: %.2f simulated minutes, %lld frames, %s, best %d, stars %d, "
        "power-ups %d, %.0fx real time",
        simulated / 60.0, ran, describeGames(st, simulated).c_str(), w.settings().get("HighScore"),
        w.settings().get("Point") - pointsBefore, powerups, real > 0 ? simulated / real : 0.0);
    std::string byTag;
    for (const auto& [tag, n] : tally->byTag) byTag += " " + tag + " " + std::to_string(n);
    // The same line goes on: which power-ups were taken, and how often.
    std::printf(", pickups by tag:%s\n", byTag.empty() ? " none" : byTag.c_str());
    printCircuitLine(census, simulated);
    if (online) {
        online->finish();
        drainLog(w.log(), o.debugLog);
        if (online->waiting() > 0)
            std::printf(
                "glassfall: %lld games waiting to send to the global board, sent at the next "
                "start\n",
                static_cast<long long>(online->waiting()));
    }
    return 0;
}

int timedRun(gf::HeadlessRuntime& rt, const Options& o) {
    if (o.autoplay) return autoplayRun(rt, o);
    gf::World& w = rt.world();
    if (!w.loadSceneNow("main")) return 1;
    const long long total = std::llround(o.minutes * 60.0 / double(gf::kFrameDt));
    long long ran = 0;
    for (; ran < total && !w.quitRequested(); ++ran) {
        rt.frame();
        drainLog(w.log(), o.debugLog);
    }
    std::printf(
        "glassfall: headless run of %lld frames (%.2f simulated minutes)%s; best %d, "
        "points %d\n",
        ran, double(ran) * double(gf::kFrameDt) / 60.0,
        w.quitRequested() ? ", quit by the back key" : "", w.settings().get("HighScore"),
        w.settings().get("Point"));
    return 0;
}

}  // namespace

int runHeadless(const Options& o) {
    // Headless, only the bot has input to record.
    if (!o.record.empty() && (!o.autoplay || !o.scenario.empty())) {
        std::fprintf(stderr,
                     "glassfall: --record writes what the player does in the window, or headless "
                     "what the bot does: leave out --headless, or add --autoplay.\n");
        return 2;
    }
    if (o.idle && !o.autoplay) {
        std::fprintf(stderr, "glassfall: --idle is a kind of autoplay player: add --autoplay.\n");
        return 2;
    }
#if !GF_HAVE_SDL
    if (!o.record.empty()) {
        std::fprintf(stderr, "glassfall: this build cannot record; build it with SDL2.\n");
        return 2;
    }
#endif
    if (!o.leaderboardUrl.empty() && (!o.autoplay || !o.scenario.empty() || o.dataDir.empty())) {
        std::fprintf(stderr,
                     "glassfall: headless, --leaderboard-url posts the bot's games: add --autoplay "
                     "and --data-dir DIR (its outbox keeps what waits to send).\n");
        return 2;
    }
    // Scenarios and timed runs keep their settings in memory unless a data folder is named.
    std::unique_ptr<gf::Settings> settings;
    std::optional<gf::DataDirLock> lock;
    const DataDirAccess access =
        o.dataDir.empty() ? DataDirAccess::locked : lockDataDir(o.dataDir, lock);
    if (access == DataDirAccess::refused) return 1;
    if (access == DataDirAccess::memoryOnly)
        settings = gf::SqliteSettings::snapshot(o.dataDir);
    else if (!o.dataDir.empty())
        settings = gf::SqliteSettings::open(o.dataDir, [](std::string_view msg) {
            std::fprintf(stderr, "glassfall: %.*s\n", int(msg.size()), msg.data());
        });
    gf::HeadlessRuntime rt(o.seed, std::move(settings));
    prepareSceneRun(rt, o);
#if GF_HAVE_SDL
    // With a data folder, relative screenshot names go to its screenshots/ as in the window;
    // without one, to the working directory.
    const std::filesystem::path shots = o.dataDir.empty()
                                            ? std::filesystem::path{}
                                            : std::filesystem::path(o.dataDir) / "screenshots";
    rt.world().provide<gf::ScreenshotService>(
        std::make_shared<OffscreenShotsOnDemand>(rt.world(), shots));
#endif

    int status = 0;
    if (!o.scenario.empty()) {
        status = gf::runScenarioFile(rt, o.scenario, sceneHooks(rt, o), std::cout, std::cerr);
    } else {
        status = timedRun(rt, o);
    }
    rt.world().settings().commit();
    return status;
}

}  // namespace glassfall
