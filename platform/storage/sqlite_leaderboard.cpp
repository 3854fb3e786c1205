#include "platform/storage/sqlite_leaderboard.hpp"

#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <system_error>

namespace gf {
namespace {

constexpr int kBusyTimeoutMs = 2000;
constexpr size_t kMaxNameLength = 24;  // the board's player column holds this much

// A prepared statement that finalizes itself.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
    ~Statement() { sqlite3_finalize(s_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return s_ != nullptr; }
    sqlite3_stmt* get() const { return s_; }
    void bind(int i, const std::string& v) {
        sqlite3_bind_text(s_, i, v.c_str(), int(v.size()), SQLITE_TRANSIENT);
    }
    void bind(int i, int64_t v) { sqlite3_bind_int64(s_, i, v); }
    int step() { return sqlite3_step(s_); }
    int64_t integer(int col) const { return sqlite3_column_int64(s_, col); }
    std::string text(int col) const {
        const unsigned char* t = sqlite3_column_text(s_, col);
        return t ? reinterpret_cast<const char*>(t) : "";
    }

  private:
    sqlite3_stmt* s_ = nullptr;
};

// Now, in ISO 8601, UTC, to the second.
std::string isoNow() {
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// A name fit for the board: printable, trimmed, not too long.
std::string cleanName(std::string name) {
    std::string out;
    for (char c : name)
        if (std::isprint(static_cast<unsigned char>(c))) out += c;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    while (!out.empty() && out.front() == ' ') out.erase(out.begin());
    if (out.size() > kMaxNameLength) out.resize(kMaxNameLength);
    return out;
}

const char* kSchema =
    "CREATE TABLE IF NOT EXISTS players(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);"
    "CREATE TABLE IF NOT EXISTS scores(id INTEGER PRIMARY KEY,"
    " player INTEGER NOT NULL REFERENCES players(id), board TEXT NOT NULL,"
    " score INTEGER NOT NULL, posted TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS scores_by_board ON scores(board, player, score);";

// Each player's best on one board, with the first post that reached it: best first, and on a
// tie the one reached earlier.
const char* kBoardQuery =
    "WITH best AS (SELECT player, MAX(score) AS score FROM scores WHERE board = ?1"
    "  GROUP BY player),"
    " reached AS (SELECT s.player, s.score, MIN(s.id) AS first FROM scores s"
    "  JOIN best b ON s.player = b.player AND s.score = b.score WHERE s.board = ?1"
    "  GROUP BY s.player)"
    " SELECT p.name, r.score, s.posted, r.player FROM reached r"
    " JOIN players p ON p.id = r.player JOIN scores s ON s.id = r.first"
    " ORDER BY r.score DESC, r.first ASC";

}  // namespace

SqliteLeaderboard::SqliteLeaderboard(Log& log, std::filesystem::path dataDir, std::string player)
    : log_(log), file_(std::move(dataDir) / "leaderboard.db") {
    player_ = cleanName(player.empty() ? loginName() : std::move(player));
    if (player_.empty()) player_ = "Player";
}

SqliteLeaderboard::~SqliteLeaderboard() {
    sqlite3_close(db_);
}

std::string SqliteLeaderboard::loginName() {
    for (const char* var : {"USER", "LOGNAME", "USERNAME"})
        if (const char* v = std::getenv(var); v && *v) return v;
    if (const char* v = getlogin(); v && *v) return v;
    return "Player";
}

bool SqliteLeaderboard::exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SqliteLeaderboard::openFile() {
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(file_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    db_ = raw;
    bool ok = rc == SQLITE_OK;
    if (ok) {
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        Statement mode(db_, "PRAGMA journal_mode=WAL");
        ok = mode && mode.step() == SQLITE_ROW && mode.text(0) == "wal";
    }
    ok = ok && exec("PRAGMA synchronous=FULL") && exec(kSchema);
    if (!ok) {
        why_ = db_ ? sqlite3_errmsg(db_) : "out of memory";
        broken_ = db_ &&
                  (sqlite3_errcode(db_) == SQLITE_NOTADB || sqlite3_errcode(db_) == SQLITE_CORRUPT);
        sqlite3_close(db_);
        db_ = nullptr;
    }
    return ok;
}

bool SqliteLeaderboard::open() {
    if (db_) return true;
    if (triedOpen_) return false;
    triedOpen_ = true;
    if (openFile()) return true;
    if (broken_) {
        // Not a store we can read: kept aside, every byte, and a fresh board starts.
        std::time_t t = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&t, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
        std::filesystem::path aside = file_;
        aside += std::string(".broken-") + stamp;
        std::error_code ec;
        std::filesystem::rename(file_, aside, ec);
        for (const char* part : {"-wal", "-shm"}) {
            std::filesystem::path from = file_, to = aside;
            from += part;
            to += part;
            std::error_code ignored;
            if (std::filesystem::exists(from, ignored)) std::filesystem::rename(from, to, ignored);
        }
        if (!ec) {
            log_.error("leaderboard: " + file_.string() + " was not a readable store (" + why_ +
                       "); it was moved to " + aside.filename().string() +
                       " and a fresh board starts.");
            if (openFile()) return true;
        }
    }
    if (!reported_) {
        reported_ = true;
        log_.error("leaderboard: the store " + file_.string() + " cannot be opened (" + why_ +
                   "); scores are not kept until it can be.");
    }
    return false;
}

std::optional<int64_t> SqliteLeaderboard::playerId() {
    Statement add(db_, "INSERT OR IGNORE INTO players(name) VALUES(?1)");
    if (!add) return std::nullopt;
    add.bind(1, player_);
    if (add.step() != SQLITE_DONE) return std::nullopt;
    Statement find(db_, "SELECT id FROM players WHERE name = ?1");
    if (!find) return std::nullopt;
    find.bind(1, player_);
    if (find.step() != SQLITE_ROW) return std::nullopt;
    return find.integer(0);
}

void SqliteLeaderboard::activate(bool debugLog) {
    debug_ = debugLog;
    if (debug_) log_.debug("leaderboard: local store " + file_.string());
}

void SqliteLeaderboard::setDefaultLeaderboard(const std::string& id) {
    defaultBoard_ = id;
}

void SqliteLeaderboard::authenticate(std::function<void(bool)> done) {
    triedOpen_ = false;  // a sign-in tries the store again (a folder made writable meanwhile)
    signedIn_ = open() && playerId().has_value();
    if (debug_)
        log_.debug("leaderboard: " + player_ + (signedIn_ ? " signed in" : " not signed in"));
    if (done) done(signedIn_);
}

void SqliteLeaderboard::reportScore(int64_t score, const std::string& id,
                                    std::function<void(bool)> done) {
    bool stored = false;
    if (open() && exec("BEGIN IMMEDIATE")) {
        std::optional<int64_t> who = playerId();
        if (who) {
            Statement add(db_,
                          "INSERT INTO scores(player, board, score, posted) VALUES(?1,?2,?3,?4)");
            if (add) {
                add.bind(1, *who);
                add.bind(2, id);
                add.bind(3, score);
                add.bind(4, isoNow());
                stored = add.step() == SQLITE_DONE;
            }
        }
        stored = stored && exec("COMMIT");
        if (!stored) {
            log_.debug(std::string("leaderboard: post failed: ") + sqlite3_errmsg(db_));
            exec("ROLLBACK");
        }
    }
    if (done) done(stored);
}

void SqliteLeaderboard::showLeaderboardUI() {
    screen_ = board(defaultBoard_, 10);
    screenOpen_ = true;
}

BoardView SqliteLeaderboard::board(const std::string& id, int count) {
    BoardView view;
    if (!open()) return view;
    Statement q(db_, kBoardQuery);
    if (!q) return view;
    q.bind(1, id);
    for (int rank = 1; q.step() == SQLITE_ROW; ++rank) {
        BoardRow row{.rank = rank,
                     .player = q.text(0),
                     .score = q.integer(1),
                     .date = q.text(2).substr(0, 10),
                     .own = q.text(0) == player_};
        if (row.own) view.own = row;
        if (rank <= count)
            view.top.push_back(std::move(row));
        else if (view.own)
            break;  // nothing more to look for
    }
    return view;
}

std::vector<int64_t> SqliteLeaderboard::history(const std::string& id) {
    std::vector<int64_t> out;
    if (!open()) return out;
    Statement q(db_, "SELECT score FROM scores WHERE board = ?1 ORDER BY id");
    if (!q) return out;
    q.bind(1, id);
    while (q.step() == SQLITE_ROW) out.push_back(q.integer(0));
    return out;
}

}  // namespace gf
