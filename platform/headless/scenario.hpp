#pragma once
// Scenario files drive the real scene headless: one step a line, `#` starts a comment.
//
//   seed N                      setting KEY VALUE           ads ready|none
//   ad-result finished|skipped|failed                       network on|off
//   log on|off                  (the debug log to standard output)
//   video finished|skipped|failed   the video up ends so, before the next frame; a scenario
//                               with `video` steps keeps every shown video up until one comes
//   video ready|none            whether a video is ready from the next frame on (a recording's)
//   screen W H                  the screen's size in pixels (1080 x 1920 unless set)
//   press OPERATION [ARG]       presses the shown control bound to the operation
//   call CLASS.METHOD [ARG]     runs an operation of the first live CLASS
//   set PATH VALUE              writes a field, static, setting or object property
//   place NAME X Y [VX VY]      puts an object at a world position (velocity if it has a body)
//   contact A B                 a collision of A and B, delivered to both
//   touch down X Y | touch up   window pixels, origin bottom-left; each runs one frame
//   drag DX [FRAMES]            moves the touch DX pixels over FRAMES frames (default 1)
//   key down|up|tap NAME        escape (back), c, space, left, right, return; down and up run
//                               one frame, tap two
//   wait SECONDS | frames N
//   expect PATH OP VALUE [TOL]  OP: == != < <= > >= ~= (TOL 0.001 unless given)
//   expect log "TEXT" [N]       a debug line containing TEXT was written (N times, if given)
//   expect sound CLIP heard|silent   since the last sound expectation
//   expect errors OP N          error lines written so far
//   state [PATH...]             one JSON line on standard output
//   screenshot FILE
//
// Steps before the first one that needs the scene (seed, setting, ads, ad-result, network, log,
// screen) prepare the run; the scene loads then. Paths are those of world_paths.hpp.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/headless/headless_runtime.hpp"

namespace gf {

// Bounds of what a file may ask for; a step beyond them is malformed.
inline constexpr size_t kScenarioMaxBytes = size_t(4) << 20;  // the file itself
inline constexpr double kScenarioMaxSeconds = 86400;          // one wait: a day of game time
inline constexpr int64_t kScenarioMaxFrames = 86400 * 60;     // frames N, drag's frames
inline constexpr double kScenarioMaxPixels = 100000;          // touch positions, drag lengths
inline constexpr double kScenarioMaxUnits = 100000;           // place: world units and units/s
inline constexpr int kScenarioMaxJsonDepth = 32;              // brackets in a value

// Exit statuses of a run.
inline constexpr int kScenarioPassed = 0;
inline constexpr int kScenarioFailed = 1;  // a step did not hold
// The file cannot be read, has no step, a line is malformed, or the run stopped on an internal
// error.
inline constexpr int kScenarioMalformed = 2;

struct ScenarioHooks {
    std::function<void()> loadScene;
    // Gives an object's body a velocity; answers false when it has none. Empty: no bodies.
    std::function<bool(Obj, Vec2)> setVelocity;
    bool logFromStart = false;  // as if the file began with `log on`
    // Where a screenshot may make missing folders, besides the scenario's own folder.
    std::filesystem::path dataDir;
    // The most frames the whole run may play; 0 leaves only each step's own bound. A run that
    // reaches it fails (the fuzz target keeps every input quick this way).
    int64_t frameBudget = 0;
};

int runScenarioFile(HeadlessRuntime& rt, const std::string& path, const ScenarioHooks& hooks,
                    std::ostream& out, std::ostream& err);
int runScenarioText(HeadlessRuntime& rt, std::string_view text, const std::string& name,
                    const ScenarioHooks& hooks, std::ostream& out, std::ostream& err);

}  // namespace gf
