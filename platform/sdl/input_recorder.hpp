#pragma once
// Writes what the player does as a scenario that replays the same game headless (glassfall
// --scenario FILE). One call per frame, after the frame's input was sampled. Touches are already
// pixels of the 1080 x 1920 reference screen, the headless screen, so the file does not depend
// on the window's size. The file opens with what the replay must start from (the seed, the
// stored settings, the services) and ends with expectations of how the game stood at the end,
// so that the replay checks itself. The lines between run frames, as the runner counts them:
//   touch down X Y      the first touch goes down (one frame)
//   drag DX N           it moves DX pixels sideways over the next N frames
//   touch up            it goes up (one frame)
//   key down|up NAME    a key goes down or up (one frame)
//   frames N            N frames pass (a touch that is down stays down, standing still)
//   video RESULT        the video up answered (finished, skipped, failed) before the next frame
//   video ready|none    a video became ready, or none is (written by the front end, in between)
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/input.hpp"

namespace gf::sdl {

// What an existing file at a recording's path may be.
struct RecordTarget {
    bool force = false;   // replace any file (--force)
    std::string notThis;  // a file the run reads (--feed): never written
};

class InputRecorder {
  public:
    using Target = RecordTarget;
    // The first line of every recording; a file that starts with it may be replaced.
    static constexpr const char* kFirstLine = "# Recorded with glassfall --record";

    // Null, after one line on standard error, when the file cannot be written, or is a file that
    // is no recording (unless `target.force`), or is `target.notThis`. `setup` are the lines that
    // prepare the replay ("seed 3", "setting HighScore 12", ...).
    static std::unique_ptr<InputRecorder> open(const std::string& path,
                                               const std::vector<std::string>& setup,
                                               const Target& target = {});
    // Why the recording may not be written to `path`, or empty when it may.
    static std::string refusal(const std::string& path, const Target& target);
    explicit InputRecorder(std::ostream& out);  // writes to a stream (tests)
    ~InputRecorder();

    void frame(const InputState& input);
    // A line that runs no frame, at the point reached: after the frames recorded so far and
    // before the next ("video finished", the answer of a video that came between frames).
    void between(const std::string& text);
    // Writes what is pending, then the expectations ("expect PATH OP VALUE" lines); the
    // destructor finishes without any.
    void finish(const std::vector<std::string>& expectations = {});
    // The lines that the frames recorded since the last line written stand for, as finish()
    // would write them, leaving the recorder as it is: what was written and these together
    // replay every frame recorded so far.
    std::string pendingLines() const;

  private:
    void flushIdle();
    void flushDrag();
    void line(const std::string& text);
    // A line that runs a frame of its own; only one of them can stand for the recorded frame.
    void frameLine(const std::string& text, bool& frameUsed);

    std::unique_ptr<std::ofstream> file_;
    std::ostream& out_;
    int idle_ = 0;
    int owed_ = 0;       // frames the replay ran ahead (two lines in one recorded frame)
    long dragStep_ = 0;  // eighths of a replay pixel per frame
    int dragFrames_ = 0;
    bool down_ = false;
    bool finished_ = false;
};

}  // namespace gf::sdl
