#pragma once
// A submitted game is its input log: the scenario text that `glassfall --record` writes, holding
// only what the player and the services did. The preamble (before the first input) may set the
// seed, the stored settings the game started from, whether a video is ready and whether there is
// a network; after it come touches, drags, keys, waits, the app's pause and resume and the
// videos' answers, each at its frame. A step that would set the game's state (set, place,
// contact, trigger, call, random, press, screen, state, screenshot, log) refuses the whole log.
// `expect` lines, which a recording ends with, are checks and are left out of the replay.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gfs {

struct InputLogLimits {
    size_t maxBytes = size_t(1) << 20;
    int64_t maxFrames = 30 * 60 * 60;  // simulated minutes at 60 frames a second
};

struct ReplayScript {
    std::string text;    // the scenario the replay runs; it ends by printing the score reached
    int64_t frames = 0;  // frames the replay plays
};

// The script to replay, or nothing with `why` (one sentence naming the line) set. `seed` is the
// seed the submission names; the log's own seed line must be the same.
std::optional<ReplayScript> checkInputLog(std::string_view log, uint64_t seed,
                                          const InputLogLimits& limits, std::string& why);

// The path the replay's last line prints: the score of the game on the field.
inline constexpr const char* kReplayScorePath = "scoreCount._scoreCount";

}  // namespace gfs
