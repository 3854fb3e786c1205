#include "platform/storage/sqlite_settings.hpp"

#include <sqlite3.h>
#include <strings.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/storage/data_file.hpp"

namespace gf {
namespace {

namespace fs = std::filesystem;

// The files SQLite may keep next to the store; they belong to it and move with it.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// Another copy of the game may hold the write lock for a moment; wait this long, in ms.
constexpr int kBusyTimeoutMs = 250;

// The WAL is checkpointed into the store after every commit that leaves this many pages in it,
// and cut back to kJournalLimit bytes, so that the few KB of settings keep saving on a volume
// that has little more than that free.
constexpr int kCheckpointPages = 1;
constexpr int kJournalLimit = 16 * 1024;

// SQLite's reason in plain words: what the disk or the file said, not "disk I/O error".
std::string plainReason(sqlite3* db, int code) {
    return plainStoreReason(db, code, "settings file");
}

// What to do about a commit that failed for that reason.
std::string commitAdvice(int code, std::string_view reason) {
    const int primary = code & 0xff;
    if (reason == "the disk is full") return "free some disk space";
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return "close the other program that has it open";
    if (reason.find("read-only") != std::string_view::npos) return "make it writable";
    return "check the disk";
}

// A folder, a link, a FIFO or another non-file where the store or one of its companions should
// be, in words that say what is there and what to do; nothing when all are files or absent.
std::optional<std::string> oddEntry(const fs::path& file) {
    std::error_code ec;
    const fs::file_status own = fs::symlink_status(file, ec);
    if (!ec && own.type() == fs::file_type::symlink &&
        fs::status(file, ec).type() == fs::file_type::not_found) {
        const fs::path to = fs::read_symlink(file, ec);
        return file.string() + " is a link to " + to.string() +
               ", which does not exist; remove the link and the game starts fresh settings, or "
               "put the settings file itself in its place";
    }
    if (!ec && own.type() == fs::file_type::directory)
        return file.string() +
               " is a folder, not the settings file; move it out of the data folder and the game "
               "starts fresh settings";
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        if (std::optional<std::string> odd = unusableEntry(file.string() + suffix))
            return *odd +
                   "; the game writes only its own files, so move it out of the data "
                   "folder (put the settings file itself in its place)";
    }
    return std::nullopt;
}

std::string unsavedMessage(const fs::path& dataDir, std::string_view why) {
    return "Progress will not be saved this run because the data folder " + dataDir.string() +
           " cannot be used (" + std::string(why) +
           "); start the game with --data-dir set to a folder you can write to.";
}

std::string timeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

fs::path withSuffix(const fs::path& file, std::string_view suffix) {
    return fs::path(file.string() + std::string(suffix));
}

bool anyExists(const fs::path& base) {
    std::error_code ec;
    if (fs::exists(base, ec)) return true;
    for (const char* suffix : kCompanionSuffixes) {
        if (fs::exists(withSuffix(base, suffix), ec)) return true;
    }
    return false;
}

// Renames the store and its companion files aside, keeping every byte. A rename never replaces
// an earlier broken copy: a second one in the same second gets a counter.
std::optional<fs::path> moveAside(const fs::path& file, std::string& why) {
    const std::string base = file.string() + ".broken-" + timeStamp();
    fs::path target = base;
    for (int n = 2; anyExists(target); ++n) target = base + "-" + std::to_string(n);

    std::error_code ec;
    fs::rename(file, target, ec);
    if (ec) {
        why = ec.message();
        return std::nullopt;
    }
    for (const char* suffix : kCompanionSuffixes) {
        const fs::path companion = withSuffix(file, suffix);
        if (!fs::exists(companion, ec)) continue;
        // A log left behind would be replayed into the fresh store, so failing here fails all.
        fs::rename(companion, withSuffix(target, suffix), ec);
        if (ec) {
            why = ec.message();
            return std::nullopt;
        }
    }
    return target;
}

// True for a missing or empty file (SQLite starts those afresh) and for one that opens with
// SQLite's magic string.
bool hasStoreHeader(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec || size == 0) return true;
    constexpr std::string_view magic("SQLite format 3\0", 16);
    char head[16] = {};
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr) return true;  // SQLite's own open will say why
    const size_t got = std::fread(head, 1, sizeof head, in);
    std::fclose(in);
    return std::string_view(head, got) == magic;
}

int32_t clampToInt32(sqlite3_int64 value, int& clamped) {
    constexpr sqlite3_int64 lo = std::numeric_limits<int32_t>::min();
    constexpr sqlite3_int64 hi = std::numeric_limits<int32_t>::max();
    if (value < lo || value > hi) ++clamped;
    return static_cast<int32_t>(value < lo ? lo : value > hi ? hi : value);
}

}  // namespace

void SqliteSettings::CloseDb::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

void SqliteSettings::FinalizeStatement::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

SqliteSettings::SqliteSettings(std::filesystem::path file, Report report)
    : file_(std::move(file)), report_(std::move(report)) {}

SqliteSettings::~SqliteSettings() = default;

std::unique_ptr<Settings> SqliteSettings::open(const std::filesystem::path& dataDir, Report report,
                                               std::shared_ptr<StoreSpace> space) {
    if (!report) report = [](std::string_view) {};
    try {
        std::error_code ec;
        fs::create_directories(dataDir, ec);
        if (ec) {
            report(unsavedMessage(dataDir, ec.message()));
            return std::make_unique<MemorySettings>();
        }
        const fs::path file = dataDir / "settings.db";
        if (std::optional<std::string> odd = oddEntry(file)) {
            report("Progress will not be saved this run: " + *odd + ".");
            return std::make_unique<MemorySettings>();
        }
        std::unique_ptr<SqliteSettings> store(new SqliteSettings(file, report));
        Outcome outcome = store->load();
        if (outcome.trouble == Trouble::broken) {
            const auto salvaged = std::move(store->salvaged_);
            store.reset();  // closed before its files move
            std::string why;
            const std::optional<fs::path> moved = moveAside(file, why);
            if (!moved) {
                report(unsavedMessage(dataDir, "the unreadable settings file " + file.string() +
                                                   " could not be moved aside: " + why));
                return std::make_unique<MemorySettings>();
            }
            const std::string carried = salvaged.empty()
                                            ? ""
                                            : "; its " + std::to_string(salvaged.size()) +
                                                  " readable value(s) were carried over";
            report("The saved settings in " + file.string() + " could not be read (" + outcome.why +
                   "), so the file was moved to " + moved->string() +
                   " and the game starts with fresh settings" + carried + ".");
            store.reset(new SqliteSettings(file, report));
            outcome = store->load();
            if (outcome.trouble == Trouble::none && !salvaged.empty()) {
                for (const auto& [key, value] : salvaged) store->set(key, value);
                store->commit();
            }
        }
        if (outcome.trouble == Trouble::none) store->space_ = std::move(space);
        if (outcome.trouble != Trouble::none) {
            store.reset();
            // Saved progress that can still be read is played; only new progress is lost.
            auto values = std::make_unique<MemorySettings>();
            if (readOnly(file, *values)) {
                report("Progress will not be saved this run because " + outcome.why + " (" +
                       file.string() +
                       "); the saved progress is played as it is. Free some space or make the "
                       "folder writable, or start the game with --data-dir set to another "
                       "folder.");
            } else {
                report(unsavedMessage(dataDir, outcome.why));
            }
            return values;
        }
        return store;
    } catch (const std::exception& e) {
        report(unsavedMessage(dataDir, e.what()));
        return std::make_unique<MemorySettings>();
    }
}

std::unique_ptr<Settings> SqliteSettings::snapshot(const std::filesystem::path& dataDir) {
    auto values = std::make_unique<MemorySettings>();
    try {
        const fs::path file = dataDir / "settings.db";
        if (!oddEntry(file)) readOnly(file, *values);
    } catch (const std::exception&) {
    }
    return values;
}

// Opens without writing anything (no log, no schema): first as a plain read-only reader, which
// also reads a log left by a crash; then as an immutable file, for a folder where SQLite cannot
// even keep its shared-memory index.
bool SqliteSettings::readOnly(const std::filesystem::path& file, MemorySettings& into) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(file, ec)) || fs::file_size(file, ec) == 0 ||
        !hasStoreHeader(file))
        return false;
    const std::vector<std::string> names = readOnlyStoreUris(file);
    for (const std::string& name : names) {
        SqliteSettings reader(file, {});
        sqlite3* raw = nullptr;
        const int rc =
            sqlite3_open_v2(name.c_str(), &raw,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr);
        reader.db_.reset(raw);
        if (rc != SQLITE_OK) continue;
        bool hasTable = false;
        if (reader.checkSchema(hasTable).trouble != Trouble::none) continue;
        if (hasTable && reader.readRows().trouble != Trouble::none) continue;
        for (const auto& [key, value] : reader.values_.all()) into.set(key, value);
        return true;
    }
    return false;
}

SqliteSettings::Outcome SqliteSettings::failure(int code) const {
    const int primary = code & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
        return {Trouble::broken, db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(code)};
    return {Trouble::unusable, plainReason(db_.get(), code)};
}

SqliteSettings::Outcome SqliteSettings::load() {
    // Foreign bytes are caught before SQLite sees them: opening such a file lets SQLite reset a
    // -wal file it finds next to it, and those bytes must reach the broken copy untouched.
    if (!hasStoreHeader(file_)) return {Trouble::broken, "it is not an SQLite database"};
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(file_.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    db_.reset(raw);  // a failed open still hands back a handle to close
    if (opened != SQLITE_OK) return failure(opened);
    if (sqlite3_db_readonly(db_.get(), "main") == 1) {
        return {Trouble::unusable, "the settings file or its folder is read-only"};
    }
    sqlite3_extended_result_codes(db_.get(), 1);
    sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);

    // A damaged page shows up as anything but a single "ok".
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db_.get(), "PRAGMA integrity_check", -1, &check, nullptr);
    StatementHandle integrity(check);
    if (rc != SQLITE_OK) return failure(rc);
    rc = sqlite3_step(check);
    if (rc != SQLITE_ROW) return failure(rc);
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    if (verdict == nullptr || std::string_view(verdict) != "ok") {
        return {Trouble::broken, verdict != nullptr ? verdict : "integrity check failed"};
    }
    integrity.reset();

    // Everything up to here only reads, so a file found wrong is moved aside exactly as it was.
    bool hasTable = false;
    if (Outcome schema = checkSchema(hasTable); schema.trouble != Trouble::none) return schema;
    if (hasTable) {
        if (Outcome rows = readRows(); rows.trouble != Trouble::none) return rows;
    }

    // A new store takes small pages: a commit then logs a few KB, not a few 4 KB pages, and the
    // file shares a small disk with the leaderboard.
    if (!hasTable) {
        rc = sqlite3_exec(db_.get(), "PRAGMA page_size=1024", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return failure(rc);
    }
    sqlite3_stmt* mode = nullptr;
    rc = sqlite3_prepare_v2(db_.get(), "PRAGMA journal_mode=WAL", -1, &mode, nullptr);
    StatementHandle journal(mode);
    if (rc != SQLITE_OK) return failure(rc);
    rc = sqlite3_step(mode);
    if (rc != SQLITE_ROW) return failure(rc);
    const auto* chosen = reinterpret_cast<const char*>(sqlite3_column_text(mode, 0));
    if (chosen == nullptr || strcasecmp(chosen, "wal") != 0) {
        return {Trouble::unusable, "the folder does not allow SQLite's write-ahead log"};
    }
    journal.reset();

    // In WAL mode NORMAL already survives the process being killed: a commit has written its
    // frames into the -wal file before it returns, and the kernel keeps them whatever happens to
    // the process. FULL also syncs the log at each commit, so a commit survives a power cut or an
    // OS crash too. The sync costs only frames that changed something (a star, a purchase), never
    // idle frames, so FULL it is.
    rc = sqlite3_exec(db_.get(), "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failure(rc);
    const std::string limit = "PRAGMA journal_size_limit=" + std::to_string(kJournalLimit);
    rc = sqlite3_exec(db_.get(), limit.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failure(rc);
    sqlite3_wal_autocheckpoint(db_.get(), kCheckpointPages);

    if (!hasTable) {
        rc = sqlite3_exec(db_.get(), "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER)",
                          nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return failure(rc);
    }
    return prepareStatements();
}

SqliteSettings::Outcome SqliteSettings::checkSchema(bool& hasTable) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db_.get(), "PRAGMA table_info(settings)", -1, &raw, nullptr);
    StatementHandle columns(raw);
    if (rc != SQLITE_OK) return failure(rc);

    // Exactly (key TEXT PRIMARY KEY, value INTEGER): name, declared type and primary-key flag.
    struct Column {
        const char* name;
        const char* type;
        int pk;
    };
    constexpr Column expected[] = {{"key", "TEXT", 1}, {"value", "INTEGER", 0}};
    int count = 0;
    bool matches = true;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(raw, 2));
        const int pk = sqlite3_column_int(raw, 5);
        matches = matches && count < 2 && name != nullptr && type != nullptr &&
                  strcasecmp(name, expected[count].name) == 0 &&
                  strcasecmp(type, expected[count].type) == 0 && pk == expected[count].pk;
        ++count;
    }
    if (rc != SQLITE_DONE) return failure(rc);
    hasTable = count > 0;
    if (hasTable && (!matches || count != 2)) {
        salvageRows();
        return {Trouble::broken, "its settings table does not have the columns key and value"};
    }
    return {};
}

SqliteSettings::Outcome SqliteSettings::readRows() {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db_.get(), "SELECT key, value FROM settings", -1, &raw, nullptr);
    StatementHandle rows(raw);
    if (rc != SQLITE_OK) return failure(rc);

    // A hand-edited file may hold anything. Whole numbers beyond 32 bits are clamped to the
    // nearest 32-bit value, so a huge balance stays huge instead of wrapping negative; text,
    // fractions, blobs and NULLs are ignored and the key reads 0 until the game writes it.
    int clamped = 0;
    int ignored = 0;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        if (key == nullptr || sqlite3_column_type(raw, 1) != SQLITE_INTEGER) {
            ++ignored;
            continue;
        }
        const std::string_view name(key, static_cast<size_t>(sqlite3_column_bytes(raw, 0)));
        values_.set(name, clampToInt32(sqlite3_column_int64(raw, 1), clamped));
    }
    if (rc != SQLITE_DONE) return failure(rc);
    if (clamped > 0 || ignored > 0) {
        std::fprintf(stderr,
                     "settings: %s: %d value(s) beyond 32 bits clamped, %d row(s) that are not "
                     "whole numbers ignored\n",
                     file_.c_str(), clamped, ignored);
    }
    return {};
}

// From a table with other columns: the columns named key and value, else the first two; a row
// counts when its key is text and its value a whole number (stored as one, or as its digits).
void SqliteSettings::salvageRows() {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), "SELECT key, value FROM settings", -1, &raw, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(raw);
        raw = nullptr;
        if (sqlite3_prepare_v2(db_.get(), "SELECT * FROM settings", -1, &raw, nullptr) !=
            SQLITE_OK) {
            sqlite3_finalize(raw);
            return;
        }
    }
    StatementHandle rows(raw);
    if (sqlite3_column_count(raw) < 2) return;
    int clamped = 0;
    while (sqlite3_step(raw) == SQLITE_ROW) {
        if (sqlite3_column_type(raw, 0) != SQLITE_TEXT) continue;
        const std::string key(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)),
                              static_cast<size_t>(sqlite3_column_bytes(raw, 0)));
        sqlite3_int64 value = 0;
        const int type = sqlite3_column_type(raw, 1);
        if (type == SQLITE_INTEGER) {
            value = sqlite3_column_int64(raw, 1);
        } else if (type == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
            const char* end = text + sqlite3_column_bytes(raw, 1);
            auto [at, ec] = std::from_chars(text, end, value);
            if (ec != std::errc{} || at != end) continue;
        } else {
            continue;
        }
        salvaged_.emplace_back(key, clampToInt32(value, clamped));
    }
}

SqliteSettings::Outcome SqliteSettings::prepareStatements() {
    struct Wanted {
        StatementHandle& handle;
        const char* sql;
    };
    const Wanted wanted[] = {
        {begin_, "BEGIN IMMEDIATE"},
        {upsert_,
         "INSERT INTO settings(key, value) VALUES(?1, ?2) "
         "ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
        {end_, "COMMIT"},
        {rollback_, "ROLLBACK"},
    };
    for (const Wanted& w : wanted) {
        sqlite3_stmt* raw = nullptr;
        const int rc =
            sqlite3_prepare_v3(db_.get(), w.sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        w.handle.reset(raw);
        if (rc != SQLITE_OK) return failure(rc);
    }
    return {};
}

void SqliteSettings::set(std::string_view key, int32_t value) {
    values_.set(key, value);
    if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

int SqliteSettings::writeDirty() {
    sqlite3* db = db_.get();
    // Steps a statement once and makes it ready for the next run.
    const auto run = [db](sqlite3_stmt* statement) {
        int rc = sqlite3_step(statement);
        if (rc != SQLITE_DONE) rc = sqlite3_extended_errcode(db);
        sqlite3_reset(statement);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    };
    int rc = run(begin_.get());
    for (auto it = dirty_.begin(); rc == SQLITE_OK && it != dirty_.end(); ++it) {
        sqlite3_bind_text(upsert_.get(), 1, it->data(), static_cast<int>(it->size()),
                          SQLITE_STATIC);
        sqlite3_bind_int(upsert_.get(), 2, values_.get(*it));
        rc = run(upsert_.get());
    }
    sqlite3_clear_bindings(upsert_.get());
    if (rc == SQLITE_OK) rc = run(end_.get());
    if (rc != SQLITE_OK && sqlite3_get_autocommit(db) == 0) run(rollback_.get());
    return rc;
}

void SqliteSettings::commit() {
    if (dirty_.empty()) return;
    int rc = writeDirty();
    std::string why = rc == SQLITE_OK ? "" : plainReason(db_.get(), rc);
    if (why == "the disk is full") {
        // The log may hold the space: fold it into the store, cut it to nothing; the analytics
        // file and the leaderboard give theirs back; then once more.
        sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        if (space_) space_->makeRoom(StoreSpace::Writer::settings);
        rc = writeDirty();
        if (rc != SQLITE_OK) why = plainReason(db_.get(), rc);
    }
    if (space_) space_->setShort(StoreSpace::Writer::settings, why == "the disk is full");
    if (rc == SQLITE_OK) {
        dirty_.clear();
        return;
    }

    // The keys stay dirty, so the next frame tries again; the player hears about it once.
    if (!reportedCommitFailure_) {
        reportedCommitFailure_ = true;
        report_("Progress could not be saved to " + file_.string() + " (" + why +
                "); the game goes on and keeps trying, so " + commitAdvice(rc, why) +
                " or start it with --data-dir set to a folder you can write to.");
    }
}

}  // namespace gf
