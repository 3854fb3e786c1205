/*
 * Takes games from the store one at a time, checks and replays the input log of each, and hands
 * the verdict back to the store. A returned verdict settles a game, while an exception from the
 * check leaves it claimed until its lease runs out. The stop flag is read between games and during
 * pauses, so a replay under way is finished first.
 */
#include "server/verify_worker.hpp"

#include <chrono>
#include <cstdio>
#include <thread>

namespace gfs {
namespace {

void sleepUnlessStopped(int64_t ms, const std::atomic<bool>& stop) {
    // Sleeps in steps of 10 ms so that a stop cuts the pause short.
    for (int64_t slept = 0; slept < ms && !stop.load(); slept += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace

Verdict verifyGame(const ClaimedGame& g, const WorkerSettings& s, Metrics& metrics) {
    std::string why;
    // A log refused here is rejected for good, without starting a replay or touching the metrics.
    auto script = checkInputLog(g.log, g.seed, s.logLimits, why);
    if (!script) return Verdict{false, 0, why};
    const auto began = std::chrono::steady_clock::now();
    ReplayOutcome r = runReplay(s.gameExe, s.scratchDir, script->text, s.replayLimits);
    metrics.replayLatency.add(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
            .count());
    metrics.replayCpuMs += uint64_t(r.cpuSeconds * 1000.0);
    switch (r.kind) {
        case ReplayOutcome::Kind::Reached:
            metrics.replayFrames += uint64_t(script->frames);
            // With 500 claimed, a replay that reaches 480 is rejected and one that reaches 520 is
            // verified at 520: the verdict carries the replay's score, not the claim.
            if (r.score < g.claimed)
                return Verdict{false, r.score,
                               "the replay reached " + std::to_string(r.score) +
                                   ", short of the claimed " + std::to_string(g.claimed)};
            return Verdict{true, r.score, ""};
        case ReplayOutcome::Kind::Malformed:
            return Verdict{false, 0, "the log does not replay: " + r.detail};
        case ReplayOutcome::Kind::OverLimit:
            return Verdict{false, 0, r.detail};
        case ReplayOutcome::Kind::Crashed:
            break;
    }
    // A crash proves nothing about the claim, so it leaves as an exception and not as a rejection.
    throw std::runtime_error(r.detail);
}

void runVerifyWorker(BoardStore& store, const WorkerSettings& s, Metrics& metrics,
                     const std::atomic<bool>& stop) {
    auto lastRequeue = std::chrono::steady_clock::time_point{};
    while (!stop.load()) {
        try {
            const auto now = std::chrono::steady_clock::now();
            // Runs before the claim, so a game put back in the queue can be taken in the same
            // pass. The time is noted only after success; a failed requeue is tried again on the
            // next pass.
            if (now - lastRequeue > std::chrono::seconds(1)) {
                store.requeueExpired();
                lastRequeue = now;
            }
            auto g = store.claim(s.leaseMs);
            if (!g) {
                sleepUnlessStopped(s.idlePollMs, stop);
                continue;
            }
            Verdict v;
            // The count includes this claim: with maxAttempts at 3, claims 1 to 3 replay the game
            // and the fourth rejects it unrun.
            if (g->attempts > s.maxAttempts) {
                v = Verdict{false, 0,
                            "the replay failed " + std::to_string(s.maxAttempts) + " times"};
            } else {
                try {
                    v = verifyGame(*g, s, metrics);
                } catch (const std::exception& e) {
                    // A replay that crashed or could not start: the lease runs out and the game
                    // is tried again, by this worker or another, up to maxAttempts times.
                    std::fprintf(stderr,
                                 "glassfall-server: game %lld: %s; it will be tried again\n",
                                 static_cast<long long>(g->id), e.what());
                    continue;
                }
            }
            // FinishGame matches the claim token, so a worker whose game was requeued meanwhile
            // changes no row. Metrics count only what finish confirms.
            if (store.finish(*g, v)) {
                ++metrics.verifications;
                ++(v.verified ? metrics.verified : metrics.rejections);
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "glassfall-server: worker: %s\n", e.what());
            sleepUnlessStopped(500, stop);
        }
    }
}

}  // namespace gfs
