/*
 * Keeps recent latencies in a fixed ring and turns them, with the process's counters, into one
 * JSON object. Adding and copying samples share a mutex, while the counters are atomics read one
 * after another, so a report taken under load is not a single instant's picture.
 */
#include "server/metrics.hpp"

#include <algorithm>

namespace gfs {

const char* routeName(Route r) {
    // Indexed by the enum's value, so the order must follow Route; Count has no name here.
    static const char* const names[] = {"register", "rename", "submit", "game_status", "top",
                                        "around",   "events", "health", "metrics",     "other"};
    return names[size_t(r)];
}

void LatencyWindow::add(double ms) {
    std::lock_guard lock(mutex_);
    samples_[next_] = ms;
    next_ = (next_ + 1) % kKept;
    ++total_;
}

nlohmann::json LatencyWindow::summary() const {
    std::vector<double> s;
    uint64_t total = 0;
    {
        std::lock_guard lock(mutex_);
        total = total_;
        // Until the ring first fills, only its first total_ slots hold samples. The copy is made
        // under the lock and sorted outside it, so add() never waits for a sort.
        s.assign(samples_.begin(), samples_.begin() + std::min<uint64_t>(total_, kKept));
    }
    nlohmann::json j{{"count", total}};
    if (s.empty()) return j;
    std::sort(s.begin(), s.end());
    // With 200 samples, 0.99 picks index 198, the second largest.
    auto at = [&](double q) { return s[std::min(s.size() - 1, size_t(q * double(s.size())))]; };
    j["p50_ms"] = at(0.50);
    j["p99_ms"] = at(0.99);
    return j;
}

nlohmann::json Metrics::toJson() const {
    nlohmann::json lat = nlohmann::json::object();
    for (size_t r = 0; r < size_t(Route::Count); ++r)
        lat[routeName(Route(r))] = latency[r].summary();
    // 3600 frames make a game minute: 500 ms over 7200 frames gives 250.
    const uint64_t frames = replayFrames.load();
    return {
        {"submissions", submissions.load()},
        {"repeated_submissions", repeatedSubmissions.load()},
        {"refused", refused.load()},
        {"failures", failures.load()},
        {"verifications", verifications.load()},
        {"verified", verified.load()},
        {"rejections", rejections.load()},
        {"event_batches", eventBatches.load()},
        {"events_stored", eventsStored.load()},
        {"events_repeated", eventsRepeated.load()},
        {"event_batches_over_the_rate", eventsLimited.load()},
        {"replay_cpu_ms_per_game_minute",
         frames ? double(replayCpuMs.load()) / (double(frames) / 3600.0) : 0.0},
        {"replay_latency", replayLatency.summary()},
        {"latency", lat},
    };
}

}  // namespace gfs
