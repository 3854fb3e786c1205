#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/memory_settings.hpp"
#include "platform/core/settings.hpp"
#include "platform/storage/store_space.hpp"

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
    // settings.db.broken-<YYYYmmdd-HHMMSS> and a fresh store starts (rows of a wrong table that
    // still read as key and whole number are carried over). A store that can be read but not
    // written (a read-only file or folder, a full disk) is read and played from memory; a data
    // folder that cannot be used at all, or a folder or dangling link named settings.db, gives
    // empty settings in memory. Each is reported in one line that says why and what to do.
    // `space` is the small-disk policy shared with the leaderboard and the analytics file (none:
    // the store keeps to itself).
    static std::unique_ptr<Settings> open(const std::filesystem::path& dataDir, Report report,
                                          std::shared_ptr<StoreSpace> space = {});

    // The saved progress read without writing a byte, into settings kept in memory: for a run
    // that must not open the store (its data folder cannot be locked). Empty settings when it
    // cannot be read; nothing is reported.
    static std::unique_ptr<Settings> snapshot(const std::filesystem::path& dataDir);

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
        std::string why;  // the plain reason, for the report
    };

    SqliteSettings(std::filesystem::path file, Report report);
    Outcome load();
    Outcome checkSchema(bool& hasTable);
    Outcome readRows();
    void salvageRows();
    Outcome prepareStatements();
    Outcome failure(int code) const;
    // Writes the dirty keys in one transaction; SQLITE_OK or the failing code.
    int writeDirty();
    // The rows of a store that cannot be written, read without writing a byte.
    static bool readOnly(const std::filesystem::path& file, MemorySettings& into);

    std::filesystem::path file_;
    Report report_;
    std::shared_ptr<StoreSpace> space_;
    MemorySettings values_;
    std::set<std::string, std::less<>> dirty_;
    // Rows of a table with the wrong columns that still read as key and whole number.
    std::vector<std::pair<std::string, int32_t>> salvaged_;
    bool reportedCommitFailure_ = false;
    // Declared before the statements so that they are finalized before the database closes.
    DbHandle db_;
    StatementHandle begin_;
    StatementHandle upsert_;
    StatementHandle end_;
    StatementHandle rollback_;
};

}  // namespace gf
