// The store on disks that fight back: a small volume, a full one, a read-only folder or file,
// a wrong table, odd things named settings.db, a lock held elsewhere, a second copy of the game.
// The volume cases mount a small tmpfs in a private mount namespace of a child process and skip
// where the machine allows no mount; the read-only cases drop to an unprivileged user when the
// tests run as root, since root writes through any permission bits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "platform/storage/data_dir_lock.hpp"
#include "platform/storage/sqlite_settings.hpp"
#include "tests/unit/child_process.hpp"

namespace gf {
namespace {

namespace fs = std::filesystem;

using gftest::becomeUnprivileged;
using gftest::ChildResult;
using gftest::inChild;
using gftest::kSkip;
using gftest::mountSmallVolume;
using gftest::say;

// Reports of the store, each also written to the pipe.
SqliteSettings::Report toPipe(int fd, std::vector<std::string>& seen) {
    // The callback keeps `seen` by reference, so the vector has to outlive the store. The tests
    // declare it before the store, which makes it the later of the two to be destroyed.
    return [fd, &seen](std::string_view line) {
        seen.emplace_back(line);
        say(fd, "report: " + std::string(line));
    };
}

// Each test works in a folder named after itself. Stores opened in the test's own process report
// into reports_; those in child processes go through toPipe, since a child's vector is not the
// parent's.
class SettingsDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::path(GF_TEST_TMP) / "settings-disk" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // An earlier run may have left read-only folders behind, for example when it skipped
        // before restoring them, and then remove_all would fail for an ordinary user. Each entry
        // gets its owner bits back before the iterator steps into it. Symlinks are passed over
        // because changing permissions follows the link, and one test leaves a dangling one.
        if (fs::exists(dir_)) {
            std::error_code ec;
            for (auto& e : fs::recursive_directory_iterator(dir_))
                if (!e.is_symlink())
                    fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
            fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        }
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The unprivileged user must reach the folder.
        for (fs::path p = dir_; p.has_relative_path() && p != p.root_path(); p = p.parent_path())
            if (fs::exists(p))
                fs::permissions(p, fs::perms::others_exec | fs::perms::others_read,
                                fs::perm_options::add);
    }
    std::unique_ptr<Settings> openStore(const fs::path& dataDir) {
        // The callback captures the fixture, so a store must not outlive the test body.
        return SqliteSettings::open(dataDir,
                                    [this](std::string_view line) { reports_.emplace_back(line); });
    }
    fs::path dir_;
    std::vector<std::string> reports_;
};

// 300 frames on a 64 KB volume: every frame's values are saved, and a SIGKILL after the last
// one loses none of them.
TEST_F(SettingsDisk, SmallVolumeKeepsSavingEveryFrameAndSurvivesSigkill) {
    const fs::path volume = dir_ / "volume";
    // Two processes, one inside the other: the outer one has the volume mounted and lives on, the
    // inner one plays and is killed. The outer one can then reopen the store on the same volume.
    ChildResult r = inChild([&](int fd) {
        // A child cannot skip the test for its parent, so the exit status carries the wish to
        // skip.
        if (!mountSmallVolume(volume, "64k")) return kSkip;
        ChildResult player = inChild([&](int fd2) {
            std::vector<std::string> seen;
            auto settings = SqliteSettings::open(volume / "data", toPipe(fd2, seen));
            // Every commit has something new to write, so a log that only grew would soon outgrow
            // the volume: at 4096 bytes a page, 16 pages fill 64 KB.
            for (int frame = 1; frame <= 300; ++frame) {
                settings->set("Point", frame);
                settings->set("key" + std::to_string(frame % 20), frame);
                settings->commit();
            }
            // SIGKILL runs no destructors, so the store is never closed. The return below only
            // gives the lambda its result type.
            raise(SIGKILL);
            return 0;
        });
        // Passes the inner child's lines on, so the check for an empty r.lines covers both
        // processes.
        if (!player.lines.empty()) say(fd, player.lines);
        std::vector<std::string> seen;
        auto settings = SqliteSettings::open(volume / "data", toPipe(fd, seen));
        int wrong = 0;
        if (settings->get("Point") != 300) ++wrong;
        // The last 20 frames wrote each of the 20 rotating keys once: frame 281 wrote key1 and
        // frame 300 wrote key0. Earlier values of those keys were overwritten, so only these can
        // be checked.
        for (int frame = 281; frame <= 300; ++frame)
            if (settings->get("key" + std::to_string(frame % 20)) != frame) ++wrong;
        if (wrong)
            say(fd, "values lost: " + std::to_string(wrong) + ", Point " +
                        std::to_string(settings->get("Point")));
        return 0;
    });
    if (r.status == kSkip) GTEST_SKIP() << "this machine allows no tmpfs mount in a namespace";
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.lines, "");
}

// A volume with under 32 KB free at start: the saved values are played, with the real reason.
TEST_F(SettingsDisk, FullVolumeAtStartPlaysTheSavedProgress) {
    const fs::path volume = dir_ / "volume";
    ChildResult r = inChild([&](int fd) {
        if (!mountSmallVolume(volume, "128k")) return kSkip;
        {
            // The inner block closes this store before the filler takes the rest of the space, so
            // the saved values are already on the volume.
            auto settings = SqliteSettings::open(volume / "data", {});
            settings->set("Point", 7);
            settings->set("sound", 1);
            settings->commit();
        }
        {
            std::ofstream filler(volume / "filler", std::ios::binary);
            const std::string block(1024, 'x');
            // Writes 1 KB blocks until one is refused. The flush belongs in the condition: without
            // it the data could sit in the stream's buffer and the full disk would go unnoticed.
            while (filler.write(block.data(), block.size()) && filler.flush()) {
            }
        }
        std::vector<std::string> seen;
        auto settings = SqliteSettings::open(volume / "data", toPipe(fd, seen));
        settings->set("Point", 8);
        settings->commit();
        if (settings->get("sound") != 1) say(fd, "sound came back on");
        if (settings->get("Point") != 8) say(fd, "the run's own value was lost");
        // One report for the open and the commit together: a commit that cannot reach the disk
        // must not repeat what the player was already told.
        if (seen.size() != 1 || seen[0].find("the disk is full") == std::string::npos)
            say(fd, "wanted one report that the disk is full");
        return 0;
    });
    if (r.status == kSkip) GTEST_SKIP() << "this machine allows no tmpfs mount in a namespace";
    EXPECT_EQ(r.status, 0);
    // A report is expected here, so the lines cannot be compared with an empty string as in the
    // test above; the child's complaints are looked for by their wording.
    EXPECT_EQ(r.lines.find("sound came back"), std::string::npos) << r.lines;
    EXPECT_EQ(r.lines.find("wanted"), std::string::npos) << r.lines;
    EXPECT_NE(r.lines.find("report: "), std::string::npos) << r.lines;
}

// A read-only folder, a read-only file, and a read-only folder holding the log of a killed run.
TEST_F(SettingsDisk, ReadOnlyStoreIsPlayedFromMemoryWithTheReason) {
    // The first two flags say what loses its write permission; `killed` ends the writer without a
    // clean close, which leaves its log behind.
    struct Case {
        const char* name;
        bool folderReadOnly, fileReadOnly, killed;
    };
    for (Case c : {Case{"folder", true, false, false}, Case{"file", false, true, false},
                   Case{"both", true, true, false}, Case{"after a kill", true, true, true}}) {
        SCOPED_TRACE(c.name);
        const fs::path data = dir_ / c.name;
        // The writer is a child so that it can be killed. The check below expects status -1 for a
        // death by signal and 0 for a normal return.
        ChildResult writer = inChild([&](int) {
            auto settings = SqliteSettings::open(data, {});
            settings->set("Point", 12);
            settings->set("HighScore", 100);
            settings->set("sound", 1);
            settings->commit();
            if (c.killed) raise(SIGKILL);
            return 0;
        });
        ASSERT_EQ(writer.status, c.killed ? -1 : 0);
        // Whatever lies beside settings.db, such as a killed writer's log, becomes read-only in
        // all the cases; settings.db itself only where the case asks for it.
        for (auto& e : fs::directory_iterator(data))
            if (c.fileReadOnly || e.path().filename() != "settings.db")
                fs::permissions(e.path(), fs::perms::owner_read | fs::perms::group_read |
                                              fs::perms::others_read);
        // The execute bit stays, since without it the files inside could not be reached at all.
        // The bits for others matter because the player may run as a different user from the
        // owner.
        if (c.folderReadOnly)
            fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
        if (!c.folderReadOnly) fs::permissions(data, fs::perms::all);
        // Full permissions on the part the case leaves writable, so that the other part alone
        // stands in the way: in "file", anyone may write to the folder but not to settings.db.
        if (!c.fileReadOnly) fs::permissions(data / "settings.db", fs::perms::all);
        // Privileges are dropped in a child, so this process can still restore the permissions
        // afterwards.
        ChildResult player = inChild([&](int fd) {
            if (!becomeUnprivileged()) return kSkip;
            std::vector<std::string> seen;
            auto settings = SqliteSettings::open(data, toPipe(fd, seen));
            if (settings->get("Point") != 12 || settings->get("HighScore") != 100 ||
                settings->get("sound") != 1)
                say(fd, "the saved values were not played");
            settings->set("Point", 13);
            settings->commit();
            if (settings->get("Point") != 13) say(fd, "the run's own value was lost");
            // Opening and the commit that cannot be saved must give one report between them.
            return seen.size() == 1 ? 0 : 1;
        });
        if (player.status == kSkip) GTEST_SKIP() << "cannot drop to an unprivileged user";
        EXPECT_EQ(player.status, 0) << player.lines;
        EXPECT_EQ(player.lines.find("were not played"), std::string::npos) << player.lines;
        EXPECT_EQ(player.lines.find("was lost"), std::string::npos) << player.lines;
        // The reason has to be named in plain words; SQLite's bare "disk I/O error" would not tell
        // the player what to change.
        EXPECT_NE(player.lines.find("read-only"), std::string::npos) << player.lines;
        EXPECT_EQ(player.lines.find("disk I/O error"), std::string::npos) << player.lines;
        fs::permissions(data, fs::perms::all);
    }
}

// The table has an extra column and keeps its values as text. '12' and 40 read as whole numbers
// and are kept; 'off' is no number and the last row has no key, so two of the four rows survive.
TEST_F(SettingsDisk, WrongTableKeepsEveryRowThatReadsAsKeyAndWholeNumber) {
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir_ / "settings.db").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE settings(key TEXT, value TEXT, note TEXT);"
                               "INSERT INTO settings VALUES ('Point', '12', 'a'), "
                               "('HighScore', 40, 'b'), ('sound', 'off', 'c'), (NULL, 3, 'd');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    auto settings = openStore(dir_);
    const std::vector<std::pair<std::string, int32_t>> expected = {{"HighScore", 40},
                                                                   {"Point", 12}};
    EXPECT_EQ(settings->all(), expected);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find("2 readable value(s) were carried over"), std::string::npos)
        << reports_[0];
    // Closes the store first, so the second open reads what was carried over from disk. The count
    // of reports staying at 1 shows that the table was put right and is not converted again.
    settings.reset();
    EXPECT_EQ(openStore(dir_)->all(), expected);
    EXPECT_EQ(reports_.size(), 1u);
}

TEST_F(SettingsDisk, FolderOrDanglingLinkNamedSettingsIsExplainedAndLeftInPlace) {
    fs::create_directories(dir_ / "folder" / "settings.db");
    fs::create_directories(dir_ / "link");
    // The target's folder is missing too, so opening through the link cannot simply create the
    // file.
    fs::create_symlink(dir_ / "nowhere" / "gone.db", dir_ / "link" / "settings.db");
    for (auto [data, says] : {std::pair{dir_ / "folder", "is a folder"},
                              std::pair{dir_ / "link", "which does not exist"}}) {
        SCOPED_TRACE(data.string());
        reports_.clear();
        auto settings = openStore(data);
        settings->set("Point", 3);
        settings->commit();
        EXPECT_EQ(settings->get("Point"), 3);
        ASSERT_EQ(reports_.size(), 1u);
        EXPECT_NE(reports_[0].find(says), std::string::npos) << reports_[0];
        // "unable to open" is SQLite's general message, which would hide the particular reason.
        EXPECT_EQ(reports_[0].find("unable to open"), std::string::npos) << reports_[0];
        // symlink_status looks at the link itself; a plain exists would follow the dangling link
        // and answer false even with the link still in place.
        EXPECT_TRUE(fs::exists(fs::symlink_status(data / "settings.db")));
    }
}

TEST_F(SettingsDisk, CommitFailureGivesTheRealReason) {
    auto settings = openStore(dir_);
    settings->set("Point", 1);
    settings->commit();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "settings.db").c_str(), &other), SQLITE_OK);
    // A second connection takes the write lock after the first commit, so the store opens normally
    // and only its next commit is refused.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    settings->set("Point", 2);
    settings->commit();
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find("another program holds the settings file locked"), std::string::npos)
        << reports_[0];
    // A held lock must not be blamed on a lack of disk space.
    EXPECT_EQ(reports_[0].find("disk space"), std::string::npos) << reports_[0];
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    settings->set("HighScore", 5);
    settings->commit();  // the keys stayed dirty: both land now
    // Reopening proves that both values reached the file, since the old store would answer get
    // from its own unsaved values as well.
    settings.reset();
    auto again = openStore(dir_);
    EXPECT_EQ(again->get("Point"), 2);
    EXPECT_EQ(again->get("HighScore"), 5);
}

// The second copy is a real process, as it would be in play. `held` means that the caller got the
// lock, `taken` that another copy has it; the lock lasts as long as the optional holds it.
TEST_F(SettingsDisk, OneCopyOfTheGamePerDataFolder) {
    std::optional<DataDirLock> first, second;
    std::string why;
    ASSERT_EQ(DataDirLock::acquire(dir_, first, why), DataDirLock::Result::held);
    ChildResult other = inChild([&](int fd) {
        std::optional<DataDirLock> mine;
        std::string whyNot;
        const auto result = DataDirLock::acquire(dir_, mine, whyNot);
        say(fd, whyNot);
        return result == DataDirLock::Result::taken ? 0 : 1;
    });
    EXPECT_EQ(other.status, 0);
    EXPECT_NE(other.lines.find("already running with the data folder"), std::string::npos)
        << other.lines;
    first.reset();  // the first copy quits: the folder is free again
    EXPECT_EQ(DataDirLock::acquire(dir_, second, why), DataDirLock::Result::held);
}

}  // namespace
}  // namespace gf
