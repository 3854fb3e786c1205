/*
 * Creates the scripted services and provides them to a world, returning handles to the ads and
 * network so that the caller can steer them.
 */
#include "platform/headless/local_services.hpp"

namespace gf {

LocalServices LocalServices::install(World& world) {
    LocalServices s;
    s.ads = std::make_shared<ScriptedAds>(world.log());
    world.provide<AdService>(s.ads);
    s.network = std::make_shared<ScriptedNetwork>();
    world.provide<Network>(s.network);
    // Built after the network because its constructor takes it.
    world.provide<LeaderboardService>(
        std::make_shared<RecordingLeaderboard>(world.log(), *s.network));
    world.provide<AnalyticsService>(std::make_shared<RecordingAnalytics>(world.log()));
    world.provide<Vibrator>(std::make_shared<RecordingVibrator>(world.log()));
    return s;
}

}  // namespace gf
