// PostgreSQL through libpqxx. Statements are prepared by name on first use; parameters go as
// text beside the statement, never inside it.
#include <pqxx/pqxx>

#include <array>

#include "server/sql_connection.hpp"

namespace gfs {
namespace {

// Worth a retry on a fresh connection: the server went away or restarts, two transactions
// collided, or a commit's outcome is unknown (every write of ours can be repeated safely).
bool transientState(const std::string& state) {
    return state.rfind("08", 0) == 0 || state == "40001" || state == "40P01" ||
           state.rfind("57P", 0) == 0 || state == "53300";
}

[[noreturn]] void rethrowAsSqlError() {
    try {
        throw;
    } catch (const pqxx::broken_connection& e) {
        throw SqlError(std::string("postgresql: connection lost: ") + e.what(), true);
    } catch (const pqxx::in_doubt_error& e) {
        throw SqlError(std::string("postgresql: ") + e.what(), true);
    } catch (const pqxx::sql_error& e) {
        throw SqlError(std::string("postgresql: ") + e.what(), transientState(e.sqlstate()));
    } catch (const std::exception& e) {
        throw SqlError(std::string("postgresql: ") + e.what(), false);
    }
}

class PgConnection final : public SqlConnection {
  public:
    explicit PgConnection(const std::string& url) {
        try {
            conn_ = std::make_unique<pqxx::connection>(url);
            // Our statements are short and keyed. The plan made once for a prepared statement
            // is the right one for any value; left to choose, PostgreSQL plans again at every
            // run of one with a LIMIT parameter (it cannot cost the plan made for any LIMIT),
            // which costs more than running it, and starts worker processes for ten rows.
            pqxx::nontransaction tx(*conn_);
            tx.exec(
                "SET plan_cache_mode = force_generic_plan; "
                "SET max_parallel_workers_per_gather = 0");
        } catch (...) {
            rethrowAsSqlError();
        }
    }
    ~PgConnection() override {
        work_.reset();
        try {
            if (conn_) conn_->disconnect();
        } catch (...) {
        }
    }

    Dialect dialect() const override { return Dialect::Postgres; }
    bool healthy() const override { return conn_ && conn_->is_open() && !broken_; }

    void begin() override {
        guard([&] { work_ = std::make_unique<pqxx::work>(*conn_); });
    }
    void commit() override {
        guard([&] {
            work_->commit();
            work_.reset();
        });
    }
    void rollback() override {
        try {
            if (work_) work_->abort();
        } catch (...) {
        }
        work_.reset();
    }

    void execScript(const std::string& sql) override {
        guard([&] {
            if (work_) {
                work_->exec(sql);
            } else {
                pqxx::nontransaction tx(*conn_);
                tx.exec(sql);
            }
        });
    }

    SqlRows run(Stmt id, const std::vector<SqlValue>& params) override {
        SqlRows rows;
        guard([&] {
            prepare(id);
            std::vector<std::string> texts(params.size());
            std::vector<const char*> args(params.size(), nullptr);
            for (size_t i = 0; i < params.size(); ++i) {
                if (auto* n = std::get_if<int64_t>(&params[i]))
                    texts[i] = std::to_string(*n);
                else if (auto* s = std::get_if<std::string>(&params[i]))
                    texts[i] = *s;
                else
                    continue;
                args[i] = texts[i].c_str();
            }
            const std::string name(statementName(id));
            pqxx::result r;
            if (work_) {
                r = work_->exec_prepared(name, pqxx::prepare::make_dynamic_params(args));
            } else {
                pqxx::nontransaction tx(*conn_);
                r = tx.exec_prepared(name, pqxx::prepare::make_dynamic_params(args));
            }
            rows.reserve(r.size());
            for (const auto& row : r) {
                SqlRow out;
                out.cells.reserve(row.size());
                for (const auto& field : row) {
                    if (field.is_null())
                        out.cells.emplace_back();
                    else
                        out.cells.emplace_back(std::string(field.c_str(), field.size()));
                }
                rows.push_back(std::move(out));
            }
        });
        return rows;
    }

  private:
    void prepare(Stmt id) {
        if (prepared_[size_t(id)]) return;
        conn_->prepare(std::string(statementName(id)),
                       std::string(statementText(id, Dialect::Postgres)));
        prepared_[size_t(id)] = true;
    }

    template <class F>
    void guard(F&& f) {
        try {
            f();
        } catch (...) {
            try {
                rethrowAsSqlError();
            } catch (const SqlError& e) {
                if (e.transient()) broken_ = true;
                throw;
            }
        }
    }

    std::unique_ptr<pqxx::connection> conn_;
    std::unique_ptr<pqxx::work> work_;
    std::array<bool, size_t(Stmt::Count)> prepared_{};
    bool broken_ = false;
};

}  // namespace

std::unique_ptr<SqlConnection> openPostgres(const std::string& url) {
    return std::make_unique<PgConnection>(url);
}

}  // namespace gfs
