#pragma once
// The local services of a headless run. Their answers are scripted, and every call they receive
// is written to the debug log, so that scenarios can check what the game asked for.
#include <functional>
#include <optional>
#include <string>

#include "platform/core/log.hpp"
#include "platform/services/ad_service.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/device.hpp"
#include "platform/services/leaderboard.hpp"

namespace gf {

// Videos are ready or not; a shown video answers the scripted result on the next frame, or, when
// the answers wait for their steps, stays up until answer() (a recorded game's `video` step),
// and while it is up none is ready, as in the window.
class ScriptedAds final : public AdService {
  public:
    explicit ScriptedAds(Log& log) : log_(log) {}
    bool ready = true;
    ShowResult result = ShowResult::Finished;
    bool waitsForAnswer = false;

    void initialize(const std::string& gameId, bool testMode) override;
    bool isReady() const override { return ready && !(waitsForAnswer && pending_); }
    void show(const std::string& placement, std::function<void(ShowResult)> done) override;
    // Delivers the answer of a video shown before this frame.
    void pump();
    // The shown video ends with `r`, at once; false when none is up.
    bool answer(ShowResult r);
    bool showing() const { return bool(pending_); }

  private:
    Log& log_;
    std::function<void(ShowResult)> pending_;
    ShowResult pendingResult_ = ShowResult::Failed;
    std::string placement_;
};

class ScriptedNetwork final : public Network {
  public:
    bool online = true;
    Reachability reachability() const override {
        return online ? Reachability::ViaLocalAreaNetwork : Reachability::NotReachable;
    }
};

// Signs in and posts at once, successfully while the network is on.
class RecordingLeaderboard final : public LeaderboardService {
  public:
    RecordingLeaderboard(Log& log, const ScriptedNetwork& net) : log_(log), net_(net) {}
    void activate(bool debugLog) override;
    void setDefaultLeaderboard(const std::string& id) override;
    void authenticate(std::function<void(bool)> done) override;
    bool isAuthenticated() const override { return signedIn_; }
    void reportScore(int64_t score, const std::string& id, std::function<void(bool)> done) override;
    void showLeaderboardUI() override;

  private:
    Log& log_;
    const ScriptedNetwork& net_;
    bool signedIn_ = false;
};

class RecordingAnalytics final : public AnalyticsService {
  public:
    explicit RecordingAnalytics(Log& log) : log_(log) {}
    bool isInitialized() const override { return initialized_; }
    void initialize(std::function<void()> done) override;
    void activateApp() override;
    void logEvent(const std::string& name, std::optional<float> valueToSum,
                  const EventParams& params) override;

  private:
    Log& log_;
    bool initialized_ = false;
};

class RecordingVibrator final : public Vibrator {
  public:
    explicit RecordingVibrator(Log& log) : log_(log) {}
    void vibrate(int milliseconds) override;

  private:
    Log& log_;
};

}  // namespace gf
