/*
 * Stores queued posts as rows of one SQLite table and account values as key and value pairs in
 * another. open() prepares both tables before a PostOutbox exists, so the methods after it can
 * rely on the schema. A post goes in through push or pushEvent under a fresh random key, is read
 * back by oldest or oldestEvents in id order, and stays until remove is called with its id. Each
 * method prepares its own statement on the shared connection and finalizes it on return.
 */
#include "platform/online/post_outbox.hpp"

#include <sqlite3.h>

#include <fstream>
#include <random>

namespace gf {
namespace {

// Owns one prepared statement for a scope. When preparing fails, s stays null, so callers check
// ok() before binding or stepping; finalizing null does nothing.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Stmt() { sqlite3_finalize(s); }
    bool ok() const { return s != nullptr; }
};

}  // namespace

// Sixteen random bytes become 32 hex digits, high half first: byte 0xaf gives "af". If the device
// cannot be opened or gives fewer than 16 bytes, the whole array is filled again from
// std::random_device.
std::string randomKey() {
    unsigned char b[16] = {};
    std::ifstream urandom("/dev/urandom", std::ios::binary);
    urandom.read(reinterpret_cast<char*>(b), sizeof b);
    if (!urandom) {
        std::random_device rd;
        for (auto& c : b) c = static_cast<unsigned char>(rd());
    }
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : b) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::unique_ptr<PostOutbox> PostOutbox::open(const std::filesystem::path& dataDir,
                                             std::string& why) {
    sqlite3* db = nullptr;
    const std::string path = (dataDir / "online.db").string();
    if (sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. Its message has to be copied
        // before the close, and the handle still has to be closed.
        why = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    // Set before the schema runs, so that a lock held by another connection is waited on for up to
    // two seconds there too.
    sqlite3_busy_timeout(db, 2000);
    char* msg = nullptr;
    const char* schema =
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
        "CREATE TABLE IF NOT EXISTS outbox (id INTEGER PRIMARY KEY, idem_key TEXT NOT NULL, "
        "score INTEGER NOT NULL, seed TEXT NOT NULL, log TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS account (k TEXT PRIMARY KEY, v TEXT NOT NULL);";
    if (sqlite3_exec(db, schema, nullptr, nullptr, &msg) != SQLITE_OK) {
        why = "cannot use " + path + ": " + (msg ? msg : "unknown error");
        sqlite3_free(msg);
        sqlite3_close(db);
        return nullptr;
    }
    // Outboxes from before events were posted hold games only.
    bool hasKind = false;
    {
        // Column 1 of table_info is the column's name. The enclosing block finalizes this
        // statement before the table is altered.
        Stmt cols(db, "PRAGMA table_info(outbox)");
        while (cols.ok() && sqlite3_step(cols.s) == SQLITE_ROW)
            hasKind = hasKind ||
                      std::string(reinterpret_cast<const char*>(sqlite3_column_text(cols.s, 1))) ==
                          "kind";
    }
    // A table just created above has no kind column either, so new files also get it here. The
    // default marks the rows already there as games.
    if (!hasKind &&
        sqlite3_exec(db, "ALTER TABLE outbox ADD COLUMN kind TEXT NOT NULL DEFAULT 'game'", nullptr,
                     nullptr, &msg) != SQLITE_OK) {
        why = "cannot use " + path + ": " + (msg ? msg : "unknown error");
        sqlite3_free(msg);
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<PostOutbox>(new PostOutbox(db));
}

PostOutbox::~PostOutbox() {
    // SQLite refuses to close a connection with unfinalized statements; the ones made here are
    // local to their methods, so they are gone by now.
    sqlite3_close(db_);
}

bool PostOutbox::push(int64_t score, uint64_t seed, const std::string& log) {
    // Leaves kind to its column default, 'game'.
    Stmt st(db_, "INSERT INTO outbox (idem_key, score, seed, log) VALUES (?1, ?2, ?3, ?4)");
    if (!st.ok()) return false;
    // The seed is kept as decimal text because SQLite integers are signed 64-bit:
    // 18446744073709551615 would not fit.
    const std::string key = randomKey(), seedText = std::to_string(seed);
    sqlite3_bind_text(st.s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st.s, 2, score);
    sqlite3_bind_text(st.s, 3, seedText.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st.s, 4, log.data(), int(log.size()), SQLITE_TRANSIENT);
    return sqlite3_step(st.s) == SQLITE_DONE;
}

bool PostOutbox::pushEvent(const std::string& eventJson) {
    // The seed is '0' rather than empty because postOf parses that column as a number for events
    // too.
    Stmt st(
        db_,
        "INSERT INTO outbox (idem_key, score, seed, log, kind) VALUES (?1, 0, '0', ?2, 'event')");
    if (!st.ok()) return false;
    const std::string key = randomKey();
    sqlite3_bind_text(st.s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st.s, 2, eventJson.data(), int(eventJson.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st.s) != SQLITE_DONE) return false;
    // The subquery finds the newest event beyond the limit: with events 1 to 5001 and a limit of
    // 5000 it gives 1, and only that row goes. With 5000 or fewer it gives NULL, which matches
    // nothing. Games are neither counted nor deleted.
    Stmt trim(db_,
              "DELETE FROM outbox WHERE kind = 'event' AND id <= (SELECT id FROM outbox WHERE "
              "kind = 'event' ORDER BY id DESC LIMIT 1 OFFSET ?1)");
    // The event is already stored, so a failed trim does not change the result; the next
    // successful one clears the whole excess.
    if (trim.ok()) {
        sqlite3_bind_int64(trim.s, 1, kMaxEvents);
        sqlite3_step(trim.s);
    }
    return true;
}

namespace {

// Reads columns by position, so both SELECTs that feed it must keep the order id, idem_key, score,
// seed, log, kind. Text is copied out because SQLite's pointers die with the statement.
QueuedPost postOf(sqlite3_stmt* s) {
    QueuedPost p;
    p.id = sqlite3_column_int64(s, 0);
    p.key = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    p.score = sqlite3_column_int64(s, 2);
    p.seed = std::stoull(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
    p.log.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, 4)),
                 size_t(sqlite3_column_bytes(s, 4)));
    p.event = std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 5))) == "event";
    return p;
}

}  // namespace

std::optional<QueuedPost> PostOutbox::oldest() {
    Stmt st(db_, "SELECT id, idem_key, score, seed, log, kind FROM outbox ORDER BY id LIMIT 1");
    if (!st.ok() || sqlite3_step(st.s) != SQLITE_ROW) return std::nullopt;
    return postOf(st.s);
}

std::vector<QueuedPost> PostOutbox::oldestEvents(int64_t most) {
    // Stopping at the first game keeps a batch from overtaking it: with events 3 and 4, game 5 and
    // event 6, only 3 and 4 are returned. With no game waiting, the largest 64-bit integer stands
    // in as the bound.
    Stmt st(db_,
            "SELECT id, idem_key, score, seed, log, kind FROM outbox WHERE kind = 'event' AND id < "
            "COALESCE((SELECT MIN(id) FROM outbox WHERE kind = 'game'), 9223372036854775807) "
            "ORDER BY id LIMIT ?1");
    std::vector<QueuedPost> out;
    if (!st.ok()) return out;
    sqlite3_bind_int64(st.s, 1, most);
    while (sqlite3_step(st.s) == SQLITE_ROW) out.push_back(postOf(st.s));
    return out;
}

// A failure is not reported: the row stays and oldest() can return it again, under the same key.
void PostOutbox::remove(int64_t id) {
    Stmt st(db_, "DELETE FROM outbox WHERE id = ?1");
    if (!st.ok()) return;
    sqlite3_bind_int64(st.s, 1, id);
    sqlite3_step(st.s);
}

int64_t PostOutbox::count() {
    Stmt st(db_, "SELECT COUNT(*) FROM outbox WHERE kind = 'game'");
    // A failed query also gives 0, so zero does not prove that the queue is empty.
    return st.ok() && sqlite3_step(st.s) == SQLITE_ROW ? sqlite3_column_int64(st.s, 0) : 0;
}

int64_t PostOutbox::countAll() {
    Stmt st(db_, "SELECT COUNT(*) FROM outbox");
    return st.ok() && sqlite3_step(st.s) == SQLITE_ROW ? sqlite3_column_int64(st.s, 0) : 0;
}

std::string PostOutbox::value(const std::string& key) {
    Stmt st(db_, "SELECT v FROM account WHERE k = ?1");
    if (!st.ok()) return "";
    sqlite3_bind_text(st.s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    // A failed read looks the same to the caller as a key that was never set.
    if (sqlite3_step(st.s) != SQLITE_ROW) return "";
    return reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0));
}

void PostOutbox::setValue(const std::string& key, const std::string& value) {
    // Inserts the key or, when it exists, replaces its value in the same statement; excluded.v is
    // the value this insert brought.
    Stmt st(
        db_,
        "INSERT INTO account (k, v) VALUES (?1, ?2) ON CONFLICT (k) DO UPDATE SET v = excluded.v");
    if (!st.ok()) return;
    sqlite3_bind_text(st.s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st.s, 2, value.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st.s);
}

}  // namespace gf
