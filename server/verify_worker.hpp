#pragma once
// A verification worker: takes the oldest queued game, replays its log, and stores the verdict.
// Any number of workers, in any number of processes, share one queue; a worker that dies leaves
// its game to another once the lease runs out.
#include <atomic>
#include <filesystem>

#include "server/board_store.hpp"
#include "server/input_log.hpp"
#include "server/metrics.hpp"
#include "server/replay_runner.hpp"

namespace gfs {

struct WorkerSettings {
    std::filesystem::path gameExe;
    std::filesystem::path scratchDir;
    InputLogLimits logLimits;
    ReplayLimits replayLimits;
    int64_t leaseMs = 180000;
    int maxAttempts = 3;  // replays that crashed or hung before the game is rejected
    int64_t idlePollMs = 100;
};

// The verdict on one game (no database involved; the tests call it directly).
Verdict verifyGame(const ClaimedGame& g, const WorkerSettings& s, Metrics& metrics);

// Runs until `stop` is set: one game at a time. Database failures pause it and it goes on.
void runVerifyWorker(BoardStore& store, const WorkerSettings& s, Metrics& metrics,
                     const std::atomic<bool>& stop);

}  // namespace gfs
