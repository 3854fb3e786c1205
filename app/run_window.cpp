// The game in a desktop window: passes of the window session, with a sleep until the next frame
// is due between them.
#include <cstdio>

#include "app/options.hpp"

#if GF_HAVE_SDL
#include <SDL.h>

#include <cmath>
#include <filesystem>

#include "app/window_session.hpp"
#include "platform/storage/data_dir.hpp"

namespace glassfall {

namespace {

int play(const Options& options) {
    const std::filesystem::path dataDir =
        options.dataDir.empty() ? gf::defaultDataDir() : std::filesystem::path(options.dataDir);
    std::optional<gf::DataDirLock> lock;
    if (!lockDataDir(dataDir.string(), lock)) return 1;
    int status = 0;
    auto session = WindowSession::open(options, dataDir, WindowFrontEnd{}, status);
    if (!session) return status;
    while (session->pass()) {
        // Nothing moves between frames of the game: wait for the next one rather than draw the
        // same picture again (vsync alone does not hold every renderer back). Rounded up:
        // waking a little late costs nothing, waking early costs a wasted pass.
        double ahead = session->secondsAhead();
        if (ahead > 0) SDL_Delay(Uint32(std::ceil(ahead * 1000)));
    }
    session->finish();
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
