/*
 * Runs one clip at a time: show() starts it, advance() adds real time to it, and end() turns it
 * into an answer that waits for deliver(). The game's callback runs only in deliver(), not inside
 * the call that ended the clip. The wait for the next video is also counted by advance(), while no
 * clip is up.
 */
#include "platform/services/overlay_video.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace gf {

void OverlayVideo::initialize(const std::string& gameId, bool testMode) {
    log_.debug("video: initialize " + gameId + (testMode ? " (test mode)" : ""));
}

bool OverlayVideo::isReady() const {
    // A waiting answer keeps a new clip from starting, since end() would overwrite it before
    // deliver() had given it.
    return !showing_ && !answer_ && readyByTime();
}

bool OverlayVideo::readyByTime() const {
    if (!settings_.available) return false;
    // The first video needs no wait: sinceLast_ starts at 0, so without everShown_ the default 20
    // seconds would have to pass first.
    return !everShown_ || sinceLast_ >= settings_.readyAgainSeconds;
}

void OverlayVideo::show(const std::string& placement, std::function<void(ShowResult)> done) {
    if (!isReady()) {
        log_.debug("video: " + placement + " is not ready");
        if (!answer_) {
            answer_ = std::move(done);
            result_ = ShowResult::Failed;
        } else if (done) {
            // A second answer already waits: this one fails on its own, still after the frame.
            auto first = std::exchange(answer_, {});
            answer_ = [first, done](ShowResult r) {
                first(r);
                done(ShowResult::Failed);
            };
        }
        return;
    }
    log_.debug("video: show " + placement);
    showing_ = true;
    everShown_ = true;
    elapsed_ = 0;
    placement_ = placement;
    done_ = std::move(done);
    ++shownCount_;
}

void OverlayVideo::advance(double realSeconds) {
    if (!(realSeconds > 0)) return;  // also NaN
    if (!showing_) {
        sinceLast_ += realSeconds;
        return;
    }
    elapsed_ += realSeconds;
    if (elapsed_ >= settings_.clipSeconds) end(ShowResult::Finished);
}

void OverlayVideo::close() {
    if (showing_) end(ShowResult::Skipped);
}

void OverlayVideo::fail() {
    if (showing_) end(ShowResult::Failed);
}

void OverlayVideo::end(ShowResult result) {
    log_.debug("video: " + placement_ + " " + resultName(result));
    showing_ = false;
    sinceLast_ = 0;
    result_ = result;
    answer_ = std::exchange(done_, {});
    // deliver() returns early on an empty answer, so a no-op stands in and the watchers still hear
    // the result.
    if (!answer_) answer_ = [](ShowResult) {};
}

void OverlayVideo::deliver() {
    // Before the answer: the game hears it with the readiness as it stands after the video.
    if (const bool ready = readyByTime(); !showing_ && ready != toldReady_) {
        toldReady_ = ready;
        log_.debug(std::string("video: ") + (ready ? "one is ready" : "none is ready"));
        for (const auto& w : readyWatchers_) w(ready);
    }
    if (!answer_) return;
    // Taken out before it runs, so that an answer stored by a show() inside the callback is kept
    // for the next deliver().
    auto answer = std::exchange(answer_, {});
    for (const auto& w : watchers_) w(result_);
    answer(result_);
}

void OverlayVideo::watchAnswers(std::function<void(ShowResult)> watcher) {
    if (watcher) watchers_.push_back(std::move(watcher));
}

void OverlayVideo::watchReadiness(std::function<void(bool)> watcher) {
    if (watcher) readyWatchers_.push_back(std::move(watcher));
}

int OverlayVideo::secondsLeft() const {
    // Rounds up: 4.2 seconds left reads 5, and 0 comes only when the whole length has played.
    return int(std::ceil(std::max(0.0, settings_.clipSeconds - elapsed_)));
}

}  // namespace gf
