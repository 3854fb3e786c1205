#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/memory_settings.hpp"
#include "platform/core/settings.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace gf {

// Settings kept in dataDir/settings.db: one table (key TEXT PRIMARY KEY, value INTEGER) in WAL
// mode. Every row is read into memory at open; reads never touch the disk, and commit() writes
// only the keys set since the last commit, in one transaction.
class SqliteSettings final : public Settings {
  public:
    // Receives the one-line messages that reach the player.
    using Report = std::function<void(std::string_view)>;

    // Never throws. A settings file that is not a readable store is moved aside to
    // settings.db.broken-<YYYYmmdd-HHMMSS> and a fresh store starts; a data folder that cannot be
    // created or written gives settings that live in memory for this run. Both are reported.
    static std::unique_ptr<Settings> open(const std::filesystem::path& dataDir, Report report);

    ~SqliteSettings() override;

    int32_t get(std::string_view key) const override { return values_.get(key); }
    void set(std::string_view key, int32_t value) override;
    void commit() override;
    std::vector<std::pair<std::string, int32_t>> all() const override { return values_.all(); }

  private:
    struct CloseDb {
        void operator()(sqlite3* db) const;
    };
    struct FinalizeStatement {
        void operator()(sqlite3_stmt* statement) const;
    };
    using DbHandle = std::unique_ptr<sqlite3, CloseDb>;
    using StatementHandle = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

    enum class Trouble { none, broken, unusable };
    struct Outcome {
        Trouble trouble = Trouble::none;
        std::string why;  // SQLite's own words, for the report
    };

    SqliteSettings(std::filesystem::path file, Report report);
    Outcome load();
    Outcome checkSchema(bool& hasTable);
    Outcome readRows();
    Outcome prepareStatements();
    Outcome failure(int code) const;

    std::filesystem::path file_;
    Report report_;
    MemorySettings values_;
    std::set<std::string, std::less<>> dirty_;
    bool reportedCommitFailure_ = false;
    // Declared before the statements so that they are finalized before the database closes.
    DbHandle db_;
    StatementHandle begin_;
    StatementHandle upsert_;
    StatementHandle end_;
    StatementHandle rollback_;
};

}  // namespace gf
