#include "app/online_posting.hpp"

#include <cstdio>

#include "app/recording_lines.hpp"
#if GF_HAVE_ONLINE && GF_HAVE_SDL
#include "platform/online/online_analytics.hpp"
#endif
#include "game/play/score_count.hpp"

namespace glassfall {

#if GF_HAVE_ONLINE && GF_HAVE_SDL

std::unique_ptr<OnlinePosting> OnlinePosting::start(gf::World& world, const Options& o,
                                                    const std::string& dataDir,
                                                    std::shared_ptr<gf::LeaderboardService> local,
                                                    const std::string& playerName) {
    std::string why;
    auto outbox = gf::PostOutbox::open(dataDir, why);
    if (!outbox) {
        std::fprintf(stderr, "glassfall: the global board is off: %s.\n", why.c_str());
        return nullptr;
    }
    auto p = std::unique_ptr<OnlinePosting>(new OnlinePosting);
    p->world_ = &world;
    p->seed_ = o.seed;
    // Read before the scene loads, so the lines hold the settings the run began with; each ends in
    // a newline because the log's text is appended directly.
    for (const std::string& l : recordingSetup(world, o)) p->setup_ += l + "\n";
    // The recorder writes into log_, so log_ has to outlive it: it is declared earlier in the
    // class and therefore destroyed later.
    p->recorder_ = std::make_unique<gf::sdl::InputRecorder>(p->log_);
    p->board_ =
        std::make_shared<gf::OnlineLeaderboard>(world.log(), std::move(local), std::move(outbox),
                                                playerName, gf::makeHttpBackend(o.leaderboardUrl));
    world.provide<gf::LeaderboardService>(p->board_);
    // The analytics events go to the server too, in the same outbox.
    if (auto events = world.sharedService<gf::AnalyticsService>())
        world.provide<gf::AnalyticsService>(
            std::make_shared<gf::OnlineAnalytics>(std::move(events), p->board_));
    return p;
}

OnlinePosting::~OnlinePosting() = default;

void OnlinePosting::between(const std::string& line) {
    recorder_->between(line);
}

// The input is recorded before the board is asked, so a game that ends in this frame has the frame
// in its log. The log is never cleared here: a second game's record also carries the first game's
// input.
void OnlinePosting::frame(const gf::InputState& input) {
    recorder_->frame(input);
    board_->endOfFrame([this] {
        gf::GameRecord g;
        g.score = scoreCount::instance ? scoreCount::instance->score_count() : 0;
        g.seed = seed_;
        g.log = setup_ + log_.str() + recorder_->pendingLines();
        return g;
    });
}

void OnlinePosting::finish() {
#ifndef __EMSCRIPTEN__
    // The page is never waited for: what is left goes on its next visit.
    board_->drain(std::chrono::seconds(3));
#endif
    // From here a record would be empty, with no score or log.
    board_->endOfFrame([] { return gf::GameRecord{}; });
}

int64_t OnlinePosting::waiting() const {
    return board_->waiting();
}

gf::sdl::GlobalBoardView OnlinePosting::globalView() const {
    const gf::GlobalBoard b = board_->global();
    auto rowOf = [](const gf::GlobalRow& r) {
        return gf::BoardRow{int(r.rank), r.name, r.score, r.verified ? "verified" : "", r.own};
    };
    gf::sdl::GlobalBoardView v;
    v.reachable = b.reachable;
    for (const auto& r : b.top) v.top.push_back(rowOf(r));
    for (const auto& r : b.around) v.around.push_back(rowOf(r));
    v.waiting = board_->waiting();
    return v;
}

#else

std::unique_ptr<OnlinePosting> OnlinePosting::start(gf::World&, const Options&, const std::string&,
                                                    std::shared_ptr<gf::LeaderboardService>,
                                                    const std::string&) {
    std::fprintf(stderr,
                 "glassfall: this build has no client for the global board; build it with "
                 "cpp-httplib and SDL2.\n");
    return nullptr;
}
OnlinePosting::~OnlinePosting() = default;
void OnlinePosting::frame(const gf::InputState&) {}
void OnlinePosting::between(const std::string&) {}
void OnlinePosting::finish() {}
int64_t OnlinePosting::waiting() const {
    return 0;
}

#endif

}  // namespace glassfall
