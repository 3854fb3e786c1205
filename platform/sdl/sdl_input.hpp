#pragma once
// The window's input: SDL mouse, finger and key events into the input queue. Positions become
// pixels of the 1080 x 1920 reference screen (origin bottom-left) through the view the window
// shows, so a drag moves the paddle as far across the picture at any window size or DPI, on a
// grid of eighths of a pixel.
#include <optional>

#include "platform/core/math.hpp"
#include "platform/render/view_mapping.hpp"
#include "platform/sdl/input_queue.hpp"

union SDL_Event;

namespace gf::sdl {

// The game's key for an SDL key code, if it has one (the Android back key is Escape).
std::optional<Key> keyOf(int sdlKeycode);
const char* keyName(Key key);

class SdlInput final : public InputQueue {
  public:
    // `window` is the window's size in its own units, `drawable` in pixels.
    void setWindowSize(Vec2 window, Vec2 drawable);
    // Where the picture is in the window (drawable pixels), from the camera the field is drawn
    // with; set before the events of every frame.
    void setView(const ViewMapping& window) { view_ = window; }
    // Answers true when the event was input (and queued).
    bool handle(const SDL_Event& e);

  private:
    Vec2 toReference(float x, float y) const;  // window units, y down
    Vec2 drawableToReference(Vec2 p) const;
    Vec2 window_{1, 1}, drawable_{1, 1};
    ViewMapping view_{kReferenceScreen, {}};
    ViewMapping reference_{kReferenceScreen, {}};
};

}  // namespace gf::sdl
