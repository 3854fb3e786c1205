// The embedded database: one SQLite file in WAL mode, shared by any number of connections and
// processes on one machine. Writers take the lock when their transaction begins, so the claim of
// a queued game (a select and an update) is never split by another writer.
#include <sqlite3.h>

#include <array>
#include <filesystem>

#include "server/sql_connection.hpp"

namespace gfs {
namespace {

bool transientCode(int rc) {
    // Extended result codes keep the primary code in their low byte: SQLITE_BUSY_SNAPSHOT, 517,
    // masks down to 5, SQLITE_BUSY, and so counts as transient.
    rc &= 0xff;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

class SqliteConnection final : public SqlConnection {
  public:
    explicit SqliteConnection(const std::string& path) {
        int rc = sqlite3_open_v2(path.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        // A failed open usually still hands back a handle, which holds the message. It has to be
        // closed here, after the message is copied, because the destructor does not run when a
        // constructor throws.
        if (rc != SQLITE_OK) {
            std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw SqlError("cannot open " + path + ": " + why, false);
        }
        sqlite3_busy_timeout(db_, 10000);
        execScript("PRAGMA journal_mode=WAL");
        execScript("PRAGMA synchronous=NORMAL");
        // SQLite keeps this setting per connection, not in the file, so each new connection has to
        // turn it on.
        execScript("PRAGMA foreign_keys=ON");
    }
    ~SqliteConnection() override {
        // Statements go first, because sqlite3_close refuses to close a handle that still has
        // some. Slots never used are null, which finalize ignores.
        for (sqlite3_stmt* s : prepared_) sqlite3_finalize(s);
        sqlite3_close(db_);
    }

    Dialect dialect() const override { return Dialect::Sqlite; }
    // With a plain BEGIN, a transaction that read first and wrote later could be refused as busy
    // once another connection had written in between.
    void begin() override { execScript("BEGIN IMMEDIATE"); }
    void beginRead() override { execScript("BEGIN"); }
    void commit() override { execScript("COMMIT"); }
    void rollback() override {
        // SQLite ends some transactions itself after an error; autocommit is then back on and
        // there is nothing to roll back. The result is ignored, so nothing throws.
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool healthy() const override { return db_ != nullptr; }

    void execScript(const std::string& sql) override {
        char* msg = nullptr;
        int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg);
        if (rc != SQLITE_OK) {
            std::string why = msg ? msg : sqlite3_errstr(rc);
            sqlite3_free(msg);
            throw SqlError("sqlite: " + why, transientCode(rc));
        }
    }

    SqlRows run(Stmt id, const std::vector<SqlValue>& params) override {
        sqlite3_stmt* st = statement(id);
        sqlite3_reset(st);
        // A reset keeps the old bindings. Clearing them makes a parameter the caller leaves out
        // NULL instead of the previous call's value.
        sqlite3_clear_bindings(st);
        for (size_t i = 0; i < params.size(); ++i) {
            // SQLite treats $1 as a name and numbers parameters by first appearance: in "SET name
            // = $2 WHERE id = $1", $2 has index 1. Binding by position would swap the two, so the
            // index is looked up.
            const std::string name = "$" + std::to_string(i + 1);
            int at = sqlite3_bind_parameter_index(st, name.c_str());
            if (at == 0) throw SqlError("sqlite: no parameter " + name, false);
            int rc = SQLITE_OK;
            if (auto* n = std::get_if<int64_t>(&params[i]))
                rc = sqlite3_bind_int64(st, at, *n);
            else if (auto* s = std::get_if<std::string>(&params[i]))
                rc = sqlite3_bind_text(st, at, s->data(), int(s->size()), SQLITE_TRANSIENT);
            else
                rc = sqlite3_bind_null(st, at);
            if (rc != SQLITE_OK)
                throw SqlError("sqlite: bind: " + std::string(sqlite3_errstr(rc)), false);
        }
        SqlRows rows;
        for (;;) {
            int rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) {
                // The message is copied before the reset, which also ends the failed statement so
                // that it holds no lock.
                std::string why = sqlite3_errmsg(db_);
                sqlite3_reset(st);
                throw SqlError("sqlite: " + why, transientCode(rc));
            }
            SqlRow row;
            const int n = sqlite3_column_count(st);
            row.cells.reserve(size_t(n));
            for (int c = 0; c < n; ++c) {
                // The type is asked before the text is fetched, because that fetch may convert the
                // value. Numbers become decimal text here, and SqlRow::integer parses them back.
                if (sqlite3_column_type(st, c) == SQLITE_NULL) {
                    row.cells.emplace_back();
                } else {
                    // The order matters: sqlite3_column_bytes gives the length of the text that
                    // sqlite3_column_text has just made. Using that length keeps embedded zero
                    // bytes.
                    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                    row.cells.emplace_back(std::string(p, size_t(sqlite3_column_bytes(st, c))));
                }
            }
            rows.push_back(std::move(row));
        }
        sqlite3_reset(st);
        return rows;
    }

  private:
    sqlite3_stmt* statement(Stmt id) {
        // A reference to the slot, so that preparing the statement also caches it for later runs.
        sqlite3_stmt*& st = prepared_[size_t(id)];
        if (st) return st;
        const std::string_view text = statementText(id, Dialect::Sqlite);
        int rc = sqlite3_prepare_v3(db_, text.data(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                                    &st, nullptr);
        if (rc != SQLITE_OK) {
            // An empty slot makes the next call prepare the statement again.
            st = nullptr;
            throw SqlError(
                "sqlite: prepare " + std::string(statementName(id)) + ": " + sqlite3_errmsg(db_),
                transientCode(rc));
        }
        return st;
    }

    sqlite3* db_ = nullptr;
    std::array<sqlite3_stmt*, size_t(Stmt::Count)> prepared_{};
};

}  // namespace

// NULL reads as 0, so a caller that must tell them apart asks isNull first. Text that does not
// start with a number makes std::stoll throw, and that is not an SqlError.
int64_t SqlRow::integer(size_t i) const {
    const auto& c = cells.at(i);
    if (!c) return 0;
    return std::stoll(*c);
}

std::unique_ptr<SqlConnection> openSqlite(const std::string& path) {
    return std::make_unique<SqliteConnection>(path);
}

std::unique_ptr<SqlConnection> openSqlConnection(const std::string& dbUrl,
                                                 const std::string& dataDir) {
    // rfind from position 0 tests the prefix only. Text that is neither empty nor such an address
    // is refused, so a mistyped one never opens board.db instead.
    if (dbUrl.rfind("postgresql://", 0) == 0 || dbUrl.rfind("postgres://", 0) == 0)
        return openPostgres(dbUrl);
    if (!dbUrl.empty())
        throw SqlError("--db takes a postgresql:// address; leave it out for the SQLite file",
                       false);
    return openSqlite((std::filesystem::path(dataDir) / "board.db").string());
}

}  // namespace gfs
