#pragma once
// The screens of the local services, drawn by the front end over the game: the full-screen video
// overlay (our own clip, a countdown, a close control) and the leaderboard panel (top 10, the
// player's own best, a back control). While one is up it takes every touch, click and key, and
// the game's input is held back (gate()).
#include <functional>
#include <memory>

#include "platform/audio/audio_backend.hpp"
#include "platform/core/input.hpp"
#include "platform/core/math.hpp"
#include "platform/render/view_mapping.hpp"
#include "platform/services/overlay_video.hpp"
#include "platform/storage/sqlite_leaderboard.hpp"

union SDL_Event;

namespace gf::sdl {

class ScreenDrawer;

// The global board as the leaderboard panel's "Global" tab shows it (the front end fills it from
// the score server's client).
struct GlobalBoardView {
    bool reachable = false;
    std::vector<BoardRow> top;     // the first ten; `date` holds "verified" for a verified score
    std::vector<BoardRow> around;  // the rows around the player's own, when it is further down
    int64_t waiting = 0;           // the player's games not yet sent
};

class ServiceScreens {
  public:
    // `audio` may be null (silent); `muted` tells whether the player has switched sound off;
    // `holdGameSound` (may be empty) holds the game's own sound while a video plays.
    ServiceScreens(std::shared_ptr<OverlayVideo> video, std::shared_ptr<SqliteLeaderboard> board,
                   std::shared_ptr<AudioBackend> audio, std::function<bool()> muted,
                   std::function<void(bool)> holdGameSound = {});

    // Gives the panel a "Global" tab beside "This device", filled from `source` at each draw.
    void setGlobalBoard(std::function<GlobalBoardView()> source) { global_ = std::move(source); }

    // A video or the leaderboard covers the game.
    bool covering() const;
    // Every pixel of the game is covered (the video): the frame under it need not be drawn.
    bool hidesGame() const;
    // Wraps the game's input so that it sees nothing while a screen covers the game.
    std::shared_ptr<InputSource> gate(std::shared_ptr<InputSource> input) const;

    // An SDL event: answers true when a screen took it (the game must not see it). `window` is
    // the window's size in its own units, `map` the last frame's mapping (drawable pixels).
    bool handle(const SDL_Event& e, Vec2 window, const ViewMapping& map);
    // A press at a drawable pixel (origin bottom-left); true when a screen took it.
    bool press(Vec2 pixel, const ViewMapping& map);
    // The back key: closes the leaderboard. True when a screen took it.
    bool back();

    // Once per pass of the loop with the real seconds gone: runs the video and its sound, and
    // gives the video's answer once the overlay is gone.
    void update(double realSeconds);
    // Over the drawn frame, before it is shown.
    void draw(ScreenDrawer& drawer);

    // The video's own sound source, apart from every object's (those pack an object id).
    static constexpr SourceKey kVideoSound{~uint64_t(0)};
    // A video's sound plays and the game's own is held.
    bool holdingGameSound() const { return soundOn_; }

    // Where the controls are, in canvas units (the 1080 x 1920 picture, origin at its centre).
    static constexpr Vec2 kCloseAt{430, 840};
    static constexpr float kCloseRadius = 70;
    static constexpr Vec2 kBackAt{0, -800};
    static constexpr Vec2 kBackSize{520, 150};
    static constexpr Vec2 kGlobalTabAt{-230, 640};
    static constexpr Vec2 kDeviceTabAt{230, 640};
    static constexpr Vec2 kTabSize{420, 90};

  private:
    void drawVideo(ScreenDrawer& drawer);
    void drawBoard(ScreenDrawer& drawer);
    void drawGlobal(ScreenDrawer& drawer, const GlobalBoardView& view);

    std::shared_ptr<OverlayVideo> video_;
    std::shared_ptr<SqliteLeaderboard> board_;
    std::shared_ptr<AudioBackend> audio_;
    std::function<bool()> muted_;
    std::function<void(bool)> holdGameSound_;
    int soundFor_ = 0;  // the video whose sound was started
    bool soundOn_ = false;
    bool pressTaken_ = false;  // a screen took the press that is down now
    std::function<GlobalBoardView()> global_;
    bool globalTab_ = true;  // with a global board, the tab shown
};

}  // namespace gf::sdl
