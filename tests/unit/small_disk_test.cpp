// Everything the game writes in its data folder, together on a small volume: the settings (stars,
// purchases, best score), the leaderboard's posts and the analytics events. Games are played
// against the real stores as the window plays them: a commit for each frame that changed a
// setting, a post of the best at each game over, three events a game. Each case mounts a small
// tmpfs in a private mount namespace of a child process, and skips where the machine allows none.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/storage/events_file.hpp"
#include "platform/storage/sqlite_leaderboard.hpp"
#include "platform/storage/sqlite_settings.hpp"
#include "platform/storage/store_space.hpp"
#include "tests/unit/child_process.hpp"

namespace {

namespace fs = std::filesystem;
using gftest::ChildResult;
using gftest::inChild;
using gftest::kSkip;
using gftest::mountSmallVolume;
using gftest::say;

// What the games should have left in the settings.
struct Expected {
    int points = 100;
    int best = 0;
    std::vector<std::string> owned;
    int posts = 0;
};

// The three writers of one run of the game, sharing one small-disk policy.
struct GameRun {
    GameRun(const fs::path& data, int fd) : fd(fd) {
        fs::create_directories(data);
        space = std::make_shared<gf::StoreSpace>(data);
        auto report = [this](std::string_view line) {
            reports.emplace_back(line);
            say(this->fd, "report: " + std::string(line));
        };
        settings = gf::SqliteSettings::open(data, report, space);
        board = std::make_unique<gf::SqliteLeaderboard>(log, data, "Ann");
        board->setReport(report);
        board->setSpace(space);
        events = std::make_unique<gf::EventsFile>(log, data, report);
        events->setSpace(space);
    }
    // Game `g`: a few stars, a purchase every sixth game, the best, its post and its events.
    void play(int g, Expected& e) {
        for (int star = 0; star < 2 + g % 3; ++star) {
            settings->set("Point", settings->get("Point") + 1);
            ++e.points;
            settings->commit();
        }
        if (g % 6 == 0 && settings->get("Point") >= 20) {
            const std::string key = "Bool" + std::to_string(10 * (g / 6) + 20);
            settings->set(key, 1);
            settings->set("Point", settings->get("Point") - 20);
            e.points -= 20;
            e.owned.push_back(key);
            settings->commit();
        }
        const int score = (37 * g) % 200 + g;
        if (score > settings->get("HighScore")) {
            settings->set("HighScore", score);
            e.best = score;
            settings->commit();
        }
        board->reportScore(settings->get("HighScore"), "B", nullptr);
        ++e.posts;
        events->logEvent("Score", std::nullopt, {{"Type", std::string("Score")}, {"Value", score}});
        events->logEvent("CollectedPowerUp", std::nullopt,
                         {{"Type", std::string("CollectedPowerUp")}, {"Value", g % 4}});
        events->activateApp();
    }
    int fd;
    gf::Log log;
    std::shared_ptr<gf::StoreSpace> space;
    std::vector<std::string> reports;
    std::unique_ptr<gf::Settings> settings;
    std::unique_ptr<gf::SqliteLeaderboard> board;
    std::unique_ptr<gf::EventsFile> events;
};

// Opens the folder again, as the next start of the game does, and says what is missing.
void checkKept(const fs::path& data, const Expected& e, int fd) {
    auto settings = gf::SqliteSettings::open(data, [fd](std::string_view line) {
        say(fd, "report at the next start: " + std::string(line));
    });
    if (settings->get("Point") != e.points)
        say(fd, "stars lost: Point " + std::to_string(settings->get("Point")) + " instead of " +
                    std::to_string(e.points));
    if (settings->get("HighScore") != e.best)
        say(fd, "best lost: " + std::to_string(settings->get("HighScore")) + " instead of " +
                    std::to_string(e.best));
    for (const std::string& key : e.owned)
        if (settings->get(key) != 1) say(fd, "purchase lost: " + key);
    gf::Log log;
    gf::SqliteLeaderboard board(log, data, "Ann");
    const size_t landed = board.history("B").size();
    if (landed != size_t(e.posts))
        say(fd, "posts lost: " + std::to_string(landed) + " of " + std::to_string(e.posts));
}

class SmallDisk : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        dir_ = fs::path(GF_TEST_TMP) / "small-disk" /
               (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())
                    .substr(0, 40) +
                GetParam());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    fs::path dir_;
};

// 30 games, three runs of the game one after the other: not a star, a purchase, a best score or
// a post is lost, and no store is left unable to open.
TEST_P(SmallDisk, ThirtyGamesLoseNothing) {
    const fs::path volume = dir_ / "volume";
    ChildResult r = inChild([&](int fd) {
        if (!mountSmallVolume(volume, GetParam())) return kSkip;
        Expected e;
        {
            GameRun first(volume / "data", fd);
            first.settings->set("Point", 100);
            first.settings->commit();
        }
        for (int part = 0; part < 3; ++part) {
            GameRun run(volume / "data", fd);
            for (int g = 1; g <= 10; ++g) run.play(part * 10 + g, e);
        }
        checkKept(volume / "data", e, fd);
        return 0;
    });
    if (r.status == kSkip) GTEST_SKIP() << "this machine allows no tmpfs mount in a namespace";
    EXPECT_EQ(r.status, 0) << r.lines;
    EXPECT_EQ(r.lines.find("lost"), std::string::npos) << r.lines;
    EXPECT_EQ(r.lines.find("next start"), std::string::npos) << r.lines;
    EXPECT_EQ(r.lines.find("could not"), std::string::npos) << r.lines;
}

// The volume fills up in the middle of a run: the posts made meanwhile are kept in memory, the
// player is told once, and they land when the space comes back, in their order.
TEST_P(SmallDisk, PostsMadeOnAFullDiskLandWhenSpaceIsFreed) {
    const fs::path volume = dir_ / "volume";
    ChildResult r = inChild([&](int fd) {
        if (!mountSmallVolume(volume, GetParam())) return kSkip;
        Expected e;
        {
            GameRun run(volume / "data", fd);
            run.settings->set("Point", 100);
            run.settings->commit();
            for (int g = 1; g <= 4; ++g) run.play(g, e);
            // Full to the last page, also of what the analytics file could give back.
            for (const char* name : {"filler", "filler2"}) {
                std::ofstream filler(volume / name, std::ios::binary);
                const std::string block(512, 'x');
                while (filler.write(block.data(), block.size()) && filler.flush()) {
                }
                run.space->makeRoom(gf::StoreSpace::Writer::settings);
            }
            for (int g = 5; g <= 8; ++g) run.play(g, e);
            const size_t kept = run.board->pendingPosts();
            if (kept == 0) say(fd, "no post was kept: the filler left room");
            int told = 0;
            for (const std::string& line : run.reports)
                if (line.find("A score could not be saved") != std::string::npos) ++told;
            if (told != 1) say(fd, "the player was told " + std::to_string(told) + " times");
            fs::remove(volume / "filler");
            fs::remove(volume / "filler2");
            for (int g = 9; g <= 12; ++g) run.play(g, e);
            if (run.board->pendingPosts() != 0) say(fd, "kept posts did not land");
            const std::vector<int64_t> h = run.board->history("B");
            for (size_t i = 1; i < h.size(); ++i)
                if (h[i] < h[i - 1]) say(fd, "posts landed out of order");
        }
        checkKept(volume / "data", e, fd);
        return 0;
    });
    if (r.status == kSkip) GTEST_SKIP() << "this machine allows no tmpfs mount in a namespace";
    EXPECT_EQ(r.status, 0) << r.lines;
    EXPECT_EQ(r.lines.find("lost"), std::string::npos) << r.lines;
    EXPECT_EQ(r.lines.find("no post was kept"), std::string::npos) << r.lines;
    EXPECT_EQ(r.lines.find("was told"), std::string::npos) << r.lines;
    EXPECT_EQ(r.lines.find("did not land"), std::string::npos) << r.lines;
    EXPECT_EQ(r.lines.find("out of order"), std::string::npos) << r.lines;
}

INSTANTIATE_TEST_SUITE_P(Volumes, SmallDisk, ::testing::Values("64k", "256k"));

}  // namespace
