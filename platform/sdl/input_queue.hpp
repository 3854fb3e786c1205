#pragma once
// Pointer and key events as they arrive, turned into one gf::InputState per frame. The mouse is
// pointer kMousePointer, every finger its own pointer; each takes the lowest free finger id, so
// the mouse on its own is touch 0. Events are taken in
// order until one would undo what this frame already shows (a press that goes up again, a key
// tapped twice): that event and the rest wait for the next frame, so a click shorter than a
// frame is still seen going down and then up.
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/core/input.hpp"

namespace gf::sdl {

inline constexpr int64_t kMousePointer = -1;

struct RawInput {
    enum class Kind { Down, Move, Up, KeyDown, KeyUp };
    Kind kind = Kind::Move;
    int64_t pointer = kMousePointer;
    Vec2 position;  // reference-screen pixels, origin bottom-left
    Key key = Key::Escape;
};

class InputQueue : public InputSource {
  public:
    void push(const RawInput& e) { queue_.push_back(e); }
    // The window lost focus: touches end as cancelled and held keys go up in the next frame.
    void cancelAll();
    void sample(InputState& state) override;
    size_t pending() const { return queue_.size(); }

  private:
    struct Tracked {
        int64_t pointer;
        Touch touch;
        bool upThisFrame = false;
    };
    bool apply(const RawInput& e, InputState& state);  // false: the event waits
    int freeFingerId() const;

    std::deque<RawInput> queue_;
    std::vector<Tracked> touches_;  // in the order they went down
    bool cancel_ = false;
};

}  // namespace gf::sdl
