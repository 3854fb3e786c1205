#pragma once
// The board and the queue of games to verify, on a pool of database connections. Every
// operation is one transaction; one that fails because the database went away or two writers
// collided is tried again on a fresh connection for a few seconds, and only then reported, so a
// PostgreSQL restart costs answers some latency but loses nothing that was answered as stored.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/event_batch.hpp"
#include "server/sql_connection.hpp"

namespace gfs {

struct Player {
    std::string id;
    std::string name;
};

struct NewPlayer {
    std::string id;
    std::string token;  // given to the player once; only its hash is kept
    std::string name;
};

struct GameSubmission {
    std::string playerId;
    std::string idempotencyKey;
    std::string board;
    int64_t claimed = 0;
    uint64_t seed = 0;
    std::string log;
};

struct GameStatus {
    int64_t id = 0;
    std::string state;  // queued | working | verified | rejected
    int64_t claimed = 0;
    std::optional<int64_t> reached;
    std::string reason;
    std::string board;
};

struct SubmitOutcome {
    GameStatus game;
    bool repeated = false;  // the same key and the same game were sent before
    bool conflict = false;  // the key was used before for another game
};

struct BoardRow {
    int64_t rank = 0;
    std::string playerId;
    std::string name;
    int64_t score = 0;
};

struct Standing {
    int64_t rank = 0;
    int64_t score = 0;
    std::vector<BoardRow> rows;  // the rows around the player's, the player's among them
};

struct EventsOutcome {
    int64_t stored = 0;        // new to the store
    int64_t repeated = 0;      // sent before under the same key
    bool overTheRate = false;  // nothing stored: the player sent too many lately
};

struct ClaimedGame {
    int64_t id = 0;
    int64_t claimed = 0;
    uint64_t seed = 0;
    std::string log;
    int attempts = 0;
    std::string claimToken;
};

struct Verdict {
    bool verified = false;
    int64_t reached = 0;
    std::string reason;
};

class BoardStore {
  public:
    // Opens the first connection and applies the migrations. Throws SqlError.
    BoardStore(std::string dbUrl, std::string dataDir, size_t poolSize);
    ~BoardStore();

    Dialect dialect() const { return dialect_; }

    NewPlayer registerPlayer(const std::string& name);
    std::optional<Player> playerByToken(const std::string& token);
    void renamePlayer(const std::string& id, const std::string& name);

    SubmitOutcome submit(const GameSubmission& g);
    std::optional<GameStatus> game(int64_t id, const std::string& playerId);

    std::vector<BoardRow> top(const std::string& board, int64_t n);
    std::optional<Standing> standing(const std::string& board, const std::string& playerId,
                                     int64_t around);

    // Stores a player's analytics events, each once; none when the player's events over the last
    // minute would pass `perMinute`.
    EventsOutcome storeEvents(const std::string& playerId, const std::vector<EventRow>& events,
                              int64_t perMinute);
    int64_t eventCount();

    // The oldest queued game, for this worker only until `leaseMs` from now.
    std::optional<ClaimedGame> claim(int64_t leaseMs);
    // Games whose worker let the lease run out go back to the queue.
    int64_t requeueExpired();
    // False when the claim was lost (the lease ran out and another worker took the game): then
    // nothing changes, so a game is never counted twice.
    bool finish(const ClaimedGame& g, const Verdict& v);

    std::map<std::string, int64_t> gamesByState();
    bool ping();

  private:
    using Work = std::function<void(SqlConnection&)>;
    enum class Txn {
        Write,  // a transaction that writes
        Read,   // a transaction that only reads
        None,   // one statement that only reads: a snapshot of its own, no BEGIN and COMMIT
    };
    // Runs `work` in one transaction, again on a fresh connection after a transient failure.
    void transact(const Work& work, Txn txn = Txn::Write);
    std::unique_ptr<SqlConnection> take();
    void give(std::unique_ptr<SqlConnection> c);

    std::string dbUrl_;
    std::string dataDir_;
    Dialect dialect_ = Dialect::Sqlite;
    size_t poolSize_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<SqlConnection>> idle_;
    size_t open_ = 0;
};

int64_t nowMillis();

}  // namespace gfs
