// The local leaderboard store and the analytics file: what they keep, across a restart of the
// program and after it is killed, and how they behave when the disk says no.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/storage/events_file.hpp"
#include "platform/storage/sqlite_leaderboard.hpp"
#include "platform/storage/store_space.hpp"
#include "tests/unit/child_process.hpp"

namespace {

namespace fs = std::filesystem;
using gf::SqliteLeaderboard;

// Deletes what an earlier run left under this name, so the stores in a test start from nothing.
fs::path freshDir(const std::string& name) {
    fs::path d = fs::path(GF_TEST_TMP) / name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// Runs `work` in a child process that is killed with SIGKILL right after it, before any
// destructor or exit handler runs.
void runAndKill(const std::function<void()>& work) {
    // The child gets a copy of the whole process. The work passed in opens its own store there,
    // because an open SQLite connection must not be carried across a fork.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        work();
        kill(getpid(), SIGKILL);
        _exit(0);  // not reached
    }
    // Waits until the child is gone, so the caller reads the files only after the last write.
    int status = 0;
    waitpid(pid, &status, 0);
    // Only death by SIGKILL counts. A child that crashed or exited inside the work would have left
    // it half done, and the test would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// A last line without a newline is returned too, which lets a test see a line that was cut short.
// A missing file gives an empty list.
std::vector<std::string> lines(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

struct Post {
    const char* player;
    int64_t score;
};

// The log captures its lines so that tests can count messages by their text. It is a member of the
// fixture, so it outlives the stores that the tests create with it.
class LeaderboardStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { log.setCapturing(true); }
    void post(const fs::path& dir, std::initializer_list<Post> posts, const char* board = "B") {
        for (const Post& p : posts) {
            // A store is opened and closed again for each post, so the posts go through the file
            // and not through the memory of one object. Their order in the list is the order in
            // which they are stored.
            SqliteLeaderboard as(log, dir, p.player);
            bool stored = false;
            // The callback has to run before reportScore returns, since the flag is checked on the
            // very next line.
            as.reportScore(p.score, board, [&](bool ok) { stored = ok; });
            ASSERT_TRUE(stored) << p.player << " " << p.score;
        }
    }
    gf::Log log;
};

TEST_F(LeaderboardStoreTest, EachPlayersBestRanksHigherFirstAndEarlierOnATie) {
    fs::path dir = freshDir("board_ties");
    post(dir, {{"Ann", 50}, {"Bob", 50}, {"Cy", 60}, {"Ann", 50}, {"Bob", 40}, {"Dee", 50}});
    // A higher score on another board, which must not show up in "B".
    post(dir, {{"Ann", 999}}, "other board");

    SqliteLeaderboard bob(log, dir, "Bob");
    gf::BoardView v = bob.board("B", 10);
    std::vector<std::pair<std::string, int64_t>> seen;
    for (auto& r : v.top) seen.emplace_back(r.player, r.score);
    // Ann reached 50 before Bob did; her second 50 does not move her.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int64_t>>{
                        {"Cy", 60}, {"Ann", 50}, {"Bob", 50}, {"Dee", 50}}));
    EXPECT_EQ(v.top[0].rank, 1);
    EXPECT_EQ(v.top[3].rank, 4);
    ASSERT_TRUE(v.own);
    // Bob's later 40 does not replace his best of 50. He ranks third, behind Ann, who had 50
    // first, and before Dee, who reached it last.
    EXPECT_EQ(v.own->rank, 3);
    EXPECT_TRUE(v.top[2].own);
    EXPECT_FALSE(v.top[1].own);
    EXPECT_EQ(v.top[0].date.size(), 10u);  // YYYY-MM-DD
    // Every post is kept, in order.
    EXPECT_EQ(bob.history("B"), (std::vector<int64_t>{50, 50, 60, 50, 40, 50}));

    // Outside the shown rows the own best is still found.
    gf::BoardView two = SqliteLeaderboard(log, dir, "Dee").board("B", 2);
    // The limit cuts only the list. Dee's rank of 4 is counted over the whole board, although two
    // rows are shown.
    EXPECT_EQ(two.top.size(), 2u);
    ASSERT_TRUE(two.own);
    EXPECT_EQ(two.own->rank, 4);
    EXPECT_FALSE(SqliteLeaderboard(log, dir, "Nobody").board("B", 10).own);
    EXPECT_TRUE(SqliteLeaderboard(log, dir, "Ann").board("empty", 10).top.empty());
}

TEST_F(LeaderboardStoreTest, PostsSurviveARestartAndAKill) {
    fs::path dir = freshDir("board_kill");
    post(dir, {{"Ann", 10}, {"Ann", 30}});
    runAndKill([&] {
        SqliteLeaderboard ann(log, dir, "Ann");
        // No callback is passed, and the store is still open when the kill comes. The posts must
        // therefore be in the file without the destructor's help.
        for (int i = 0; i < 20; ++i) ann.reportScore(100 + i, "B", nullptr);
    });
    SqliteLeaderboard ann(log, dir, "Ann");
    std::vector<int64_t> h = ann.history("B");
    // 2 posts from before and 20 from the killed child. The last of those is 100 + 19 = 119, so
    // not even the newest one is lost.
    ASSERT_EQ(h.size(), 22u);
    EXPECT_EQ(h.front(), 10);
    EXPECT_EQ(h.back(), 119);
    ASSERT_TRUE(ann.board("B", 10).own);
    EXPECT_EQ(ann.board("B", 10).own->score, 119);
}

TEST_F(LeaderboardStoreTest, SignInNamesTheProfileAndFailsOnlyWithoutAStore) {
    fs::path dir = freshDir("board_signin");
    // White space at both ends is taken off the name. The store below gets no name at all and
    // still has to come up with one.
    SqliteLeaderboard named(log, dir, "  Ann\t\n");
    EXPECT_EQ(named.player(), "Ann");
    EXPECT_FALSE(SqliteLeaderboard(log, dir).player().empty());

    bool ok = false;
    named.authenticate([&](bool r) { ok = r; });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(named.isAuthenticated());

    // A folder that is a file: no store, sign-in and posts fail, reported once.
    std::ofstream(dir / "not_a_folder") << "x";
    SqliteLeaderboard none(log, dir / "not_a_folder", "Ann");
    // ok is still true from the sign-in above, so a false afterwards proves that the callback ran
    // and reported the failure.
    for (int i = 0; i < 2; ++i) none.authenticate([&](bool r) { ok = r; });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(none.isAuthenticated());
    bool stored = true;
    none.reportScore(5, "B", [&](bool r) { stored = r; });
    EXPECT_FALSE(stored);
    // Two sign-ins and a post have failed by now, but the log has the reason once.
    EXPECT_EQ(log.count("cannot be opened"), 1u);
}

TEST_F(LeaderboardStoreTest, AFileThatIsNoStoreIsMovedAsideAndAFreshBoardStarts) {
    fs::path dir = freshDir("board_broken");
    // SQLite knows its files by a fixed header, and a run of one letter does not have it.
    std::ofstream(dir / "leaderboard.db") << std::string(4096, 'g');
    SqliteLeaderboard ann(log, dir, "Ann");
    bool ok = false;
    ann.authenticate([&](bool r) { ok = r; });
    EXPECT_TRUE(ok);
    EXPECT_EQ(log.count("moved to leaderboard.db.broken-"), 1u);
    int aside = 0;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with("leaderboard.db.broken-")) ++aside;
    EXPECT_EQ(aside, 1);
    // This posts through other connections while ann stays open. ann then reads the 7, so both
    // work on the same new file.
    post(dir, {{"Ann", 7}});
    EXPECT_EQ(ann.history("B"), std::vector<int64_t>{7});
}

// A read-only folder, a read-only file, and a store another program holds locked: the board is
// still read and shown, and a post that cannot be stored is kept in memory with the real reason
// (not "disk I/O error"), told once.
TEST_F(LeaderboardStoreTest, AStoreThatCannotBeWrittenIsReadAndSaysWhy) {
    struct Case {
        const char* name;
        bool folderReadOnly, fileReadOnly;
        const char* says;
    };
    for (Case c : {Case{"folder", true, false, "read-only"}, Case{"file", false, true, "read-only"},
                   Case{"both", true, true, "read-only"}}) {
        SCOPED_TRACE(c.name);
        fs::path dir = freshDir(std::string("board_readonly_") + c.name);
        // Opens the way down for the unprivileged child: it needs read and search rights on the
        // folder and on those above it. The loop climbs until it reaches the root.
        for (fs::path p = dir; p.has_relative_path() && p != p.root_path(); p = p.parent_path())
            fs::permissions(p, fs::perms::others_exec | fs::perms::others_read,
                            fs::perm_options::add);
        // The posts have to be stored before the rights are taken away below.
        post(dir, {{"Ann", 10}, {"Bob", 30}});
        if (c.fileReadOnly)
            fs::permissions(dir / "leaderboard.db",
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        else
            fs::permissions(dir / "leaderboard.db", fs::perms::all);
        // SQLite puts its journal next to the database. A folder in which no file can be made
        // therefore stops writes even when the database file itself is writable.
        fs::permissions(dir, c.folderReadOnly ? fs::perms::owner_read | fs::perms::owner_exec |
                                                    fs::perms::others_read | fs::perms::others_exec
                                              : fs::perms::all);
        // Root is not held back by permission bits, so the check runs as another user, in a child
        // because the test process has to keep its own rights. Failed assertions in the child
        // would not reach the parent; it sends its findings as lines of text, which are searched
        // below.
        gftest::ChildResult r = gftest::inChild([&](int fd) {
            if (!gftest::becomeUnprivileged()) return gftest::kSkip;
            gf::Log childLog;
            childLog.setCapturing(true);
            int told = 0;
            {
                // The store lives in a block of its own, so that what it logs while closing is
                // already in childLog when the lines are sent.
                SqliteLeaderboard ann(childLog, dir, "Ann");
                ann.setReport([&](std::string_view line) {
                    ++told;
                    gftest::say(fd, "report: " + std::string(line));
                });
                bool signedIn = false;
                ann.authenticate([&](bool ok) { signedIn = ok; });
                if (!signedIn) gftest::say(fd, "not signed in");
                gf::BoardView view = ann.board("B", 10);
                // Looked at before the new posts are made, so these are the two stored rows, with
                // Bob's 30 above Ann's 10.
                if (view.top.size() != 2 || view.top[0].player != "Bob")
                    gftest::say(fd, "the board was not read");
                // Starts as true, so that only a callback with false can clear it.
                bool stored = true;
                for (int i = 0; i < 3; ++i) ann.reportScore(50, "B", [&](bool ok) { stored = ok; });
                if (stored) gftest::say(fd, "a post was taken as stored");
                // A refused post is not dropped: the three wait in memory, while the report has
                // come only once for all of them.
                if (ann.pendingPosts() != 3) gftest::say(fd, "the posts were not kept");
                if (told != 1) gftest::say(fd, "told " + std::to_string(told) + " times");
            }
            for (const auto& l : childLog.lines()) gftest::say(fd, "log: " + l.text);
            return 0;
        });
        // Comes before the checks because the skip below leaves the test. With the rights still
        // reduced, the next run could not clear the folder.
        fs::permissions(dir, fs::perms::all);
        if (r.status == gftest::kSkip) GTEST_SKIP() << "cannot drop to an unprivileged user";
        EXPECT_EQ(r.status, 0) << r.lines;
        EXPECT_EQ(r.lines.find("not signed in"), std::string::npos) << r.lines;
        EXPECT_EQ(r.lines.find("was not read"), std::string::npos) << r.lines;
        EXPECT_EQ(r.lines.find("taken as stored"), std::string::npos) << r.lines;
        EXPECT_EQ(r.lines.find("were not kept"), std::string::npos) << r.lines;
        EXPECT_EQ(r.lines.find("told "), std::string::npos) << r.lines;
        // The reason may arrive by the report or by the log, as both are sent back as lines.
        EXPECT_NE(r.lines.find(c.says), std::string::npos) << r.lines;
        EXPECT_EQ(r.lines.find("disk I/O error"), std::string::npos) << r.lines;
        EXPECT_EQ(r.lines.find("unable to open"), std::string::npos) << r.lines;
    }
}

// A run that could not lock its data folder writes nothing there: the board is read, posts and
// events are not written, and the player is told once.
TEST_F(LeaderboardStoreTest, ARunThatSavesNothingOnlyReadsTheBoard) {
    fs::path dir = freshDir("board_saves_nothing");
    post(dir, {{"Ann", 10}});
    const auto before = fs::last_write_time(dir / "leaderboard.db");
    // The leaderboard and the events file share this one object, so stopSaving holds for both.
    auto space = std::make_shared<gf::StoreSpace>(dir);
    space->stopSaving();
    int told = 0;
    {
        SqliteLeaderboard ann(log, dir, "Ann");
        ann.setSpace(space);
        ann.setReport([&](std::string_view) { ++told; });
        for (int i = 0; i < 3; ++i) ann.reportScore(99, "B", nullptr);
        EXPECT_EQ(ann.board("B", 10).top.size(), 1u);
        gf::EventsFile events(log, dir, [&](std::string_view) { ++told; });
        events.setSpace(space);
        events.activateApp();
        // Three posts and an event could not be saved, and there has been one notice for both
        // stores together.
        EXPECT_EQ(told, 1);
    }
    EXPECT_EQ(told, 2);  // and once more for the posts let go at the end
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // No events file was made, and SQLite left no side file next to the database.
    EXPECT_EQ(names, std::vector<std::string>{"leaderboard.db"});
    EXPECT_EQ(fs::last_write_time(dir / "leaderboard.db"), before);
    // Opened without the shared space, this store shows what the file itself holds: the three 99s
    // never reached it.
    EXPECT_EQ(SqliteLeaderboard(log, dir, "Ann").history("B"), std::vector<int64_t>{10});
}

class EventsFileTest : public ::testing::Test {
  protected:
    void SetUp() override { log.setCapturing(true); }
    gf::Log log;
    int reports = 0;
    // The callback keeps a pointer to the fixture. The files that use it are locals of the tests,
    // so they are gone before the counter is.
    gf::EventsFile::Report count() {
        return [this](std::string_view) { ++reports; };
    }
};

TEST_F(EventsFileTest, EventsAreJsonLinesInOrderAcrossARestartAndAKill) {
    fs::path dir = freshDir("events_kill");
    {
        gf::EventsFile f(log, dir, count());
        // activateApp is called from the callback of initialize, and its line must come second,
        // after the one for initialize.
        f.initialize([&f] { f.activateApp(); });
        f.logEvent("Score", std::nullopt, {{"Type", std::string("Score")}, {"Value", 12}});
    }
    runAndKill([&] {
        gf::EventsFile f(log, dir, count());
        for (int i = 0; i < 50; ++i)
            f.logEvent("CollectedPowerUp", std::nullopt,
                       {{"Type", std::string("CollectedPowerUp")}, {"Value", i}});
    });
    // A line cut short by a crash: the next one still starts on its own line.
    std::ofstream(dir / "events.jsonl", std::ios::app) << "{\"time\":\"20";
    {
        gf::EventsFile f(log, dir, count());
        f.logEvent("Score", 3.5f, {{"Type", std::string("Score")}, {"Value", 1}});
    }
    std::vector<std::string> all = lines(dir / "events.jsonl");
    // 3 lines from the first block, 50 from the killed child, then the cut line and the one after
    // it. The cut line is thus the last but one.
    ASSERT_EQ(all.size(), 3u + 50 + 2);
    // The ordered type keeps the keys as they stand in the file, so the text comparison below
    // checks their order too. It also shows that an event without a sum gets no valueToSum key.
    std::vector<nlohmann::ordered_json> parsed;
    for (size_t i = 0; i < all.size(); ++i) {
        if (i == all.size() - 2) {
            EXPECT_FALSE(nlohmann::json::accept(all[i])) << "the cut line";
            continue;
        }
        ASSERT_TRUE(nlohmann::json::accept(all[i])) << all[i];
        parsed.push_back(nlohmann::ordered_json::parse(all[i]));
    }
    EXPECT_EQ(parsed[0]["event"], "initialize");
    EXPECT_EQ(parsed[1]["event"], "activate_app");
    EXPECT_EQ(parsed[2].dump().substr(parsed[2].dump().find("\"event\"")),
              R"("event":"Score","params":{"Type":"Score","Value":12}})");
    // Three events come before the child's 50, so index 52 is the last of those, with the value
    // 49. The cut line is not in this list.
    EXPECT_EQ(parsed[52]["params"]["Value"], 49);
    EXPECT_EQ(parsed.back()["valueToSum"], 3.5);
    // ISO 8601, UTC, to the millisecond: 2026-12-24T05:20:01.250Z
    std::string t = parsed[0]["time"];
    EXPECT_EQ(t.size(), 24u);
    // The date takes the places 0 to 9, as in 2026-12-24, so the T stands at 10.
    EXPECT_EQ(t[10], 'T');
    EXPECT_EQ(t.back(), 'Z');
    EXPECT_EQ(reports, 0);
}

TEST_F(EventsFileTest, TheFileRollsOverPastItsLimit) {
    fs::path dir = freshDir("events_roll");
    constexpr uint64_t kLimit = 2000;
    gf::EventsFile f(log, dir, count(), kLimit);
    // A line is over 80 bytes long, so 100 of them need more than 8000. Two files of at most 2000
    // cannot hold that: the file rolls over several times, and the checks look at the last two
    // parts.
    for (int i = 0; i < 100; ++i)
        f.logEvent("Score", std::nullopt, {{"Type", std::string("Score")}, {"Value", i}});
    ASSERT_TRUE(fs::exists(dir / "events.jsonl.1"));
    // Neither part may pass the limit, so the roll comes before the line that would go over it,
    // not after.
    EXPECT_LE(fs::file_size(dir / "events.jsonl"), kLimit);
    EXPECT_LE(fs::file_size(dir / "events.jsonl.1"), kLimit);
    std::vector<std::string> older = lines(dir / "events.jsonl.1"),
                             newer = lines(dir / "events.jsonl");
    ASSERT_FALSE(older.empty());
    ASSERT_FALSE(newer.empty());
    // The newest event is last, and the older file ends right before the newer one starts.
    int lastOld = nlohmann::json::parse(older.back())["params"]["Value"];
    int firstNew = nlohmann::json::parse(newer.front())["params"]["Value"];
    // The numbers run on from one file to the next, so no event is lost or written twice at the
    // roll.
    EXPECT_EQ(lastOld + 1, firstNew);
    EXPECT_EQ(nlohmann::json::parse(newer.back())["params"]["Value"], 99);
}

TEST_F(EventsFileTest, AFileThatCannotBeWrittenIsReportedOnceAndTheGameGoesOn) {
    fs::path dir = freshDir("events_unwritable");
    std::ofstream(dir / "not_a_folder") << "x";
    gf::EventsFile f(log, dir / "not_a_folder", count());
    bool initialised = false;
    // The callback has to run although nothing can be written, because the game waits for it to go
    // on.
    f.initialize([&] { initialised = true; });
    for (int i = 0; i < 3; ++i) f.logEvent("Score", std::nullopt, {{"Value", i}});
    EXPECT_TRUE(initialised);
    // The initialize and three events all failed to be written; the player hears of it once.
    EXPECT_EQ(reports, 1);
}

}  // namespace
