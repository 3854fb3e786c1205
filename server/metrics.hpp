#pragma once
// What one server process counts: requests by outcome and the latency of each kind of request
// over its last 4096 answers. Every process keeps its own; the queue's depth comes from the
// database, which all of them share.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace gfs {

enum class Route {
    Register,
    Rename,
    Submit,
    GameStatus,
    Top,
    Around,
    Events,
    Health,
    Metrics,
    Other,
    Count
};
const char* routeName(Route r);

class LatencyWindow {
  public:
    void add(double ms);
    // p50, p99 and the count of the samples kept.
    nlohmann::json summary() const;

  private:
    static constexpr size_t kKept = 4096;
    mutable std::mutex mutex_;
    std::vector<double> samples_ = std::vector<double>(kKept);
    size_t next_ = 0;
    uint64_t total_ = 0;
};

struct Metrics {
    std::atomic<uint64_t> submissions{0};          // games accepted into the queue
    std::atomic<uint64_t> repeatedSubmissions{0};  // a retry of a game already queued
    std::atomic<uint64_t> refused{0};              // 4xx answers
    std::atomic<uint64_t> failures{0};             // 5xx answers
    std::atomic<uint64_t> verifications{0};        // replays run to an answer
    std::atomic<uint64_t> verified{0};
    std::atomic<uint64_t> rejections{0};  // the replay did not reach the claim, or failed
    std::atomic<uint64_t> replayCpuMs{0};
    std::atomic<uint64_t> replayFrames{0};
    std::atomic<uint64_t> eventBatches{0};    // batches of analytics events taken
    std::atomic<uint64_t> eventsStored{0};    // events new to the store
    std::atomic<uint64_t> eventsRepeated{0};  // events sent again, stored before
    std::atomic<uint64_t> eventsLimited{0};   // batches refused for the rate limit
    std::array<LatencyWindow, size_t(Route::Count)> latency;
    LatencyWindow replayLatency;

    nlohmann::json toJson() const;
};

}  // namespace gfs
