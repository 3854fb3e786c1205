/*
 * Puts the video overlay and the leaderboard panel between the player and the game. Events enter
 * at handle(), which turns them into drawable pixels with y up; press() turns those into canvas
 * units and tests them against the controls. update() keeps the video's sound in step with its
 * showing, and draw() paints the screen that is up. Where both are up, the video wins in press(),
 * back() and draw() alike.
 */
#include "platform/sdl/service_screens.hpp"

#include <SDL.h>

#include <utility>

#include "platform/services/input_gate.hpp"

namespace gf::sdl {
namespace {

bool inCircle(Vec2 p, Vec2 c, float r) {
    Vec2 d = p - c;
    return d.x * d.x + d.y * d.y <= r * r;
}

bool inBox(Vec2 p, Vec2 c, Vec2 size) {
    return p.x >= c.x - size.x / 2 && p.x <= c.x + size.x / 2 && p.y >= c.y - size.y / 2 &&
           p.y <= c.y + size.y / 2;
}

}  // namespace

ServiceScreens::ServiceScreens(std::shared_ptr<OverlayVideo> video,
                               std::shared_ptr<SqliteLeaderboard> board,
                               std::shared_ptr<AudioBackend> audio, std::function<bool()> muted,
                               std::function<void(bool)> holdGameSound)
    : video_(std::move(video)),
      board_(std::move(board)),
      audio_(std::move(audio)),
      muted_(std::move(muted)),
      holdGameSound_(std::move(holdGameSound)) {}

bool ServiceScreens::covering() const {
    return (video_ && video_->showing()) || (board_ && board_->screenOpen());
}

bool ServiceScreens::hidesGame() const {
    return video_ && video_->showing();
}

// The gate's callback holds a bare this, so the gate must not be asked after this object is gone.
std::shared_ptr<InputSource> ServiceScreens::gate(std::shared_ptr<InputSource> input) const {
    return std::make_shared<InputGate>(std::move(input), [this] { return covering(); });
}

bool ServiceScreens::press(Vec2 pixel, const ViewMapping& map) {
    if (!covering()) return false;
    Vec2 at = map.screenToCanvas(pixel);
    if (video_ && video_->showing()) {
        // The reach is 70 * 1.3 = 91 canvas units around the centre.
        if (inCircle(at, kCloseAt, kCloseRadius * 1.3f)) video_->close();  // a finger is wide
    } else if (board_ && board_->screenOpen()) {
        if (inBox(at, kBackAt, kBackSize)) board_->closeScreen();
        // The tabs react only once a global source is set. Their boxes span x -440 to -20 and 20
        // to 440, so one press cannot hit both.
        if (global_ && inBox(at, kGlobalTabAt, kTabSize)) globalTab_ = true;
        if (global_ && inBox(at, kDeviceTabAt, kTabSize)) globalTab_ = false;
    }
    return true;
}

bool ServiceScreens::back() {
    if (!covering()) return false;
    if (board_ && board_->screenOpen() && !(video_ && video_->showing())) board_->closeScreen();
    return true;  // a video is closed by its control only, as the player sees it
}

bool ServiceScreens::handle(const SDL_Event& e, Vec2 window, const ViewMapping& map) {
    // A press a screen took is its own to the end, also when it closed the screen: the game never
    // sees the lift of a finger it did not see go down.
    const bool lift = e.type == SDL_MOUSEBUTTONUP || e.type == SDL_FINGERUP;
    // Tested before covering(), which is already false once the press has closed the last screen.
    if (pressTaken_ && (lift || e.type == SDL_MOUSEMOTION || e.type == SDL_FINGERMOTION)) {
        if (lift) pressTaken_ = false;
        return true;
    }
    if (!covering()) return false;
    const Vec2 drawable = map.screen();
    // With a 540 x 960 window on a 1080 x 1920 drawable, a click at (100, 200) becomes (200,
    // 1520). A window side of zero leaves the factor at 1.
    auto toPixels = [&](float x, float y) {  // window units, y down
        float sx = window.x > 0 ? drawable.x / window.x : 1;
        float sy = window.y > 0 ? drawable.y / window.y : 1;
        return Vec2{x * sx, drawable.y - y * sy};
    };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;  // the finger event comes too
            pressTaken_ = true;
            press(toPixels(float(e.button.x), float(e.button.y)), map);
            return true;
        case SDL_FINGERDOWN:
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;
            pressTaken_ = true;
            // SDL gives finger positions as fractions of the window, so they scale by the drawable
            // size alone: 0.25 down a height of 1920 is y 1440.
            press({e.tfinger.x * drawable.x, drawable.y - e.tfinger.y * drawable.y}, map);
            return true;
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            return true;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) back();
            return true;
        default:
            return false;
    }
}

// Advancing comes first, so a video that ends in this pass has its sound stopped and the game's
// released before deliver() runs. deliver() is called on every pass without a video showing.
void ServiceScreens::update(double realSeconds) {
    if (!video_) return;
    video_->advance(realSeconds);
    const bool showing = video_->showing();
    // Comparing counts starts the sound once per video, and again for a next video even if no pass
    // saw a gap between the two.
    if (showing && soundFor_ != video_->shownCount()) {
        soundFor_ = video_->shownCount();
        if (holdGameSound_) holdGameSound_(true);
        // The mute setting is read only here, at the start; an empty muted_ counts as sound on.
        if (audio_) audio_->play(kVideoSound, "video", "video", false, 1, muted_ && muted_());
        soundOn_ = true;
    }
    if (!showing && soundOn_) {
        if (audio_) audio_->stop(kVideoSound);
        if (holdGameSound_) holdGameSound_(false);
        soundOn_ = false;
    }
    // The overlay is gone before the game hears how the video ended.
    if (!showing) video_->deliver();
}

void ServiceScreens::draw(ScreenDrawer& drawer) {
    if (video_ && video_->showing())
        drawVideo(drawer);
    else if (board_ && board_->screenOpen())
        drawBoard(drawer);
}

}  // namespace gf::sdl
