#pragma once
// The video service of the window: showing a video puts a full-screen clip over the game, run in
// real time (the game may stand still under it), with a countdown and a close control. Watching
// to the end answers finished, closing early skipped, a clip that cannot play failed. The answer
// is given once, by deliver(), after the overlay is gone.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/services/ad_service.hpp"

namespace gf {

struct VideoSettings {
    bool available = true;          // false: no video is ever ready (--ads none)
    double readyAgainSeconds = 20;  // after a video ends, the next is ready this much later
    double clipSeconds = 5;         // length of the clip
};

class OverlayVideo final : public AdService {
  public:
    OverlayVideo(Log& log, VideoSettings settings)
        : log_(log), settings_(settings), toldReady_(settings.available) {}

    void initialize(const std::string& gameId, bool testMode) override;
    bool isReady() const override;
    // Not ready, or a video already up: the answer is failed, given at the next deliver().
    void show(const std::string& placement, std::function<void(ShowResult)> done) override;

    // The front end, once per pass of its loop, with the real seconds since the last pass:
    // runs the clip and ends it when it has played to the end.
    void advance(double realSeconds);
    // The close control: the clip ends early.
    void close();
    // The front end could not play the clip.
    void fail();
    // Gives the answer of a video that ended (on the main thread, the overlay already gone), and
    // first tells the readiness watchers when whether a video is ready changed since they last
    // heard. The front end calls it once a pass while no video is up, before the pass's frames.
    void deliver();
    // Hears every answer deliver() gives, just before the game does (a recording writes it).
    void watchAnswers(std::function<void(ShowResult)> watcher);
    // Hears, at deliver(), whether a video is ready whenever that changed: a video ended and the
    // next is not ready yet, or the wait after it ran out. It starts as the settings' `available`.
    // While a video is up none is ready, and a show the game asks for is the game's own doing:
    // neither is told (a recording writes the changes, so that its replay sees the same frames).
    void watchReadiness(std::function<void(bool)> watcher);

    bool showing() const { return showing_; }
    double elapsed() const { return elapsed_; }
    double length() const { return settings_.clipSeconds; }
    // Whole seconds left, as the countdown shows them.
    int secondsLeft() const;
    const std::string& placement() const { return placement_; }
    // Bumped at every show, so that the front end can start the clip's sound once per video.
    int shownCount() const { return shownCount_; }

  private:
    void end(ShowResult result);
    // Ready, were no video up: the part of isReady() that follows real time.
    bool readyByTime() const;

    Log& log_;
    VideoSettings settings_;
    bool showing_ = false;
    bool everShown_ = false;
    double elapsed_ = 0;
    double sinceLast_ = 0;  // real seconds since the last video ended
    int shownCount_ = 0;
    std::string placement_;
    std::function<void(ShowResult)> done_;
    std::function<void(ShowResult)> answer_;  // ended, waiting for deliver()
    std::vector<std::function<void(ShowResult)>> watchers_;
    std::vector<std::function<void(bool)>> readyWatchers_;
    bool toldReady_ = true;  // what the readiness watchers heard last
    ShowResult result_ = ShowResult::Failed;
};

}  // namespace gf
