// The real game as the server's client: the bot plays headless with --leaderboard-url, and the
// board shows its games, verified, with the scores the game posted; posts made while the server
// is down wait in the game's outbox and go, in order, once it is back.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "tests/server/server_fixture.hpp"

namespace gfs {
namespace {

using nlohmann::json;

// Runs the bot once; answers the scores it queued for the board, in order.
std::vector<int64_t> botRun(const std::filesystem::path& gameDir, const std::string& url, int games,
                            double minutes, uint64_t seed,
                            const std::filesystem::path& game = test::executables().game) {
    const auto out = gameDir.parent_path() / (gameDir.filename().string() + ".out");
    const std::string cmd = game.string() + " --headless --autoplay --debug-log --seed " +
                            std::to_string(seed) + " --games " + std::to_string(games) +
                            " --minutes " + std::to_string(minutes) + " --data-dir " +
                            gameDir.string() + " --leaderboard-url " + url + " > " + out.string() +
                            " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(out);
    std::string line;
    std::vector<int64_t> queued;
    const std::regex mark("online board: game of ([0-9]+) queued");
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, mark)) queued.push_back(std::stoll(m[1]));
    return queued;
}

// Runs the bot, a short run a seed, until it has ended (and so queued) at least `want` games:
// how long the bot keeps a ball up changes with the game, so no one seed is sure to end a game.
// Each run quits and starts again on the same data folder, as a player does.
std::vector<int64_t> botPlays(const std::filesystem::path& gameDir, const std::string& url,
                              size_t want) {
    std::vector<int64_t> queued;
    for (uint64_t seed = 1; seed <= 60 && queued.size() < want; ++seed) {
        auto more = botRun(gameDir, url, 5, 3, seed);
        queued.insert(queued.end(), more.begin(), more.end());
    }
    return queued;
}

TEST(GameClient, TheBotsGamesReachTheBoardVerifiedWithTheScoresTheGameShowed) {
    const auto dir = test::freshFolder("e2e");
    test::ServerProcess server(dir / "server", "", {"--workers", "2"});
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port());
    std::vector<int64_t> queued = botPlays(dir / "game", url, 1);
    ASSERT_GE(queued.size(), 1u);
    test::Client c(server.port());
    json counts;
    ASSERT_TRUE(test::eventually(
        [&] {
            counts = c.get("/v1/metrics").body["games_by_state"];
            return counts.value("verified", 0) == int(queued.size());
        },
        std::chrono::seconds(60)))
        << counts.dump();
    json top = c.get("/v1/boards/main/top").body;
    ASSERT_EQ(top["rows"].size(), 1u) << "one player, with the best of the games";
    EXPECT_EQ(top["rows"][0]["score"], *std::max_element(queued.begin(), queued.end()));
    EXPECT_EQ(top["rows"][0]["verified"], true);
}

TEST(GameClient, GamesPlayedWhileTheServerIsDownAreSentInOrderOnceItIsBack) {
    const auto dir = test::freshFolder("offline");
    // A port that nothing serves: a server started and stopped.
    int deadPort = 0;
    {
        test::ServerProcess gone(dir / "gone", "", {"--workers", "0"});
        deadPort = gone.port();
    }
    std::vector<int64_t> queued =
        botPlays(dir / "game", "http://127.0.0.1:" + std::to_string(deadPort), 2);
    ASSERT_GE(queued.size(), 2u);

    test::ServerProcess server(dir / "server", "", {"--workers", "1"});
    // A short run of the game finds the server and sends what waited.
    botRun(dir / "game", "http://127.0.0.1:" + std::to_string(server.port()), 1, 0.05, 5);
    test::Client c(server.port());
    ASSERT_TRUE(test::eventually(
        [&] {
            return c.get("/v1/metrics").body["games_by_state"].value("verified", 0) ==
                   int(queued.size());
        },
        std::chrono::seconds(60)));
    // The server numbers games as they arrive: their claims come in the order they were played.
    sqlite3* db = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2((dir / "server" / "board.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
        SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT claimed FROM games ORDER BY id", -1, &st, nullptr);
    std::vector<int64_t> arrived;
    while (sqlite3_step(st) == SQLITE_ROW) arrived.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    EXPECT_EQ(arrived, queued);
    // The analytics events waited in the same outbox and came too, each once: a "Score" event
    // for every game that ended, and the game's start in every run.
    ASSERT_TRUE(
        test::eventually([&] { return c.get("/v1/metrics").body.value("events_in_store", 0) > 0; },
                         std::chrono::seconds(10)));
    std::map<std::string, int64_t> byName;
    sqlite3_prepare_v2(db, "SELECT name, COUNT(*) FROM events GROUP BY name", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        byName[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
            sqlite3_column_int64(st, 1);
    sqlite3_finalize(st);
    sqlite3_close(db);
    EXPECT_EQ(byName["Score"], int64_t(queued.size()));
    EXPECT_GE(byName["initialize"], 2);
}

// The way to the server is a module the game loads from beside itself (or ../lib/games/glassfall):
// a game copied without it says so in one line, and its games wait in the outbox for a game that
// has it.
TEST(GameClient, AGameWithoutItsOnlineModuleKeepsItsGamesForOneThatHasIt) {
    const auto dir = test::freshFolder("alone");
    const auto alone = dir / "bin" / "glassfall";
    std::filesystem::create_directories(alone.parent_path());
    std::filesystem::copy_file(test::executables().game, alone);
    test::ServerProcess server(dir / "server", "", {"--workers", "1"});
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port());
    std::vector<int64_t> queued;
    for (uint64_t seed = 1; seed <= 60 && queued.empty(); ++seed) {
        auto more = botRun(dir / "game", url, 5, 3, seed, alone);
        queued.insert(queued.end(), more.begin(), more.end());
    }
    ASSERT_GE(queued.size(), 1u);
    std::ifstream in(dir / "game.out");
    std::stringstream said;
    said << in.rdbuf();
    EXPECT_NE(said.str().find("the global board cannot reach its server: glassfall-online.so is "
                              "not beside the game"),
              std::string::npos)
        << said.str();
    test::Client c(server.port());
    EXPECT_EQ(c.get("/v1/metrics").body["games_by_state"].value("verified", 0), 0);

    // The game with its module sends them.
    botRun(dir / "game", url, 1, 0.05, 5);
    ASSERT_TRUE(test::eventually(
        [&] {
            return c.get("/v1/metrics").body["games_by_state"].value("verified", 0) ==
                   int(queued.size());
        },
        std::chrono::seconds(60)));
}

}  // namespace
}  // namespace gfs
