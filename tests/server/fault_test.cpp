// Faults with real processes: a server killed in the middle of submissions, PostgreSQL restarted
// under load, and several API processes and workers on one database. Each ends with every game
// that was answered as accepted on the board's queue exactly once, verified once.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "tests/server/server_fixture.hpp"

namespace gfs {
namespace {

using nlohmann::json;
using test::Answer;
using test::Db;

// A short game of its own for each key: idle frames after the seed (it replays to 0 points).
json shortGame(const std::string& key, uint64_t seed) {
    return {{"score", 0},
            {"seed", seed},
            {"idempotency_key", key},
            {"log", "seed " + std::to_string(seed) + "\nframes 30\n"}};
}

// Posts until an answer says the game is held (2xx), through restarts and refusals of a server
// that is going down; false when `within` ran out.
bool postUntilHeld(const std::function<int()>& port, const std::string& token, const json& body,
                   std::chrono::seconds within, int64_t* gameId = nullptr) {
    return test::eventually(
        [&] {
            test::Client c(port());
            c.setToken(token);
            Answer a = c.post("/v1/games", body);
            if (a.status / 100 != 2) return false;
            if (gameId) *gameId = a.body["game_id"];
            return true;
        },
        within);
}

class FaultTest : public testing::TestWithParam<Db> {
  protected:
    void SetUp() override {
        dir_ = test::freshFolder("fault");
        db_ = test::freshDatabase(GetParam());
    }
    // Waits until every game of the metrics is verified; answers the counts by state.
    json settled(test::Client& c, int64_t games) {
        json counts;
        test::eventually(
            [&] {
                counts = c.get("/v1/metrics").body["games_by_state"];
                return counts.is_object() && counts.value("verified", int64_t(0)) >= games;
            },
            std::chrono::seconds(90));
        return counts;
    }
    std::filesystem::path dir_;
    std::string db_;
};

TEST_P(FaultTest, AServerKilledMidSubmissionHoldsTheRetriedGameOnce) {
    // A game its killed worker held goes back to the queue once the lease runs out.
    const std::vector<std::string> args{"--workers", "1", "--lease-seconds", "2"};
    auto server = std::make_unique<test::ServerProcess>(dir_, db_, args);
    test::Client c(server->port());
    test::TestPlayer p = test::registerPlayer(c, "Ann");
    const test::RecordedGame& game = test::botGame(3, 1.5);
    // Kills at several moments of the request: before, while and after it is stored.
    for (int delayMs : {0, 2, 5, 20}) {
        const std::string key = "kill-" + std::to_string(delayMs);
        std::thread post([&, port = server->port()] {
            test::Client k(port);
            k.setToken(p.token);
            k.post("/v1/games", test::gameBody(game, key, -1, 5));
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        server->kill9();
        post.join();
        server = std::make_unique<test::ServerProcess>(dir_, db_, args);
        int64_t id = 0;
        ASSERT_TRUE(postUntilHeld([&] { return server->port(); }, p.token,
                                  test::gameBody(game, key), std::chrono::seconds(20), &id));
    }
    test::Client after(server->port());
    json counts = settled(after, 4);
    EXPECT_EQ(counts, (json{{"verified", 4}})) << "one game for each key, verified once";
    Answer top = after.get("/v1/boards/main/top");
    ASSERT_EQ(top.body["rows"].size(), 1u);
    EXPECT_EQ(top.body["rows"][0]["score"], game.score);
}

TEST_P(FaultTest, TwoApiProcessesAndThreeWorkersLoseAndDoubleNothing) {
    const std::vector<std::string> apiOnly{"--workers", "0"};
    test::ServerProcess api1(dir_, db_, apiOnly), api2(dir_, db_, apiOnly);
    const std::vector<std::string> worker{"--workers", "1", "--lease-seconds", "60"};
    test::ServerProcess w1(dir_, db_, worker, false), w2(dir_, db_, worker, false),
        w3(dir_, db_, worker, false);
    test::Client c(api1.port());
    constexpr int kPlayers = 4, kGamesEach = 12;
    std::vector<test::TestPlayer> players;
    for (int i = 0; i < kPlayers; ++i)
        players.push_back(test::registerPlayer(c, "P" + std::to_string(i)));
    std::atomic<int> held{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kPlayers; ++i)
        clients.emplace_back([&, i] {
            for (int g = 0; g < kGamesEach; ++g) {
                const int port = (g % 2 ? api1 : api2).port();
                // Every game is sent twice, once to each API process: the second is a retry.
                for (int copy = 0; copy < 2; ++copy)
                    if (postUntilHeld([&] { return copy ? api1.port() : port; },
                                      players[size_t(i)].token,
                                      shortGame("g" + std::to_string(g), uint64_t(100 * i + g)),
                                      std::chrono::seconds(20)) &&
                        copy == 0)
                        ++held;
            }
        });
    for (auto& t : clients) t.join();
    EXPECT_EQ(held.load(), kPlayers * kGamesEach);
    json counts = settled(c, kPlayers * kGamesEach);
    EXPECT_EQ(counts, (json{{"verified", kPlayers * kGamesEach}}));
    EXPECT_EQ(c.get("/v1/boards/main/top?n=100").body["rows"].size(), size_t(kPlayers));
}

class PostgresFaultTest : public FaultTest {};

TEST_P(PostgresFaultTest, ARestartUnderLoadLosesNothingAccepted) {
    test::ServerProcess server(dir_, db_, {"--workers", "2"});
    test::Client c(server.port());
    test::TestPlayer p = test::registerPlayer(c, "Ann");
    std::mutex m;
    std::set<int64_t> ids;
    std::vector<std::thread> clients;
    constexpr int kThreads = 4, kEach = 15;
    for (int t = 0; t < kThreads; ++t)
        clients.emplace_back([&, t] {
            for (int g = 0; g < kEach; ++g) {
                int64_t id = 0;
                const std::string key = "t" + std::to_string(t) + "g" + std::to_string(g);
                if (postUntilHeld([&] { return server.port(); }, p.token,
                                  shortGame(key, uint64_t(t * 1000 + g)), std::chrono::seconds(60),
                                  &id)) {
                    std::lock_guard lock(m);
                    ids.insert(id);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    test::restartPostgres();
    for (auto& t : clients) t.join();
    EXPECT_EQ(ids.size(), size_t(kThreads * kEach));
    json counts = settled(c, kThreads * kEach);
    EXPECT_EQ(counts, (json{{"verified", kThreads * kEach}}));
    EXPECT_EQ(server.stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Db, FaultTest, testing::Values(Db::Sqlite, Db::Postgres),
                         [](const auto& info) { return test::dbName(info.param); });
INSTANTIATE_TEST_SUITE_P(Db, PostgresFaultTest, testing::Values(Db::Postgres),
                         [](const auto& info) { return test::dbName(info.param); });

}  // namespace
}  // namespace gfs
