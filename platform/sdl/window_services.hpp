#pragma once
// The services of the game in a window, our own local ones: the video overlay, the leaderboard in
// SQLite with its panel, the analytics file, and the network switch. Scenarios use the scripted
// ones (platform/headless) instead.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/world.hpp"
#include "platform/headless/scripted_services.hpp"
#include "platform/sdl/service_screens.hpp"
#include "platform/storage/events_file.hpp"

namespace gf::sdl {

struct WindowServiceOptions {
    std::filesystem::path dataDir;
    // The player was told already that the data folder cannot be used: the leaderboard and the
    // events file, which live there, do not say it again.
    bool dataDirTold = false;
    VideoSettings video;
    bool offline = false;  // the device reports no internet
    // The small-disk policy the settings store shares (none: each store keeps to itself).
    std::shared_ptr<StoreSpace> space;
};

struct WindowServices {
    std::shared_ptr<OverlayVideo> video;
    std::shared_ptr<SqliteLeaderboard> board;
    std::shared_ptr<EventsFile> events;
    std::shared_ptr<ScriptedNetwork> network;
    std::unique_ptr<ServiceScreens> screens;

    // Provides AdService, LeaderboardService, AnalyticsService and Network to the world. `muted`
    // tells whether the player has switched sound off, `holdGameSound` holds the game's sound
    // while a video plays; `report` receives the lines that reach the player.
    static WindowServices install(World& world, const WindowServiceOptions& options,
                                  std::shared_ptr<AudioBackend> audio, std::function<bool()> muted,
                                  std::function<void(bool)> holdGameSound,
                                  EventsFile::Report report);
};

}  // namespace gf::sdl
