#pragma once
// One connection to the board's database, SQLite or PostgreSQL, behind one small interface. Both
// run the same statements (sql_statements.hpp), prepared once per connection and run with bound
// parameters only: no text from outside is ever part of a statement.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "server/sql_statements.hpp"

namespace gfs {

using SqlValue = std::variant<std::monostate, int64_t, std::string>;

struct SqlRow {
    std::vector<std::optional<std::string>> cells;
    bool isNull(size_t i) const { return !cells.at(i).has_value(); }
    std::string text(size_t i) const { return cells.at(i).value_or(""); }
    int64_t integer(size_t i) const;
};
using SqlRows = std::vector<SqlRow>;

// A failure of the database. `transient` ones (the server went away, the file is busy, two
// writers collided) are worth trying again on a fresh connection; the rest are faults.
class SqlError : public std::runtime_error {
  public:
    SqlError(const std::string& what, bool transient)
        : std::runtime_error(what), transient_(transient) {}
    bool transient() const { return transient_; }

  private:
    bool transient_;
};

class SqlConnection {
  public:
    virtual ~SqlConnection() = default;
    virtual Dialect dialect() const = 0;
    // A transaction that takes the write lock at once (SQLite) or a plain one (PostgreSQL).
    virtual void begin() = 0;
    // A transaction that only reads: on SQLite it waits for no writer (WAL).
    virtual void beginRead() { begin(); }
    virtual void commit() = 0;
    virtual void rollback() = 0;  // never throws
    // Prepares the statement on its first use on this connection (after the migrations made the
    // tables it names) and runs it with the parameters bound.
    virtual SqlRows run(Stmt stmt, const std::vector<SqlValue>& params) = 0;
    // Schema changes only: text of our own migrations, no parameters.
    virtual void execScript(const std::string& sql) = 0;
    virtual bool healthy() const = 0;
};

// "postgresql://..." (or "postgres://...") opens PostgreSQL; an empty URL opens (and makes)
// board.db in the data folder. Throws SqlError.
std::unique_ptr<SqlConnection> openSqlConnection(const std::string& dbUrl,
                                                 const std::string& dataDir);
std::unique_ptr<SqlConnection> openSqlite(const std::string& path);
std::unique_ptr<SqlConnection> openPostgres(const std::string& url);

}  // namespace gfs
