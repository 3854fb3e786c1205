#include "platform/headless/headless_runtime.hpp"

namespace gf {

HeadlessRuntime::HeadlessRuntime(uint64_t seed, std::unique_ptr<Settings> settings) {
    world_.random().seed(seed);
    if (settings) world_.setSettings(std::move(settings));
    // The log keeps every line so that runs can be checked; the runner prints what it wants.
    world_.log().setCapturing(true);

    audio_ = std::make_shared<RecordingAudio>();
    world_.provide<AudioBackend>(audio_);
    input_ = std::make_shared<ScriptedInput>();
    world_.setInputSource(input_);
    ads_ = std::make_shared<ScriptedAds>(world_.log());
    world_.provide<AdService>(ads_);
    network_ = std::make_shared<ScriptedNetwork>();
    world_.provide<Network>(network_);
    world_.provide<LeaderboardService>(
        std::make_shared<RecordingLeaderboard>(world_.log(), *network_));
    world_.provide<AnalyticsService>(std::make_shared<RecordingAnalytics>(world_.log()));
    world_.provide<Vibrator>(std::make_shared<RecordingVibrator>(world_.log()));
    world_.setScreenSize({1080, 1920});
    world_.setSplashFinished(true);
}

void HeadlessRuntime::frame() {
    world_.step();
    ads_->pump();
}

void HeadlessRuntime::frames(int64_t n) {
    for (int64_t i = 0; i < n; ++i) frame();
}

}  // namespace gf
