#pragma once
// The window's input: SDL mouse, finger and key events into the input queue. Positions become
// window pixels with the origin at the bottom-left (drawable pixels on a high-DPI screen).
#include <optional>

#include "platform/core/math.hpp"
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
    // Answers true when the event was input (and queued).
    bool handle(const SDL_Event& e);

  private:
    Vec2 toPixels(float x, float y) const;  // window units, y down
    Vec2 window_{1, 1}, drawable_{1, 1};
};

}  // namespace gf::sdl
