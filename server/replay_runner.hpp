#pragma once
// Replays a game's input log through the real scene: the game's own headless executable in a
// child process, with a CPU-time limit, a wall-clock limit, no core file, a bounded output, and
// killed with its worker. A crash or hang of a replay costs the child, never the server.
#include <cstdint>
#include <filesystem>
#include <string>

namespace gfs {

struct ReplayLimits {
    double cpuSeconds = 30;
    double wallSeconds = 90;
};

struct ReplayOutcome {
    enum class Kind {
        Reached,    // the log replayed to its end; `score` is what the game showed there
        Malformed,  // the game refused the log (exit status 1 or 2)
        OverLimit,  // the CPU or wall-clock limit ended it
        Crashed,    // it ended on a signal or could not start
    } kind = Kind::Crashed;
    int64_t score = 0;
    double cpuSeconds = 0;
    std::string detail;  // the first error line, or what ended it
};

ReplayOutcome runReplay(const std::filesystem::path& gameExe,
                        const std::filesystem::path& scratchDir, const std::string& script,
                        const ReplayLimits& limits);

}  // namespace gfs
