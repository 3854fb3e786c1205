#pragma once
// The leaderboard on the score server (glassfall-server, docs/server.md), behind the game's
// leaderboard interface. Sign-in and the leaderboard screen stay with the device's own board,
// which keeps every post too ("This device"); each game-over also queues that game's own score
// with its input log in the outbox, and the outbox goes to the server in order, one request at a
// time, whenever it can be reached, registering the player the first time. The server replays the
// log and keeps each player's best. Everything here runs on the game's thread; the requests go
// through the front end's HttpBackend.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/online/http_backend.hpp"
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
    OnlineLeaderboard(Log& log, std::shared_ptr<LeaderboardService> local,
                      std::unique_ptr<PostOutbox> outbox, std::string playerName,
                      std::unique_ptr<HttpBackend> http);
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

    // An analytics event for the server (its JSON without the key), sent in order with the games.
    void queueEvent(const std::string& eventJson);

    // Called by the front end once a frame, after the frame's input was recorded; `record` is
    // asked only when a game ended in this frame. Sends what waits when it is time to.
    void endOfFrame(const std::function<GameRecord()>& record);

    int64_t waiting() const { return waiting_; }
    GlobalBoard global() const { return board_; }
    // Waits until nothing is waiting to send or the time is up (at quitting), at once when the
    // last try found the server out of reach; what is left is sent at the next start. A front end
    // whose thread may wait (not the browser page's).
    void drain(std::chrono::milliseconds within);

  private:
    void pump();
    void signUp();
    void sendGame(const QueuedPost& post);
    void sendEvents(const std::vector<QueuedPost>& events);
    void fetchBoard();
    // What an answer to a post means for the outbox: sent (or refused for good) moves it on.
    bool postAnswered(const HttpAnswer& a, const std::string& what);
    void reached();
    void missed();
    void counted();

    Log& log_;
    std::shared_ptr<LeaderboardService> local_;
    std::unique_ptr<PostOutbox> outbox_;
    std::string playerName_;
    std::unique_ptr<HttpBackend> http_;
    bool postPending_ = false;

    bool busy_ = false;        // a request is out
    bool refresh_ = true;      // the board is to be fetched once the outbox is sent
    bool outOfReach_ = false;  // the last try to send failed
    std::chrono::steady_clock::time_point nextTry_{};
    // A game just queued on the server is verified in a moment: the board is fetched again then.
    std::optional<std::chrono::steady_clock::time_point> refreshAt_;
    std::chrono::milliseconds retry_;
    GlobalBoard board_;
    int64_t waiting_ = 0;  // games
    int64_t queued_ = 0;   // games and events
};

}  // namespace gf
