// The game in a desktop window: passes of the window game, with a sleep until the next frame
// is due between them.
#include <cstdio>

#include "app/options.hpp"

#if GF_HAVE_SDL
#include <SDL.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "app/window_game.hpp"
#include "platform/storage/data_dir.hpp"

namespace glassfall {

namespace {

int play(const Options& options) {
    std::string ignored;
    const std::filesystem::path dataDir = options.dataDir.empty()
                                              ? gf::defaultDataDir(&ignored)
                                              : std::filesystem::path(options.dataDir);
    if (!ignored.empty()) std::fprintf(stderr, "glassfall: %s\n", ignored.c_str());
    std::optional<gf::DataDirLock> lock;
    const DataDirAccess access = lockDataDir(dataDir.string(), lock);
    if (access == DataDirAccess::refused) {
        // Started from the desktop's menu there is no terminal to read the line in: it is said
        // in a box too, in short lines (SDL's box does not wrap them).
        if (!isatty(STDERR_FILENO)) {
            const std::string text = "Glassfall is already running with the data folder\n" +
                                     dataDir.string() +
                                     ".\n\nClose the other copy, or start this one with\n"
                                     "--data-dir set to another folder.";
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Glassfall is already running",
                                     text.c_str(), nullptr);
        }
        return 1;
    }
    WindowFrontEnd frontEnd;
    frontEnd.access = access;
    int status = 0;
    auto game = WindowGame::open(options, dataDir, std::move(frontEnd), status);
    if (!game) return status;
    while (game->pass()) {
        // Nothing moves between frames of the game: wait for the next one rather than draw the
        // same picture again (vsync alone does not hold every renderer back). Rounded up:
        // waking a little late costs nothing, waking early costs a wasted pass.
        double ahead = game->secondsAhead();
        if (ahead > 0) SDL_Delay(Uint32(std::ceil(ahead * 1000)));
    }
    game->finish();
    return 0;
}

}  // namespace

int runWindow(const Options& options) {
    int status = play(options);
    SDL_Quit();  // after the world, the sound and the window are gone
    return status;
}

}  // namespace glassfall

#else

namespace glassfall {

int runWindow(const Options& options) {
    std::fprintf(stderr, "glassfall: this build has no window; running headless instead.\n");
    return runHeadless(options);
}

}  // namespace glassfall

#endif
