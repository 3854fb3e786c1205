/*
 * Checks the settings store from its first write to its recovery: reading before a commit,
 * reopening, a kill, hand-edited values, broken files and a folder that cannot be written.
 * SettingsStore gives a test a wiped folder and gathers what the player would be told in reports_;
 * two parameterised fixtures build on it, one running the same promises over memory and SQLite,
 * the other over several kinds of damage. Values go in with set and reach the disk with commit,
 * and the disk tests reopen the store to see what was really saved, because an open store also
 * answers from unsaved values. The rest checks how the default data folder follows the environment
 * and which keys the game saves.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <set>

#include "game/flow/saved_keys.hpp"
#include "platform/core/memory_settings.hpp"
#include "platform/storage/data_dir.hpp"
#include "platform/storage/sqlite_settings.hpp"

namespace gf {
namespace {

namespace fs = std::filesystem;

// The ends of the stored range, 2147483647 and -2147483648; hand-edited numbers beyond them are
// expected to be clamped to these.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Returns the file byte for byte. A file that cannot be opened reads as an empty string, not as an
// error.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces any earlier content. The temporary stream closes at the end of the statement, so the
// bytes are in the file before the store opens it.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Creates the file if it is missing. A failed ASSERT leaves only this helper, and the calling test
// goes on. The error text is allocated by SQLite and must go back through sqlite3_free, which
// accepts null.
void execSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_free(error);
    sqlite3_close(db);
}

// A clean data folder per test, and every line the player would have been shown.
class SettingsStore : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "." + test->name();
        // Parameterised tests have slashes in their names, which would make nested folders:
        // "Files/BrokenStore" becomes "Files_BrokenStore".
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = fs::path(GF_TEST_TMP) / "settings" / name;
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }

    std::unique_ptr<Settings> openStore(const fs::path& dataDir) {
        // The callback captures the fixture, so a store must be gone before the fixture is.
        return SqliteSettings::open(dataDir,
                                    [this](std::string_view line) { reports_.emplace_back(line); });
    }
    std::unique_ptr<Settings> openStore() { return openStore(dir_); }

    fs::path dir_;
    std::vector<std::string> reports_;
};

// What every Settings promises, in memory and on disk alike.
class SettingsContract : public SettingsStore, public ::testing::WithParamInterface<bool> {
  protected:
    std::unique_ptr<Settings> make() {
        if (GetParam()) return openStore();
        return std::make_unique<MemorySettings>();
    }
};

TEST_P(SettingsContract, ReadsItsOwnWritesBeforeAnyCommit) {
    auto settings = make();
    // A key that was never written reads as 0, yet all() does not list it. Only all() can tell it
    // from a written 0.
    EXPECT_EQ(settings->get("Point"), 0);
    EXPECT_TRUE(settings->all().empty());

    settings->set("Point", 5);
    settings->set("HighScore", kMax);
    settings->set("S30", kMin);
    settings->set("sound", 0);  // an explicit 0 is still a written key
    settings->set("Point", 6);
    EXPECT_EQ(settings->get("Point"), 6);
    EXPECT_EQ(settings->get("HighScore"), kMax);
    EXPECT_EQ(settings->get("S30"), kMin);
    EXPECT_EQ(settings->get("Bool30"), 0);

    // all() gives each key once with its latest value, in byte order, so capitals come before
    // small letters. Point was set to 5 and then 6 and appears as 6; Bool30 was only read and is
    // absent.
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"HighScore", kMax}, {"Point", 6}, {"S30", kMin}, {"sound", 0}};
    EXPECT_EQ(settings->all(), expected);
    settings->commit();
    // The commit must not change what the store answers.
    EXPECT_EQ(settings->all(), expected);
    EXPECT_TRUE(reports_.empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, SettingsContract, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Sqlite" : "Memory"; });

TEST_F(SettingsStore, ValuesSurviveCloseAndReopen) {
    {
        auto settings = openStore();
        settings->set("Point", 1);
        settings->set("it's", 2);  // quotes would break SQL built from strings
        settings->set("a\"b;--", 3);
        settings->commit();
        // A second commit to a key already on disk has to replace its row: Point goes from 1 to
        // the smallest value.
        settings->set("Point", kMin);
        settings->set("HighScore", kMax);
        settings->commit();
    }
    EXPECT_TRUE(fs::exists(dir_ / "settings.db"));
    // The block above has closed the first store, so these values can come only from the file.
    auto settings = openStore();
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"HighScore", kMax}, {"Point", kMin}, {"a\"b;--", 3}, {"it's", 2}};
    EXPECT_EQ(settings->all(), expected);
    EXPECT_TRUE(reports_.empty());
}

TEST_F(SettingsStore, CreatesAMissingDataFolder) {
    // Two levels are missing, and no value is set before the commit, yet the folders and
    // settings.db must appear.
    const fs::path nested = dir_ / "a" / "b";
    openStore(nested)->commit();
    EXPECT_TRUE(fs::exists(nested / "settings.db"));
    EXPECT_TRUE(reports_.empty());
}

TEST_F(SettingsStore, CommittedFramesSurviveSigkill) {
    constexpr int kFrames = 50;
    // The store runs in a forked child, because the kill has to end a whole process without
    // closing the database.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto settings = SqliteSettings::open(dir_, {});
        for (int frame = 1; frame <= kFrames; ++frame) {
            // Point shows that the last frame was kept; a key for each frame also shows a frame
            // lost in the middle.
            settings->set("Point", frame);
            settings->set("frame" + std::to_string(frame), frame);
            settings->commit();
        }
        raise(SIGKILL);
        // Keeps the child from returning into the test runner, should raise ever come back.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Makes sure that the child died of the signal; a normal exit would not test recovery.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // The log was never merged by a clean close, so reopening has to recover from it.
    EXPECT_TRUE(fs::exists(dir_ / "settings.db-wal"));

    auto settings = openStore();
    EXPECT_TRUE(reports_.empty());
    EXPECT_EQ(settings->get("Point"), kFrames);
    for (int frame = 1; frame <= kFrames; ++frame) {
        EXPECT_EQ(settings->get("frame" + std::to_string(frame)), frame) << frame;
    }
}

TEST_F(SettingsStore, HandEditedValuesAreClampedOrIgnored) {
    // An INTEGER column still stores text, fractions and NULL as they are. The two numbers of
    // 5000000000 either way are clamped to the range, while 'abc', 2.5 and NULL count as never
    // written. The table itself has the right shape, so nothing is reported.
    execSql(dir_ / "settings.db",
            "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER);"
            "INSERT INTO settings VALUES ('Big', 5000000000), ('Small', -5000000000),"
            " ('Text', 'abc'), ('Half', 2.5), ('Nothing', NULL), ('Fine', 7);");
    auto settings = openStore();
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"Big", kMax}, {"Fine", 7}, {"Small", kMin}};
    EXPECT_EQ(settings->all(), expected);
    EXPECT_TRUE(reports_.empty());

    settings->set("Text", 4);  // the game's own write replaces the bad row
    settings->commit();
    settings.reset();
    EXPECT_EQ(openStore()->get("Text"), 4);
}

// One way to spoil a store: `make` leaves a bad settings.db in the given folder, and `name`
// becomes part of the test's name. It is a plain function pointer, so the lambdas cannot capture
// anything.
struct BrokenFile {
    const char* name;
    void (*make)(const fs::path& dir);
};

// GoogleTest finds this by its name and arguments; without it a failure would print the raw bytes
// of the struct.
void PrintTo(const BrokenFile& file, std::ostream* out) {
    *out << file.name;
}

class BrokenStore : public SettingsStore, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(BrokenStore, IsMovedAsideReportedAndReplaced) {
    GetParam().make(dir_);
    // Both files are read before the store opens, since opening moves them aside.
    const std::string original = readBytes(dir_ / "settings.db");
    const bool hadLog = fs::exists(dir_ / "settings.db-wal");
    const std::string originalLog = hadLog ? readBytes(dir_ / "settings.db-wal") : "";

    auto settings = openStore();
    ASSERT_EQ(reports_.size(), 1u);
    std::vector<fs::path> moved;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        const std::string name = entry.path().filename().string();
        // Counts only the moved database: rfind with position 0 tests the start of the name, and
        // the -wal and -shm files moved along with it are left out.
        if (name.rfind("settings.db.broken-", 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos) {
            moved.push_back(entry.path());
        }
    }
    ASSERT_EQ(moved.size(), 1u);
    // Compared inside EXPECT_TRUE so that a failure does not print the binary content.
    EXPECT_TRUE(readBytes(moved[0]) == original) << "the moved file differs from the original";
    if (hadLog) {
        // The log must keep its database's new name plus "-wal", because SQLite finds a log by
        // that name.
        EXPECT_EQ(readBytes(moved[0].string() + "-wal"), originalLog);
    }
    // The player must be told where the old file went.
    EXPECT_NE(reports_[0].find(moved[0].string()), std::string::npos) << reports_[0];

    // The replacement starts empty, even when the damaged file once held 300 keys.
    EXPECT_TRUE(settings->all().empty());
    settings->set("Point", 9);
    settings->commit();
    settings.reset();
    EXPECT_EQ(openStore()->get("Point"), 9);
    // Still one report after reopening: the replacement is accepted as a normal store.
    EXPECT_EQ(reports_.size(), 1u);
}

const BrokenFile kBrokenFiles[] = {
    {"GarbageBytes",
     [](const fs::path& dir) {
         std::string bytes;
         // 200 lines of 21 bytes make 4200 bytes, none of them a SQLite header. The stray log
         // beside them must be moved as well.
         for (int i = 0; i < 200; ++i) bytes += "not a settings store\n";
         writeBytes(dir / "settings.db", bytes);
         writeBytes(dir / "settings.db-wal", "stale log");
     }},
    {"WrongSchema",
     [](const fs::path& dir) {
         // A valid database, but with neither a key nor a value column, so there are no rows to
         // carry over.
         execSql(dir / "settings.db",
                 "CREATE TABLE settings(name TEXT, amount REAL); INSERT INTO settings "
                 "VALUES ('Point', 1.5);");
     }},
    {"DamagedPage",
     [](const fs::path& dir) {
         {
             // The block closes the store before the damage is done, so the log is merged and the
             // page to be damaged is in the main file.
             auto settings = SqliteSettings::open(dir, {});
             for (int i = 0; i < 300; ++i) settings->set("key" + std::to_string(i), i);
             settings->commit();
         }
         // Page 2 is the settings table's root; its header becomes nonsense.
         std::fstream file(dir / "settings.db", std::ios::in | std::ios::out | std::ios::binary);
         // With 4096-byte pages, page 1 covers bytes 0 to 4095 and page 2 starts at 4096. Page 1
         // stays whole, so the file still looks like a database from its start.
         file.seekp(4096);
         file << std::string(64, '\xff');
     }},
};

INSTANTIATE_TEST_SUITE_P(Files, BrokenStore, ::testing::ValuesIn(kBrokenFiles),
                         [](const auto& info) { return info.param.name; });

// Tests run as root, so unwritable folders are made from paths that cannot be folders.
TEST_F(SettingsStore, UnwritableFolderIsReportedOnceAndPlayGoesOnInMemory) {
    writeBytes(dir_ / "file", "a regular file");
    // A regular file stands where a folder is needed, once as the parent of the data folder and
    // once as the data folder itself. Permission bits play no part, so this fails for root too.
    for (const fs::path& dataDir : {dir_ / "file" / "data", dir_ / "file"}) {
        SCOPED_TRACE(dataDir.string());
        reports_.clear();
        auto settings = openStore(dataDir);
        ASSERT_NE(settings, nullptr);
        // Three commits without a disk must still leave one report in all.
        for (int frame = 1; frame <= 3; ++frame) {
            settings->set("Point", frame);
            settings->commit();
        }
        EXPECT_EQ(settings->get("Point"), 3);
        ASSERT_EQ(reports_.size(), 1u);
        EXPECT_NE(reports_[0].find(dataDir.string()), std::string::npos) << reports_[0];
        EXPECT_NE(reports_[0].find("--data-dir"), std::string::npos) << reports_[0];
    }
}

// Keeps the two variables the data folder is derived from, and puts them back.
class DefaultDataDir : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            // An unset variable is kept as nullopt, apart from an empty one, so that TearDown can
            // unset it again. The value is copied because a later setenv may invalidate the
            // pointer from getenv.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_)
            put(name.c_str(), value ? value->c_str() : nullptr);
    }
    // A null value removes the variable.
    static void put(const char* name, const char* value) {
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(DefaultDataDir, FollowsXdgThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // XDG_DATA_HOME counts only when it is an absolute path. Unset, empty and relative values all
    // fall back to .local/share under HOME.
    const Case cases[] = {
        {"/xdg/data", "/home/p", "/xdg/data/glassfall"},
        {nullptr, "/home/p", "/home/p/.local/share/glassfall"},
        {"", "/home/p", "/home/p/.local/share/glassfall"},
        {"relative/data", "/home/p", "/home/p/.local/share/glassfall"},
    };
    for (const Case& c : cases) {
        put("XDG_DATA_HOME", c.xdg);
        put("HOME", c.home);
        EXPECT_EQ(defaultDataDir(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
    }
}

// A relative HOME is ignored as a relative XDG_DATA_HOME is (the account's own home serves), and
// the player is told which was ignored.
TEST_F(DefaultDataDir, RelativeHomeAndXdgAreBothIgnoredAndSaidSo) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* says;  // nullptr: nothing to say
    };
    // In the last case XDG_DATA_HOME settles the matter, so the relative HOME is never needed and
    // nothing is said about it.
    const Case cases[] = {
        {nullptr, "relative/home", "the relative HOME=relative/home is ignored"},
        {"rel/xdg", "rel/home", "the relative XDG_DATA_HOME=rel/xdg and HOME=rel/home are"},
        {"rel/xdg", "/home/p", "the relative XDG_DATA_HOME=rel/xdg is ignored"},
        {"/xdg/data", "rel/home", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + c.home);
        put("XDG_DATA_HOME", c.xdg);
        put("HOME", c.home);
        std::string note;
        const fs::path dir = defaultDataDir(&note);
        // Without a usable HOME the result depends on the account running the tests, so only its
        // form is checked: absolute, or the fallback name glassfall-data.
        EXPECT_TRUE(dir.is_absolute() || dir == "glassfall-data") << dir;
        // No part of an ignored value may find its way into the path.
        EXPECT_EQ(dir.string().find("rel"), std::string::npos) << dir;
        if (c.says) {
            EXPECT_NE(note.find(c.says), std::string::npos) << note;
        } else {
            EXPECT_EQ(note, "");
        }
    }
}

TEST(SavedKeys, AreExactlyTheGamesKeys) {
    const std::set<std::string> expected = {
        "Point",     "HighScore", "sound",       "30",           "S30",       "DragHint",
        "Bool30",    "Bool40",    "Bool50",      "Bool60",       "Bool70",    "Bool80",
        "Bool90",    "Bool100",   "Bool110",     "Bool120",      "Bool130",   "Bool140",
        "Bool150",   "Bool160",   "Bool170",     "Sticke30",     "Sticke40",  "Sticke50",
        "Sticke60",  "Sticke70",  "Sticke80",    "Sticke90",     "Sticke100", "Sticke110",
        "Sticke120", "MusicDown", "EffectsDown", "ReducedMotion"};
    std::vector<std::string> keys;
    for (const SavedKey& k : savedKeys()) {
        keys.push_back(k.key);
        EXPECT_FALSE(k.meaning.empty()) << k.key;
    }
    std::sort(keys.begin(), keys.end());
    // Equal as sorted lists: the same 34 keys, none twice.
    EXPECT_EQ(keys, std::vector<std::string>(expected.begin(), expected.end()));

    // Items count from 1 and the number in the key is 20 + 10 times the item: ball colour 1 gives
    // Bool30 and colour 15 gives Bool170, while paddle skin 10 gives Sticke120.
    EXPECT_EQ(ballColourOwnedKey(1), "Bool30");
    EXPECT_EQ(ballColourOwnedKey(kBallColourCount), "Bool170");
    EXPECT_EQ(paddleSkinOwnedKey(1), "Sticke30");
    EXPECT_EQ(paddleSkinOwnedKey(kPaddleSkinCount), "Sticke120");
}

// In a debug build each call must die with "out of range". With NDEBUG the statement simply runs,
// and the inner EXPECT_EQ checks for an empty key instead. 16 and 11 are one past the last colour
// and skin, and 0 is one before the first.
TEST(SavedKeysDeathTest, ItemNumberOutOfRangeGivesNoKey) {
    for (int k : {0, -1, 16}) {
        EXPECT_DEBUG_DEATH(EXPECT_EQ(ballColourOwnedKey(k), ""), "out of range") << k;
    }
    for (int k : {0, 11}) {
        EXPECT_DEBUG_DEATH(EXPECT_EQ(paddleSkinOwnedKey(k), ""), "out of range") << k;
    }
}

}  // namespace
}  // namespace gf
