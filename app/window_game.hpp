#pragma once
// The game in an SDL window, one pass at a time: SDL events in, the frames of 1/60 s the clock
// owes, one picture. The desktop window calls pass() in a loop of its own and sleeps between
// passes; the browser page calls it from the browser's animation frames. Both run the same
// scene, input, sound, services and drawing; only what the front end hands in differs.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "platform/core/math.hpp"
#include "platform/core/settings.hpp"
#include "platform/frontend.hpp"
#include "platform/raster/draw_image.hpp"
#include "platform/services/device.hpp"
#include "platform/services/screenshot.hpp"

struct SDL_Surface;
struct SDL_Renderer;

namespace gf {
class World;
}

namespace glassfall {

class OnlinePosting;

// What a front end changes in the window's make-up. Every member may stay empty.
struct WindowFrontEnd {
    // Escape and the back key end the game (the desktop); a page has no such key.
    bool escapeQuits = true;
    // How the data folder was taken (lockDataDir): a folder another copy holds is only read
    // and played from memory; one that cannot be locked was told in its one line, and the
    // leaderboard and the events say nothing more.
    DataDirAccess access = DataDirAccess::locked;
    // Wraps the stored settings (the page flushes them to the browser's store after a commit).
    std::function<std::unique_ptr<gf::Settings>(std::unique_ptr<gf::Settings>)> settings;
    // Makes the vibrator; SDL's haptics when empty.
    std::function<std::shared_ptr<gf::Vibrator>(gf::World&)> vibrator;
    // Makes the screenshot service (the page downloads the picture); JPEG files in the data
    // folder's screenshots/ when empty.
    std::function<std::shared_ptr<gf::ScreenshotService>(gf::World&)> screenshots;
    // Where --record's scenario goes when the options name no file (the page keeps it in
    // memory): null for none.
    std::ostream* recording = nullptr;
    // Frame presentation: the picture's size in pixels for the window's size, a software
    // renderer drawing into a buffer of that size (made anew when the size changes; the old
    // one is gone then), that buffer, and how it is shown. The page draws at the screen's own
    // density into its canvas; the window uses its own pixels when these are empty.
    std::function<gf::Vec2(gf::Vec2 windowSize)> pixels;
    std::function<SDL_Renderer*(gf::Vec2 pixels)> renderer;
    std::function<SDL_Surface*()> target;
    // `drawnAgain`: where the picture may differ from the one shown before, or null for
    // anywhere.
    std::function<void(const std::vector<gf::raster::IntRect>* drawnAgain)> present;
    // Receives the lines that reach the player.
    std::function<void(std::string_view)> report;
};

// Where the last pass's time went, in milliseconds: the frames of the game it ran, building the
// picture, and showing it. All zero for a pass that drew nothing.
struct PassFigures {
    double stepMs = 0, drawMs = 0, presentMs = 0;
    int steps = 0;
};

class WindowGame {
  public:
    // Null, after one line, when the window, the scene or the recording cannot be made.
    // `status` is then the exit status to end with.
    static std::unique_ptr<WindowGame> open(const Options& options,
                                            const std::filesystem::path& dataDir,
                                            WindowFrontEnd frontEnd, int& status);
    ~WindowGame();
    WindowGame(const WindowGame&) = delete;
    WindowGame& operator=(const WindowGame&) = delete;

    // One pass; false once the game should end.
    bool pass();
    // Seconds until the next frame of the game is due (0 or less: now).
    double secondsAhead() const;
    // The page or window went out of sight (a hidden tab, a minimised window) or came back:
    // out of sight the game pauses with its pause pop-up and every sound holds.
    void setHidden(bool hidden);
    // With the bot playing (--autoplay, ?autoplay): the person's own input plays from the
    // next time the bot's finger is up.
    void handOverAutoplay();
    // Commits the settings and ends the recording with its expectations.
    void finish();
    gf::World& world();
    const PassFigures& lastPass() const;
    // The score server's client when the game posts to one, else null.
    OnlinePosting* online();
    // The leaderboard screen is up.
    bool leaderboardOpen() const;

  private:
    struct State;
    explicit WindowGame(std::unique_ptr<State> state);
    std::unique_ptr<State> s_;
};

}  // namespace glassfall
