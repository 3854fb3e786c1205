#pragma once
// Writes what the player does as a scenario that replays the same game headless. One call per
// frame, after the frame's input was sampled. Positions and movements are canvas units (the
// 1080 x 1920 picture, origin at its centre, +y up), so the file does not depend on the
// window's size. Lines:
//   touch down X Y      the first touch goes down (takes effect in the next frame)
//   drag DX N           it moves DX sideways in each of the next N frames
//   touch up            it goes up (next frame)
//   key tap NAME        a key goes down in the next frame and up after it
//   frames N            N frames pass (a touch that is down stays down, standing still)
// Only "drag" and "frames" advance time, so the number of frames matches the recorded game.
#include <fstream>
#include <memory>
#include <string>

#include "platform/core/input.hpp"
#include "platform/render/view_mapping.hpp"

namespace gf::sdl {

class InputRecorder {
  public:
    // Null, after one line on standard error, when the file cannot be written.
    static std::unique_ptr<InputRecorder> open(const std::string& path, uint64_t seed);
    explicit InputRecorder(std::ostream& out);  // writes to a stream (tests)
    ~InputRecorder();

    void frame(const InputState& input, const ViewMapping& mapping);
    // Writes what is pending; done by the destructor too.
    void finish();

  private:
    void flushIdle();
    void flushDrag();
    void line(const std::string& text);

    std::unique_ptr<std::ofstream> file_;
    std::ostream& out_;
    int idle_ = 0;
    long dragStep_ = 0;  // tenths of a canvas unit per frame
    int dragFrames_ = 0;
    bool down_ = false;
    bool finished_ = false;
};

}  // namespace gf::sdl
