#pragma once
// --leaderboard-url: the game posts to the score server. Each game-over queues that game's own
// score with its input log (the scenario text --record writes, from the start of the run up to
// the frame the game ended in), which the server replays before the score counts.
#include <memory>
#include <sstream>
#include <string>

#include "app/options.hpp"
#include "platform/core/world.hpp"
#include "platform/services/leaderboard.hpp"

#if GF_HAVE_ONLINE && GF_HAVE_SDL
#include "platform/online/online_leaderboard.hpp"
#include "platform/sdl/input_recorder.hpp"
#include "platform/sdl/service_screens.hpp"
#endif

namespace glassfall {

class OnlinePosting {
  public:
    // Puts the online board in front of `local` in the world; null, after one line on standard
    // error, when it cannot start (this build has no client, the data folder's outbox cannot be
    // opened). Before the scene loads.
    static std::unique_ptr<OnlinePosting> start(gf::World& world, const Options& o,
                                                const std::string& dataDir,
                                                std::shared_ptr<gf::LeaderboardService> local,
                                                const std::string& playerName);
    ~OnlinePosting();
    // After each frame ran.
    void frame(const gf::InputState& input);
    // A line of the log that runs no frame, between the last frame and the next (a video's
    // answer).
    void between(const std::string& line);
    // At quitting: a few seconds to send what waits; the rest stays queued for the next start.
    void finish();
    int64_t waiting() const;
#if GF_HAVE_ONLINE && GF_HAVE_SDL
    gf::OnlineLeaderboard& board() {
        return *board_;
    }
    // The leaderboard panel's "Global" tab.
    gf::sdl::GlobalBoardView globalView() const;

  private:
    gf::World* world_ = nullptr;
    uint64_t seed_ = 0;
    std::string setup_;
    std::ostringstream log_;
    std::unique_ptr<gf::sdl::InputRecorder> recorder_;
    std::shared_ptr<gf::OnlineLeaderboard> board_;
#endif
};

}  // namespace glassfall
