#pragma once
// The leaderboard on the score server (glassfall-server, docs/server.md), behind the game's
// leaderboard interface. Sign-in and the leaderboard screen stay with the device's own board,
// which keeps every post too ("This device"); each game-over also queues that game's own score
// with its input log in the outbox, and a thread of its own sends the outbox in order whenever
// the server can be reached, registering the player the first time. The server replays the log
// and keeps each player's best.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/online/post_outbox.hpp"
#include "platform/services/leaderboard.hpp"

namespace gf {

// This game as the server takes it: the score the game showed, its seed and its input log.
struct GameRecord {
    int64_t score = 0;
    uint64_t seed = 0;
    std::string log;
};

struct GlobalRow {
    int64_t rank = 0;
    std::string name;
    int64_t score = 0;
    bool verified = false;
    bool own = false;
};

struct GlobalBoard {
    bool fetched = false;    // an answer came since the start
    bool reachable = false;  // the last try reached the server
    std::vector<GlobalRow> top;
    std::vector<GlobalRow> around;  // the rows around the player's own (empty: not on the board)
    int64_t ownRank = 0;
};

class OnlineLeaderboard final : public LeaderboardService {
  public:
    OnlineLeaderboard(Log& log, std::string url, std::shared_ptr<LeaderboardService> local,
                      std::unique_ptr<PostOutbox> outbox, std::string playerName);
    ~OnlineLeaderboard() override;
    OnlineLeaderboard(const OnlineLeaderboard&) = delete;
    OnlineLeaderboard& operator=(const OnlineLeaderboard&) = delete;

    void activate(bool debugLog) override { local_->activate(debugLog); }
    void setDefaultLeaderboard(const std::string& id) override {
        local_->setDefaultLeaderboard(id);
    }
    void authenticate(std::function<void(bool)> done) override;
    bool isAuthenticated() const override { return local_->isAuthenticated(); }
    // The device's board keeps the post; this game's own record is queued at the end of the frame.
    void reportScore(int64_t score, const std::string& id, std::function<void(bool)> done) override;
    void showLeaderboardUI() override;

    // Called by the front end once a frame, after the frame's input was recorded; `record` is
    // asked only when a game ended in this frame. Also hands on what the sending thread has to
    // say to the game's log.
    void endOfFrame(const std::function<GameRecord()>& record);

    int64_t waiting() const { return waiting_.load(); }
    GlobalBoard global() const;
    // Waits until nothing is waiting to send or the time is up (at quitting), at once when the
    // last try found the server out of reach; what is left is sent at the next start.
    void drain(std::chrono::milliseconds within);

  private:
    void run();
    bool sendOldest();
    bool ensureAccount();
    void fetchBoard();
    void note(std::string line);

    Log& log_;
    std::string url_;
    std::shared_ptr<LeaderboardService> local_;
    std::unique_ptr<PostOutbox> outbox_;
    std::string playerName_;
    bool postPending_ = false;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    bool refresh_ = true;
    GlobalBoard board_;
    std::deque<std::string> notes_;
    std::atomic<int64_t> waiting_{0};
    std::atomic<bool> outOfReach_{false};  // the last try to send failed
    std::thread sender_;
};

}  // namespace gf
