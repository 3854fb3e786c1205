#pragma once
// The local stand-ins for the online services and the device, as one set: videos that are ready
// or not and answer on the next frame, a network switch, a leaderboard, analytics and a vibrator
// that write what they are asked into the debug log. Headless runs use them; the window has its
// own local services (platform/sdl/window_services.hpp).
#include <memory>

#include "platform/core/world.hpp"
#include "platform/headless/scripted_services.hpp"

namespace gf {

struct LocalServices {
    std::shared_ptr<ScriptedAds> ads;
    std::shared_ptr<ScriptedNetwork> network;

    // Provides AdService, Network, LeaderboardService, AnalyticsService and Vibrator to the world.
    static LocalServices install(World& world);
    // After every frame: delivers the video results that came due in it.
    void pump() { ads->pump(); }
};

}  // namespace gf
