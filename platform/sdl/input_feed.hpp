#pragma once
// Scripted mouse input for the window, for tests of the window's input path: the events a player
// would make, pushed into SDL's queue at given frames of the game, so that they go through the
// same conversion as real ones. One event a line:
//   FRAME down|move|up FX FY   the left button at a point given as fractions of the window
//                              (0 0 the top-left corner, 1 1 the bottom-right)
//   FRAME size W H             the window takes W x H of its own units (a resize; a phone
//                              turned on its side)
//   FRAME quit                 the window is closed
// `#` starts a comment. With a feed the window runs one frame of the game per pass, as fast as
// it can, so the same feed makes the same game.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.hpp"

namespace gf::sdl {

class InputFeed {
  public:
    static constexpr std::uintmax_t kMaxBytes = 4 * 1024 * 1024;

    // Null, after one line on standard error, when the file cannot be read (not a regular file,
    // over kMaxBytes), holds no event, or a line is wrong.
    static std::unique_ptr<InputFeed> open(const std::string& path);

    // Pushes the events of this frame (counted from 0) into SDL's queue; `window` is the
    // window's size in its own units, `resize` gives the window a size of the feed's.
    void push(long frame, Vec2 window, const std::function<void(Vec2)>& resize);
    bool done() const { return next_ >= events_.size(); }

  private:
    struct Event {
        long frame;
        enum class Kind { Down, Move, Up, Quit, Size } kind;
        Vec2 at;
    };
    std::vector<Event> events_;
    size_t next_ = 0;
};

}  // namespace gf::sdl
