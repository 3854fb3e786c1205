/*
 * Builds the video, leaderboard, events and network services from the options and registers them
 * with the world. The screens object holds the same video and board as the world, so a video the
 * game asks for is the one the screens work with.
 */
#include "platform/sdl/window_services.hpp"

namespace gf::sdl {

WindowServices WindowServices::install(World& world, const WindowServiceOptions& options,
                                       std::shared_ptr<AudioBackend> audio,
                                       std::function<bool()> muted,
                                       std::function<void(bool)> holdGameSound,
                                       EventsFile::Report report) {
    WindowServices s;
    s.video = std::make_shared<OverlayVideo>(world.log(), options.video);
    s.board = std::make_shared<SqliteLeaderboard>(world.log(), options.dataDir);
    if (options.dataDirTold) {
        s.board->folderTold();
        // Swapped in before either store receives it, so the board and the events file both get
        // the silent one.
        report = [](std::string_view) {};
    }
    s.board->setReport(report);
    s.board->setSpace(options.space);
    // Moves report away, so it has to come after setReport(), which still needs it.
    s.events = std::make_shared<EventsFile>(world.log(), options.dataDir, std::move(report));
    s.events->setSpace(options.space);
    s.network = std::make_shared<ScriptedNetwork>();
    s.network->online = !options.offline;
    s.screens = std::make_unique<ServiceScreens>(s.video, s.board, std::move(audio),
                                                 std::move(muted), std::move(holdGameSound));
    world.provide<AdService>(s.video);
    world.provide<LeaderboardService>(s.board);
    world.provide<AnalyticsService>(s.events);
    world.provide<Network>(s.network);
    return s;
}

}  // namespace gf::sdl
