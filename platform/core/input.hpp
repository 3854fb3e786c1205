#pragma once
// Input sampled once per frame: touches with phase, position and movement since the last
// frame, and keys held, pressed and released. Touch positions are pixels of the reference
// screen: the game's 9:16 picture taken as a 1080 x 1920 phone screen, origin at its bottom-left
// corner, whatever the size of the window it is shown in (the front end converts).
#include <array>
#include <vector>

#include "platform/core/math.hpp"

namespace gf {

// The screen touches are measured on: a drag of 100 pixels is the same distance on the picture
// in any window. Points in a window's bars fall outside it.
inline constexpr Vec2 kReferenceScreen{1080, 1920};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;       // reference-screen pixels
    Vec2 deltaPosition;  // reference-screen pixels moved since the last frame
};

enum class Key { Escape, C, F3, F11, Space, Left, Right, Return, Count };

struct InputState {
    std::vector<Touch> touches;
    bool multiTouch = true;  // off: only the first touch is reported
    std::array<bool, size_t(Key::Count)> held{};
    std::array<bool, size_t(Key::Count)> pressed{};   // went down this frame
    std::array<bool, size_t(Key::Count)> released{};  // went up this frame
    bool keyDown(Key k) const { return pressed[size_t(k)]; }
    bool key(Key k) const { return held[size_t(k)]; }
    bool keyUp(Key k) const { return released[size_t(k)]; }
    int touchCount() const { return int(touches.size()); }
    // The first touch also holds mouse button 0.
    bool mouseButton0() const { return !touches.empty() && touches[0].phase != TouchPhase::Ended; }
};

// A backend fills the state at the start of every frame (SDL events, or a script).
class InputSource {
  public:
    virtual ~InputSource() = default;
    virtual void sample(InputState& state) = 0;
};

}  // namespace gf
