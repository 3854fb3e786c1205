/*
 * Keeps players, games, events and the board's best scores in a SQL database through a small pool
 * of connections. Apart from ping(), the queries go through transact(), which borrows a connection
 * with take(), runs the work, commits, hands it back with give(), and starts over after a
 * transient failure. Work can therefore run more than once and must set its results afresh each
 * time. A game goes from submit() to claim() to finish(), where the claim's token goes along with
 * the verdict and a verified score updates the best and its counts in one transaction.
 */
#include "server/board_store.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

#include "server/migrations.hpp"
#include "server/tokens.hpp"

namespace gfs {
namespace {

// How long an operation keeps trying after transient failures (a PostgreSQL restart takes a
// second or two), and the pause between tries.
constexpr auto kRetryFor = std::chrono::seconds(15);
// The pause doubles up to the longest: 20, 40, 80, 160, 320, then 500 ms.
constexpr auto kFirstPause = std::chrono::milliseconds(20);
constexpr auto kLongestPause = std::chrono::milliseconds(500);

// Columns are read by position, so statements whose rows come here must select them in this order;
// submit() reads two more after them.
GameStatus statusOf(const SqlRow& r) {
    // id, state, claimed, reached, reason, board
    GameStatus g;
    g.id = r.integer(0);
    g.state = r.text(1);
    g.claimed = r.integer(2);
    if (!r.isNull(3)) g.reached = r.integer(3);
    g.reason = r.text(4);
    g.board = r.text(5);
    return g;
}

// The run of 256 scores a score is counted in (score_buckets); scores are never negative.
int64_t scoreBucket(int64_t score) {
    // Scores 0 to 255 give 0, 256 to 511 give 1. Another width would put new counts out of step
    // with the buckets already stored.
    return score / 256;
}

BoardRow rowOf(const SqlRow& r, int64_t rank) {
    return BoardRow{rank, r.text(0), r.text(1), r.integer(2)};
}

}  // namespace

// When a best was reached, in microseconds: two players on one score are told apart by it.
int64_t nowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t nowMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A pool of 0 is raised to 1, or take() would wait for ever once the first connection was dropped.
// That connection is counted in open_ before give(), which lowers the count again if it is
// unhealthy.
BoardStore::BoardStore(std::string dbUrl, std::string dataDir, size_t poolSize)
    : dbUrl_(std::move(dbUrl)),
      dataDir_(std::move(dataDir)),
      poolSize_(std::max<size_t>(1, poolSize)) {
    auto first = openSqlConnection(dbUrl_, dataDir_);
    dialect_ = first->dialect();
    applyMigrations(*first);
    ++open_;
    give(std::move(first));
}

BoardStore::~BoardStore() = default;

// open_ counts idle and lent connections together. The wait has no time limit, so a thread that
// holds one connection and asks for another can deadlock.
std::unique_ptr<SqlConnection> BoardStore::take() {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return !idle_.empty() || open_ < poolSize_; });
    if (!idle_.empty()) {
        auto c = std::move(idle_.back());
        idle_.pop_back();
        return c;
    }
    // The place is claimed before the lock is let go, so other threads cannot open too many
    // meanwhile; connecting without the lock keeps the rest of the pool usable.
    ++open_;
    lock.unlock();
    try {
        return openSqlConnection(dbUrl_, dataDir_);
    } catch (...) {
        std::lock_guard again(mutex_);
        --open_;
        freed_.notify_one();
        throw;
    }
}

// Null stands for a connection already dropped. Either branch makes room for one thread waiting in
// take(), so one is woken in both cases.
void BoardStore::give(std::unique_ptr<SqlConnection> c) {
    std::lock_guard lock(mutex_);
    if (c && c->healthy())
        idle_.push_back(std::move(c));
    else
        --open_;
    freed_.notify_one();
}

// Runs `work` from the start again after each transient failure, so `work` must leave nothing
// behind outside the database but results it resets. Txn::None sends no begin or commit; top() and
// standing() use it for their single statement.
void BoardStore::transact(const Work& work, Txn txn) {
    const auto giveUpAt = std::chrono::steady_clock::now() + kRetryFor;
    auto pause = kFirstPause;
    for (;;) {
        std::unique_ptr<SqlConnection> c;
        try {
            c = take();
            if (txn == Txn::Write)
                c->begin();
            else if (txn == Txn::Read)
                c->beginRead();
            work(*c);
            if (txn != Txn::None) c->commit();
            give(std::move(c));
            return;
        } catch (const SqlError& e) {
            if (c) {
                c->rollback();
                // A connection that failed is not trusted again.
                if (e.transient()) c.reset();
                // After the reset this hands back null, which just lowers open_ so that a fresh
                // connection can be opened.
                give(std::move(c));
            }
            // Gives up when the next pause would end past the deadline; a try already running is
            // not cut short.
            if (!e.transient() || std::chrono::steady_clock::now() + pause > giveUpAt) throw;
        } catch (...) {
            // Anything else that `work` throws is rolled back and passed on without a retry;
            // storeEvents() relies on this to take a batch back.
            if (c) {
                c->rollback();
                give(std::move(c));
            }
            throw;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2,
                         std::chrono::duration_cast<std::chrono::milliseconds>(kLongestPause));
    }
}

NewPlayer BoardStore::registerPlayer(const std::string& name) {
    NewPlayer p{"p" + randomHex(12), randomHex(32), name};
    // The database gets only the token's hash, so the returned NewPlayer is the one chance to hand
    // the token over. Id and token are made before transact(), so a retry inserts the same player.
    const std::string hash = sha256Hex(p.token);
    transact([&](SqlConnection& db) {
        db.run(Stmt::InsertPlayer, {p.id, hash, p.name, nowMillis()});
    });
    return p;
}

std::optional<Player> BoardStore::playerByToken(const std::string& token) {
    const std::string hash = sha256Hex(token);
    std::optional<Player> out;
    transact(
        [&](SqlConnection& db) {
            out.reset();
            auto rows = db.run(Stmt::PlayerByTokenHash, {hash});
            if (!rows.empty()) out = Player{rows[0].text(0), rows[0].text(1)};
        },
        Txn::Read);
    return out;
}

void BoardStore::renamePlayer(const std::string& id, const std::string& name) {
    transact([&](SqlConnection& db) { db.run(Stmt::RenamePlayer, {id, name}); });
}

SubmitOutcome BoardStore::submit(const GameSubmission& g) {
    const std::string logHash = sha256Hex(g.log);
    // Seeds reach 18446744073709551615, past int64_t, so the seed is kept as decimal text and
    // claim() reads it back with stoull().
    const std::string seed = std::to_string(g.seed);
    SubmitOutcome out;
    transact([&](SqlConnection& db) {
        out = {};
        auto ins = db.run(Stmt::InsertGame, {g.playerId, g.idempotencyKey, g.board, g.claimed, seed,
                                             g.log, logHash, nowMillis()});
        // A returned row means the game is new; none means the key was taken.
        if (!ins.empty()) {
            out.game =
                GameStatus{ins[0].integer(0), "queued", g.claimed, std::nullopt, "", g.board};
            return;
        }
        // The key was used before: the same game sent again, or another game under its key.
        auto rows = db.run(Stmt::GameByKey, {g.playerId, g.idempotencyKey});
        if (rows.empty()) throw SqlError("a game's key was taken but its row is not there", true);
        out.game = statusOf(rows[0]);
        // A repeat must match in log (by its hash), seed, score and board. The same key with a
        // score of 900 instead of 800 is a conflict.
        out.repeated = rows[0].text(6) == logHash && rows[0].text(7) == seed &&
                       out.game.claimed == g.claimed && out.game.board == g.board;
        out.conflict = !out.repeated;
    });
    return out;
}

std::optional<GameStatus> BoardStore::game(int64_t id, const std::string& playerId) {
    std::optional<GameStatus> out;
    transact(
        [&](SqlConnection& db) {
            out.reset();
            auto rows = db.run(Stmt::GameOfPlayer, {id, playerId});
            if (!rows.empty()) out = statusOf(rows[0]);
        },
        Txn::Read);
    return out;
}

EventsOutcome BoardStore::storeEvents(const std::string& playerId,
                                      const std::vector<EventRow>& events, int64_t perMinute) {
    // Events sent again do not count against the rate: the new ones are stored, counted with the
    // minute's, and all taken back when they are too many.
    struct OverTheRate {};
    EventsOutcome out;
    try {
        transact([&](SqlConnection& db) {
            out = {};
            // The player's row is the lock: two batches of one player take turns on the count.
            db.run(Stmt::LockPlayer, {playerId});
            const int64_t now = nowMillis();
            const int64_t before =
                db.run(Stmt::RecentEventCount, {playerId, now - 60000}).at(0).integer(0);
            for (const EventRow& e : events) {
                SqlValue value = e.value ? SqlValue(*e.value) : SqlValue(std::monostate{});
                auto ins = db.run(Stmt::InsertEvent,
                                  {playerId, e.key, e.name, e.params, value, e.clientTime, now});
                ++(ins.empty() ? out.repeated : out.stored);
            }
            // With a limit of 600 and 590 before, a batch of 15 with 5 repeats stores 10 and
            // passes; 11 new ones would make 601 and throw. A batch of repeats alone passes even
            // when the minute is full.
            if (out.stored > 0 && before + out.stored > perMinute) throw OverTheRate{};
        });
    } catch (const OverTheRate&) {
        return EventsOutcome{0, 0, true};
    }
    return out;
}

int64_t BoardStore::eventCount() {
    int64_t n = 0;
    transact([&](SqlConnection& db) { n = db.run(Stmt::EventCount, {}).at(0).integer(0); },
             Txn::Read);
    return n;
}

std::vector<BoardRow> BoardStore::top(const std::string& board, int64_t n) {
    std::vector<BoardRow> out;
    transact(
        [&](SqlConnection& db) {
            out.clear();
            auto rows = db.run(Stmt::TopRows, {board, n});
            // The rank is the place in the list, so players on one score still get different
            // ranks.
            for (size_t i = 0; i < rows.size(); ++i) out.push_back(rowOf(rows[i], int64_t(i) + 1));
        },
        Txn::None);
    return out;
}

std::optional<Standing> BoardStore::standing(const std::string& board, const std::string& playerId,
                                             int64_t around) {
    std::optional<Standing> out;
    transact(
        [&](SqlConnection& db) {
            out.reset();
            // part, player id, name, score, achieved at, rank (on the player's row)
            auto rows = db.run(Stmt::Standing, {board, playerId, around});
            // In board order, whatever order the parts came in.
            std::sort(rows.begin(), rows.end(), [](const SqlRow& a, const SqlRow& b) {
                const int64_t sa = a.integer(3), sb = b.integer(3);
                if (sa != sb) return sa > sb;
                const int64_t ta = a.integer(4), tb = b.integer(4);
                if (ta != tb) return ta < tb;
                return a.text(1) < b.text(1);
            });
            // Part 0 marks the player's own row; without it the result stays empty.
            auto me = std::find_if(rows.begin(), rows.end(),
                                   [](const SqlRow& r) { return r.integer(0) == 0; });
            if (me == rows.end()) return;
            Standing s;
            s.rank = me->integer(5);
            s.score = me->integer(3);
            const int64_t at = me - rows.begin();
            // Ranks are counted out from the player's row: with rank 7 at index 2, the rows get 5,
            // 6, 7, 8 and so on.
            for (size_t i = 0; i < rows.size(); ++i)
                s.rows.push_back(BoardRow{s.rank + int64_t(i) - at, rows[i].text(1),
                                          rows[i].text(2), rows[i].integer(3)});
            out = std::move(s);
        },
        Txn::None);
    return out;
}

std::optional<ClaimedGame> BoardStore::claim(int64_t leaseMs) {
    std::optional<ClaimedGame> out;
    // finish() passes this token back with the verdict. It is made outside the transaction, so a
    // retry claims under the same one.
    const std::string token = randomHex(16);
    transact([&](SqlConnection& db) {
        out.reset();
        auto rows = db.run(Stmt::ClaimGame, {token, nowMillis() + leaseMs});
        if (rows.empty()) return;
        // id, claimed, seed, log, attempts
        ClaimedGame g;
        g.id = rows[0].integer(0);
        g.claimed = rows[0].integer(1);
        g.seed = std::stoull(rows[0].text(2));
        g.log = rows[0].text(3);
        g.attempts = int(rows[0].integer(4));
        g.claimToken = token;
        out = std::move(g);
    });
    return out;
}

int64_t BoardStore::requeueExpired() {
    transact([&](SqlConnection& db) { db.run(Stmt::RequeueExpired, {nowMillis()}); });
    return 0;
}

bool BoardStore::finish(const ClaimedGame& g, const Verdict& v) {
    bool done = false;
    transact([&](SqlConnection& db) {
        done = false;
        const int64_t now = nowMillis();
        auto rows = db.run(Stmt::FinishGame,
                           {g.id, g.claimToken, std::string(v.verified ? "verified" : "rejected"),
                            v.reached, v.reason, now});
        // Nothing was updated for this id and claim token, so the verdict is dropped: the board
        // stays as it is and the caller gets false.
        if (rows.empty()) return;
        done = true;
        if (!v.verified) return;
        const std::string player = rows[0].text(0), board = rows[0].text(1);
        // Two games of one player may finish at once. Taking turns on the player's row keeps both
        // from reading the same old best and counting it off twice.
        db.run(Stmt::LockPlayer, {player});
        auto best = db.run(Stmt::BestOf, {board, player});
        // An equal score stops here too, so the time at which it was first reached stands.
        if (!best.empty() && best[0].integer(0) >= v.reached) return;  // the board keeps the best
        db.run(Stmt::UpsertBest, {board, player, v.reached, -v.reached, g.id, nowMicros()});
        // A player counts once on each board: a best going from 500 to 800 takes one off score 500
        // and bucket 1, then adds one to score 800 and bucket 3. A first best only adds.
        if (!best.empty()) {
            const int64_t old = best[0].integer(0);
            db.run(Stmt::AddToScoreCount, {board, old, int64_t(-1)});
            db.run(Stmt::AddToScoreBucket, {board, scoreBucket(old), int64_t(-1)});
        }
        db.run(Stmt::AddToScoreCount, {board, v.reached, int64_t(1)});
        db.run(Stmt::AddToScoreBucket, {board, scoreBucket(v.reached), int64_t(1)});
    });
    return done;
}

std::map<std::string, int64_t> BoardStore::gamesByState() {
    std::map<std::string, int64_t> out;
    transact(
        [&](SqlConnection& db) {
            out.clear();
            for (const auto& r : db.run(Stmt::GamesByState, {})) out[r.text(0)] = r.integer(1);
        },
        Txn::Read);
    return out;
}

bool BoardStore::ping() {
    // Once, with no retries: the answer is whether the database is there now.
    std::unique_ptr<SqlConnection> c;
    try {
        // take() waits while the pool is fully lent out, so heavy use delays this answer.
        c = take();
        c->run(Stmt::Ping, {});
        give(std::move(c));
        return true;
    } catch (const std::exception&) {
        if (c) give(nullptr);  // the failed connection is dropped (take() already counted it)
        return false;
    }
}

}  // namespace gfs
