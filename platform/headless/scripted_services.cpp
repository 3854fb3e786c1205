/*
 * Answers ad, leaderboard, analytics and vibration calls from values the run sets, and logs them.
 * A video's callback waits in pending_, which also tells that a video is up: pump() answers it
 * with the result that show() fixed, while waitsForAnswer holds pump() back until answer() brings
 * a result. Leaderboard and analytics callbacks run before the method that took them returns.
 */
#include "platform/headless/scripted_services.hpp"

#include <nlohmann/json.hpp>

namespace gf {

void ScriptedAds::initialize(const std::string& gameId, bool testMode) {
    log_.debug("ads: initialize " + gameId + (testMode ? " (test mode)" : ""));
}

void ScriptedAds::show(const std::string& placement, std::function<void(ShowResult)> done) {
    // An empty callback becomes one that does nothing, so pending_ is set for it too and showing()
    // holds until the answer.
    pending_ = done ? std::move(done) : [](ShowResult) {};
    placement_ = placement;
    if (waitsForAnswer) {
        log_.debug("ads: show " + placement + ", waiting for its answer");
        return;
    }
    pendingResult_ = ready ? result : ShowResult::Failed;
    log_.debug("ads: show " + placement + " -> " + resultName(pendingResult_));
}

void ScriptedAds::pump() {
    if (!pending_ || waitsForAnswer) return;
    // pending_ is emptied before the call, so a callback that shows another video can store the
    // next callback there.
    auto done = std::exchange(pending_, {});
    done(pendingResult_);
}

bool ScriptedAds::answer(ShowResult r) {
    if (!pending_) return false;
    log_.debug("ads: " + placement_ + " -> " + resultName(r));
    auto done = std::exchange(pending_, {});
    if (done) done(r);
    return true;
}

void RecordingLeaderboard::activate(bool debugLog) {
    log_.debug(std::string("leaderboard: activate") + (debugLog ? " with debug log" : ""));
}

void RecordingLeaderboard::setDefaultLeaderboard(const std::string& id) {
    log_.debug("leaderboard: default " + id);
}

void RecordingLeaderboard::authenticate(std::function<void(bool)> done) {
    // Sign-in takes the network's state at this moment; reportScore looks at the network again and
    // not at signedIn_.
    signedIn_ = net_.online;
    log_.debug(std::string("leaderboard: sign in ") + (signedIn_ ? "ok" : "failed"));
    if (done) done(signedIn_);
}

void RecordingLeaderboard::reportScore(int64_t score, const std::string& id,
                                       std::function<void(bool)> done) {
    log_.debug("leaderboard: score " + std::to_string(score) + " to " + id);
    if (done) done(net_.online);
}

void RecordingLeaderboard::showLeaderboardUI() {
    log_.debug("leaderboard: show");
}

void RecordingAnalytics::initialize(std::function<void()> done) {
    initialized_ = true;
    log_.debug("analytics: initialize");
    if (done) done();
}

void RecordingAnalytics::activateApp() {
    log_.debug("analytics: activate app");
}

void RecordingAnalytics::logEvent(const std::string& name, std::optional<float> valueToSum,
                                  const EventParams& params) {
    // The ordered form logs the parameters in the order `params` yields them, not sorted by key.
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    // A plain pair, not a structured binding: clang before 16 cannot capture those.
    for (const auto& param : params) {
        const auto& key = param.first;
        std::visit([&p, &key](const auto& v) { p[key] = v; }, param.second);
    }
    std::string line = "analytics: " + name + " " + p.dump();
    if (valueToSum) line += " sum " + std::to_string(*valueToSum);
    log_.debug(line);
}

void RecordingVibrator::vibrate(int milliseconds) {
    log_.debug("vibrate " + std::to_string(milliseconds) + " ms");
}

}  // namespace gf
