// Links, FIFOs and folders under the names of the game's own files in its data folder: the game
// never writes through them (nothing outside the folder changes, no dangling link's target is
// made), never hangs on them, says so in one line and goes on from memory. The cases run as the
// unprivileged user "nobody" when the tests run as root, in a folder of their own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/options.hpp"
#include "platform/core/log.hpp"
#include "platform/storage/data_dir_lock.hpp"
#include "platform/storage/events_file.hpp"
#include "platform/storage/sqlite_leaderboard.hpp"
#include "platform/storage/sqlite_settings.hpp"
#include "tests/unit/child_process.hpp"

namespace {

namespace fs = std::filesystem;
using gftest::becomeUnprivileged;
using gftest::ChildResult;
using gftest::inChild;
using gftest::kSkip;
using gftest::say;

const char* const kGameFiles[] = {
    "events.jsonl",   "settings.db",        "settings.db-wal",    "settings.db-shm",
    "leaderboard.db", "leaderboard.db-wal", "leaderboard.db-shm", "glassfall.lock",
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DataFolderFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::path(GF_TEST_TMP) / "data-folder-files" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The unprivileged user must reach and write the folder.
        for (fs::path p = dir_; p.has_relative_path() && p != p.root_path(); p = p.parent_path())
            if (fs::exists(p))
                fs::permissions(p, fs::perms::others_exec | fs::perms::others_read,
                                fs::perm_options::add);
        fs::permissions(dir_, fs::perms::all);
    }
    // Everything the game writes in `data` in a run: the lock, the settings, a post, an event.
    // Writes each one-line report to `fd` as "report: ...".
    static void playOnce(const fs::path& data, int fd) {
        auto report = [fd](std::string_view line) { say(fd, "report: " + std::string(line)); };
        std::optional<gf::DataDirLock> lock;
        std::string why;
        if (gf::DataDirLock::acquire(data, lock, why) != gf::DataDirLock::Result::held)
            say(fd, "report: " + why);
        auto settings = gf::SqliteSettings::open(data, report);
        settings->set("Point", 5);
        settings->commit();
        if (settings->get("Point") != 5) say(fd, "the run's own value was lost");
        gf::Log log;
        {
            gf::SqliteLeaderboard board(log, data, "Ann");
            board.setReport(report);
            board.reportScore(40, "B", nullptr);
            board.board("B", 10);
        }
        gf::EventsFile events(log, data, report);
        events.activateApp();
        events.logEvent("Score", std::nullopt, {{"Type", std::string("Score")}, {"Value", 40}});
    }
    fs::path dir_;
};

// A link under each name, to a file outside the data folder and to a place that does not exist.
TEST_F(DataFolderFiles, LinksAreRefusedAndNothingOutsideChanges) {
    for (const char* name : kGameFiles) {
        SCOPED_TRACE(name);
        const fs::path data = dir_ / (std::string(name) + "-data");
        const fs::path outside = dir_ / (std::string(name) + "-outside");
        fs::create_directories(data);
        fs::create_directories(outside);
        fs::permissions(data, fs::perms::all);
        fs::permissions(outside, fs::perms::all);
        std::ofstream(outside / "precious") << "the player's own file\n";
        fs::permissions(outside / "precious", fs::perms::all);
        for (bool dangling : {false, true}) {
            SCOPED_TRACE(dangling ? "dangling" : "to a file");
            fs::remove(data / name);
            fs::create_symlink(outside / (dangling ? "made-through-the-link" : "precious"),
                               data / name);
            ChildResult r = inChild([&](int fd) {
                if (!becomeUnprivileged()) return kSkip;
                alarm(20);  // a hang is a failure, not a stuck test
                playOnce(data, fd);
                return 0;
            });
            if (r.status == kSkip) GTEST_SKIP() << "cannot drop to an unprivileged user";
            EXPECT_EQ(r.status, 0) << r.lines;
            EXPECT_EQ(slurp(outside / "precious"), "the player's own file\n");
            EXPECT_FALSE(fs::exists(fs::symlink_status(outside / "made-through-the-link")));
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(data / name)));
            EXPECT_NE(r.lines.find((data / name).string() + " is a link"), std::string::npos)
                << r.lines;
            EXPECT_EQ(r.lines.find("was lost"), std::string::npos) << r.lines;
        }
    }
}

// A FIFO under each name: refused at once (a write into one blocks the game once it is full).
TEST_F(DataFolderFiles, FifosAreRefusedWithoutAHang) {
    for (const char* name : kGameFiles) {
        SCOPED_TRACE(name);
        const fs::path data = dir_ / (std::string(name) + "-data");
        fs::create_directories(data);
        fs::permissions(data, fs::perms::all);
        ASSERT_EQ(mkfifo((data / name).c_str(), 0666), 0);
        fs::permissions(data / name, fs::perms::all);
        ChildResult r = inChild([&](int fd) {
            if (!becomeUnprivileged()) return kSkip;
            alarm(20);
            playOnce(data, fd);
            // Past a pipe's buffer: a FIFO taken as the events file hangs here.
            gf::Log log;
            gf::EventsFile events(log, data, {});
            for (int i = 0; i < 2000; ++i) events.activateApp();
            return 0;
        });
        if (r.status == kSkip) GTEST_SKIP() << "cannot drop to an unprivileged user";
        EXPECT_EQ(r.status, 0) << r.lines;
        EXPECT_NE(r.lines.find("FIFO"), std::string::npos) << r.lines;
        EXPECT_EQ(r.lines.find("was lost"), std::string::npos) << r.lines;
    }
}

// A lock that cannot be made (a folder, a file the player cannot open, a folder that is a file):
// the run plays from memory, saves nothing, and says why.
TEST_F(DataFolderFiles, ALockThatCannotBeTakenPlaysFromMemoryAndSaysWhy) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& data);
        const char* says;
    };
    const Case cases[] = {
        {"folder", [](const fs::path& d) { fs::create_directories(d / "glassfall.lock"); },
         "is a folder"},
        {"root's own",
         [](const fs::path& d) {
             std::ofstream(d / "glassfall.lock") << "";
             fs::permissions(d / "glassfall.lock", fs::perms::owner_read);
         },
         "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path data = dir_ / c.name;
        fs::create_directories(data);
        fs::permissions(data, fs::perms::all);
        c.make(data);
        ChildResult r = inChild([&](int fd) {
            if (!becomeUnprivileged()) return kSkip;
            if (geteuid() == 0) return kSkip;
            std::optional<gf::DataDirLock> lock;
            std::string why;
            if (gf::DataDirLock::acquire(data, lock, why) != gf::DataDirLock::Result::unavailable)
                say(fd, "the lock was taken");
            say(fd, why);
            if (glassfall::lockDataDir(data.string(), lock) != glassfall::DataDirAccess::memoryOnly)
                say(fd, "the run would not play from memory");
            return 0;
        });
        if (r.status == kSkip) GTEST_SKIP() << "cannot drop to an unprivileged user";
        EXPECT_EQ(r.status, 0) << r.lines;
        EXPECT_EQ(r.lines.find("was taken"), std::string::npos) << r.lines;
        EXPECT_EQ(r.lines.find("would not play"), std::string::npos) << r.lines;
        EXPECT_NE(r.lines.find("cannot be locked"), std::string::npos) << r.lines;
        EXPECT_NE(r.lines.find(c.says), std::string::npos) << r.lines;
        EXPECT_NE(r.lines.find("saves nothing"), std::string::npos) << r.lines;
    }
}

}  // namespace
