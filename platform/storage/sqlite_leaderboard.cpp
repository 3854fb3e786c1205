/*
 * Queues each posted score in memory and writes the queue to an SQLite file through connections
 * that live for a single operation. Reads, sign-in and flush() all go through connect(), which
 * either hands back an open database or leaves the store closed for that call. flush() takes posts
 * from the front of the queue and removes one only after its commit, so a failure keeps the rest
 * in order. The text in why_ links the steps: the code that fails sets it, and the messages and
 * advice() read it later. Since a connection locks the file exclusively, one must be closed before
 * the next is opened.
 */
#include "platform/storage/sqlite_leaderboard.hpp"

#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>
#include <vector>

#include "platform/storage/data_file.hpp"

namespace gf {
namespace {

// How long a call waits on a file locked by someone else before it fails with SQLITE_BUSY; the
// calling thread is held up for that time.
constexpr int kBusyTimeoutMs = 2000;
constexpr size_t kMaxPending = 1000;   // posts kept in memory; a run has fewer games than this
constexpr size_t kMaxNameLength = 24;  // the board's player column holds this much

// A prepared statement that finalizes itself.
class Statement {
  public:
    // A failed prepare leaves s_ null, so callers test the object before they bind or step.
    // Parameters count from 1 and result columns from 0.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
    ~Statement() { sqlite3_finalize(s_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return s_ != nullptr; }
    sqlite3_stmt* get() const { return s_; }
    void bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the bound string may go away before the
        // statement is stepped.
        sqlite3_bind_text(s_, i, v.c_str(), int(v.size()), SQLITE_TRANSIENT);
    }
    void bind(int i, int64_t v) { sqlite3_bind_int64(s_, i, v); }
    int step() { return sqlite3_step(s_); }
    int64_t integer(int col) const { return sqlite3_column_int64(s_, col); }
    // The pointer from SQLite is valid only until the next step or finalize, so the text is copied
    // out; a NULL column reads as an empty string.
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
    // The cast matters because char may be signed, and isprint is undefined for negative values
    // other than EOF. Tabs and other control characters go here, before the trim, so the trim has
    // only spaces to look for: two spaces, "Ann", a tab and a space become "Ann".
    for (char c : name)
        if (std::isprint(static_cast<unsigned char>(c))) out += c;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    while (!out.empty() && out.front() == ' ') out.erase(out.begin());
    if (out.size() > kMaxNameLength) out.resize(kMaxNameLength);
    return out;
}

int exec(sqlite3* db, const char* sql) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? SQLITE_OK : sqlite3_extended_errcode(db);
}

// Runs at every writable open, which IF NOT EXISTS makes harmless. playerId() depends on UNIQUE on
// the name, because that is what turns a repeated insert into an ignored one. The index starts
// with board and player and ends with score, the order in which the board query looks up each
// player's best.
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
    // The name is cleaned after the login name has been chosen, so either source can still end up
    // empty, for example when it holds only spaces; the next line covers that. No file is touched
    // here.
    player_ = cleanName(player.empty() ? loginName() : std::move(player));
    if (player_.empty()) player_ = "Player";
}

SqliteLeaderboard::~SqliteLeaderboard() {
    // The callback registered in setSpace() captures this, and the shared space_ may outlive the
    // board, so it is replaced by an empty one first.
    if (space_) space_->onGiveBack(StoreSpace::Writer::leaderboard, {});
    flush();
    // Counts both the posts the last flush could not write and those pushed out of a full queue
    // earlier: 3 still waiting and 2 dropped are reported as 5.
    const size_t lost = pending_.size() + dropped_;
    if (lost == 0) return;
    tell(std::to_string(lost) + " score(s) could not be saved to the leaderboard " +
         file_.string() + " (" + why_ + ") and are lost; " + advice() + " before the next game.");
}

// sqlite3_close_v2 puts off the real close while a statement is unfinalized, which would keep the
// file locked. Functions here therefore declare a Statement after its Db, so that it is destroyed
// first.
void SqliteLeaderboard::CloseDb::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

void SqliteLeaderboard::setSpace(std::shared_ptr<StoreSpace> space) {
    space_ = std::move(space);
    // The board keeps no log between posts; one left by a failed checkpoint is folded in now.
    if (space_)
        space_->onGiveBack(StoreSpace::Writer::leaderboard, [this] {
            std::error_code ec;
            const auto wal = std::filesystem::path(file_.string() + "-wal");
            // file_size returns the largest possible number on an error, not 0, so ec is checked
            // as well; a missing or empty log means there is nothing to give back.
            if (std::filesystem::file_size(wal, ec) == 0 || ec) return false;
            return connect(true) != nullptr;  // its close folds and removes the log
        });
}

std::string SqliteLeaderboard::loginName() {
    // A variable that is set but empty counts as unset, and the next one is tried.
    for (const char* var : {"USER", "LOGNAME", "USERNAME"})
        if (const char* v = std::getenv(var); v && *v) return v;
    if (const char* v = getlogin(); v && *v) return v;
    return "Player";
}

// Picks the advice by looking for phrases inside why_, some of which are set in flush(). Rewording
// a reason without changing the phrase here makes the advice fall through to the general one.
std::string SqliteLeaderboard::advice() const {
    if (why_.find("disk is full") != std::string::npos) return "free some disk space";
    if (why_.find("read-only") != std::string::npos) return "make the data folder writable";
    if (why_.find("locked") != std::string::npos) return "close the other program that has it open";
    if (why_.find("saves nothing") != std::string::npos)
        return "start the game with --data-dir set to a folder you can write to";
    return "check the data folder";
}

void SqliteLeaderboard::tell(const std::string& line) {
    if (report_)
        report_(line);
    else
        log_.error("leaderboard: " + line);
}

// Returns a handle even on most failures, so that the caller can read the error text from it;
// code, not the pointer, says whether the store is usable.
SqliteLeaderboard::Db SqliteLeaderboard::openFile(int& code) {
    sqlite3* raw = nullptr;
    const bool fresh = [this] {
        std::error_code ec;
        return !std::filesystem::exists(file_, ec) || std::filesystem::file_size(file_, ec) == 0;
    }();
    code =
        sqlite3_open_v2(file_.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    Db db(raw);
    if (code != SQLITE_OK) return db;
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    // SQLite quietly opens a write-protected file read-only even when asked for read and write, so
    // the open succeeds and the state has to be asked for.
    if (sqlite3_db_readonly(raw, "main") == 1) {
        code = SQLITE_READONLY;
        return db;
    }
    // Exclusive: no shared-memory index next to the file (the data folder has one copy of the
    // game at a time). Small pages: a post logs three or four of them.
    code = exec(raw, "PRAGMA locking_mode=EXCLUSIVE");
    // The page size can be chosen only while the database is empty and not yet in WAL mode, so
    // this comes before the journal mode and the schema.
    if (code == SQLITE_OK && fresh) code = exec(raw, "PRAGMA page_size=1024");
    if (code != SQLITE_OK) return db;
    {
        // Finalized before the schema is written: a statement left open holds its transaction.
        Statement mode(raw, "PRAGMA journal_mode=WAL");
        if (!mode || mode.step() != SQLITE_ROW || mode.text(0) != "wal") {
            code = sqlite3_extended_errcode(raw);
            if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE)
                code = SQLITE_CANTOPEN;
            return db;
        }
    }
    code = exec(raw, "PRAGMA synchronous=FULL");
    if (code == SQLITE_OK) code = exec(raw, "PRAGMA journal_size_limit=0");
    if (code == SQLITE_OK) code = exec(raw, kSchema);
    return db;
}

// The board of a store that cannot be written, read without writing a byte: first as a plain
// reader, then as an immutable file for a folder where SQLite cannot even keep its lock.
SqliteLeaderboard::Db SqliteLeaderboard::openReadOnly() {
    std::error_code ec;
    // symlink_status does not follow links, so a link fails this test even when it points to a
    // regular file.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file_, ec)))
        return nullptr;
    const std::vector<std::string> names = readOnlyStoreUris(file_);
    for (const std::string& name : names) {
        sqlite3* raw = nullptr;
        const int rc =
            sqlite3_open_v2(name.c_str(), &raw,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr);
        Db db(raw);
        if (rc != SQLITE_OK) continue;
        sqlite3_busy_timeout(raw, kBusyTimeoutMs);
        // Opening reads nothing from the file yet; this query forces SQLite to read it and shows
        // that the scores table exists. A count gives one row even for an empty table, so a board
        // without scores still passes.
        Statement probe(raw, "SELECT count(*) FROM scores");
        if (probe && probe.step() == SQLITE_ROW) return db;
    }
    return nullptr;
}

// Not a store we can read: kept aside, every byte, and a fresh board starts.
bool SqliteLeaderboard::moveAside() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::filesystem::path aside = file_;
    aside += std::string(".broken-") + stamp;
    std::error_code ec;
    std::filesystem::rename(file_, aside, ec);
    if (ec) return false;
    // SQLite finds a log by adding the suffix to the database name, so the companions get the same
    // new base name and the copy stays together with its log.
    for (const char* part : {"-wal", "-shm"}) {
        std::filesystem::path from = file_, to = aside;
        from += part;
        to += part;
        std::error_code ignored;
        if (std::filesystem::exists(from, ignored)) std::filesystem::rename(from, to, ignored);
    }
    log_.error("leaderboard: " + file_.string() + " was not a readable store (" + why_ +
               "); it was moved to " + aside.filename().string() + " and a fresh board starts.");
    return true;
}

// Tries in turn the writable store, a fresh one after a damaged file was moved aside, and, for
// reads only, a read-only view. A caller that wants to write gets null instead of a connection
// that cannot.
SqliteLeaderboard::Db SqliteLeaderboard::connect(bool forWriting) {
    if (space_ && !space_->saving()) return forWriting ? nullptr : openReadOnly();
    // The board and its companions are plain files of the game's own, never links.
    for (const char* part : {"", "-wal", "-shm", "-journal"}) {
        if (std::optional<std::string> odd = unusableEntry(file_.string() + part)) {
            why_ = *odd;
            if (!reported_) {
                reported_ = true;
                tell("Scores are not kept this run: " + *odd +
                     "; move it out of the data folder and the board starts again.");
            }
            return nullptr;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    // An index left by an older copy of the game would only hold space: nothing else has the
    // folder while this copy runs.
    std::filesystem::remove(file_.string() + "-shm", ec);
    int code = SQLITE_OK;
    Db db = openFile(code);
    if (code != SQLITE_OK) {
        why_ = plainStoreReason(db.get(), code, "leaderboard file");
        // The low byte of an extended code is the primary one: 267, a kind of SQLITE_CORRUPT,
        // gives 11. Only these two codes mean damaged contents; a locked or read-only file must
        // not be moved aside.
        broken_ = (code & 0xff) == SQLITE_NOTADB || (code & 0xff) == SQLITE_CORRUPT;
        if (broken_) why_ = db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(code);
        // Closed before its files are renamed; why_ already holds its own copy of the message.
        // movedAside_ becomes true only when the move worked, so one object moves at most one file
        // aside.
        db.reset();
        if (broken_ && !movedAside_ && (movedAside_ = moveAside())) {
            db = openFile(code);
            if (code != SQLITE_OK) {
                why_ = plainStoreReason(db.get(), code, "leaderboard file");
                db.reset();
            }
        }
    }
    if (db) {
        // A successful open arms the report again, so a later failure is logged anew.
        reported_ = false;
        return db;
    }
    if (!forWriting)
        if (Db reader = openReadOnly()) return reader;
    cannotOpen();
    return nullptr;
}

void SqliteLeaderboard::cannotOpen() {
    if (reported_) return;
    reported_ = true;
    log_.error("leaderboard: the store " + file_.string() + " cannot be opened (" + why_ +
               "); scores are not kept until it can be.");
}

std::optional<int64_t> SqliteLeaderboard::playerId(sqlite3* db) {
    if (sqlite3_db_readonly(db, "main") != 1) {
        Statement add(db, "INSERT OR IGNORE INTO players(name) VALUES(?1)");
        if (!add) return std::nullopt;
        add.bind(1, player_);
        if (add.step() != SQLITE_DONE) return std::nullopt;
    }
    // The id is looked up rather than taken from the insert, because an ignored insert sets no new
    // row id.
    Statement find(db, "SELECT id FROM players WHERE name = ?1");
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
    // A sign-in tries the store again (a folder made writable meanwhile); a board that can only
    // be read signs in too, so that it can be shown.
    Db db = connect(false);
    signedIn_ = db != nullptr;
    if (db && sqlite3_db_readonly(db.get(), "main") != 1)
        signedIn_ = playerId(db.get()).has_value();
    // flush() opens its own connection, which would find the file locked by this one.
    db.reset();
    if (debug_)
        log_.debug("leaderboard: " + player_ + (signedIn_ ? " signed in" : " not signed in"));
    flush();
    if (done) done(signedIn_);
}

int SqliteLeaderboard::store(sqlite3* db, const Pending& post) {
    // Takes the write lock at once, so a busy file fails here, before anything is inserted. A new
    // player's row and the score then land together or not at all.
    int rc = exec(db, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return rc;
    const std::optional<int64_t> who = playerId(db);
    if (!who) {
        rc = sqlite3_extended_errcode(db);
    } else {
        Statement add(db, "INSERT INTO scores(player, board, score, posted) VALUES(?1,?2,?3,?4)");
        if (!add) {
            rc = sqlite3_extended_errcode(db);
        } else {
            add.bind(1, *who);
            add.bind(2, post.board);
            add.bind(3, post.score);
            add.bind(4, post.posted);
            rc = add.step() == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db);
        }
    }
    if (rc == SQLITE_OK) rc = exec(db, "COMMIT");
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return SQLITE_OK;
    // SQLite rolls back by itself on some errors, such as a full disk; autocommit is then on again
    // and there is nothing left to undo. The result of the rollback is not kept, so rc still names
    // the first failure.
    if (sqlite3_get_autocommit(db) == 0) exec(db, "ROLLBACK");
    return rc;
}

void SqliteLeaderboard::flush() {
    if (pending_.empty()) return;
    if (space_ && !space_->mayWrite(StoreSpace::Writer::leaderboard)) {
        why_ = space_->saving() ? "the disk is full, and the saved progress goes first"
                                : "this run saves nothing in the data folder";
        return;
    }
    Db db = connect(true);
    if (!db) return;
    while (!pending_.empty()) {
        int rc = store(db.get(), pending_.front());
        if (rc != SQLITE_OK && outOfSpace(db.get(), rc)) {
            // The log may hold the space, and the analytics file gives way: then once more.
            sqlite3_wal_checkpoint_v2(db.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                      nullptr);
            if (space_) space_->makeRoom(StoreSpace::Writer::leaderboard);
            rc = store(db.get(), pending_.front());
        }
        if (rc != SQLITE_OK) {
            why_ = plainStoreReason(db.get(), rc, "leaderboard file");
            if (space_) space_->setShort(StoreSpace::Writer::leaderboard, outOfSpace(db.get(), rc));
            if (debug_) log_.debug("leaderboard: post failed: " + why_);
            return;
        }
        pending_.pop_front();
        // Folded into the file at once, so that the log takes no room between posts.
        sqlite3_wal_checkpoint_v2(db.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    if (space_) space_->setShort(StoreSpace::Writer::leaderboard, false);
    reportedKept_ = false;
}

bool SqliteLeaderboard::retryPending() {
    flush();
    return pending_.empty();
}

void SqliteLeaderboard::reportScore(int64_t score, const std::string& id,
                                    std::function<void(bool)> done) {
    // With 1000 posts waiting, a new one pushes out the oldest, and the queue stays at 1000.
    if (pending_.size() >= kMaxPending) {
        pending_.pop_front();
        ++dropped_;
    }
    pending_.push_back({score, id, isoNow()});
    flush();
    // The new post is last in the queue and flush() works from the front, so it is stored exactly
    // when the queue is empty.
    const bool stored = pending_.empty();
    if (!stored && !reportedKept_) {
        reportedKept_ = true;
        if (space_ && !space_->saving())
            tell("Scores are not saved to the leaderboard " + file_.string() + " in this run (" +
                 why_ + "); " + advice() + ".");
        else
            tell("A score could not be saved to the leaderboard " + file_.string() + " (" + why_ +
                 "); the game keeps it and saves it as soon as it can, so " + advice() + ".");
    }
    if (done) done(stored);
}

void SqliteLeaderboard::showLeaderboardUI() {
    // A copy taken now: posts made while the screen is open do not change it.
    screen_ = board(defaultBoard_, 10);
    screenOpen_ = true;
}

BoardView SqliteLeaderboard::board(const std::string& id, int count) {
    BoardView view;
    Db db = connect(false);
    if (!db) return view;
    // Equal scores are ordered by the id of the post that first reached them. If A posts 50 as id
    // 1, B posts 50 as id 2 and A repeats 50 as id 3, A stays ahead with id 1.
    Statement q(db.get(), kBoardQuery);
    if (!q) return view;
    q.bind(1, id);
    for (int rank = 1; q.step() == SQLITE_ROW; ++rank) {
        BoardRow row{.rank = rank,
                     .player = q.text(0),
                     .score = q.integer(1),
                     .date = q.text(2).substr(0, 10),
                     .own = q.text(0) == player_};
        // Copied before the row is moved into top. With count 10 and the player at rank 14, rows
        // 11 to 13 are read and skipped and the loop ends at 14; at rank 3 it ends at row 11.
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
    Db db = connect(false);
    if (!db) return out;
    Statement q(db.get(), "SELECT score FROM scores WHERE board = ?1 ORDER BY id");
    if (!q) return out;
    q.bind(1, id);
    while (q.step() == SQLITE_ROW) out.push_back(q.integer(0));
    return out;
}

}  // namespace gf
