// The board and the queue on each database, without HTTP: claims that no two workers share,
// leases that hand a dead worker's game to another without counting it twice, and ranks.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "server/board_store.hpp"
#include "tests/server/server_fixture.hpp"

namespace gfs {
namespace {

using test::Db;

class BoardStoreTest : public testing::TestWithParam<Db> {
  protected:
    void SetUp() override {
        dir_ = test::freshFolder("store");
        url_ = test::freshDatabase(GetParam());
        store_ = std::make_unique<BoardStore>(url_, dir_.string(), 12);
    }
    int64_t queue(const std::string& player, const std::string& key, int64_t claimed = 0) {
        SubmitOutcome o = store_->submit({player, key, "main", claimed, 1, "seed 1\nframes 1\n"});
        EXPECT_FALSE(o.conflict);
        return o.game.id;
    }
    // A verified score for a new player.
    std::string scored(const std::string& name, int64_t score) {
        NewPlayer p = store_->registerPlayer(name);
        queue(p.id, "k");
        auto g = store_->claim(60000);
        EXPECT_TRUE(g);
        EXPECT_TRUE(store_->finish(*g, Verdict{true, score, ""}));
        return p.id;
    }
    std::filesystem::path dir_;
    std::string url_;
    std::unique_ptr<BoardStore> store_;
};

TEST_P(BoardStoreTest, MigrationsApplyOnceAndAgainOnAStartedDatabase) {
    // A second server on the same database finds the schema there and changes nothing.
    BoardStore again(url_, dir_.string(), 2);
    NewPlayer p = store_->registerPlayer("Ann");
    EXPECT_EQ(again.playerByToken(p.token)->id, p.id);
    EXPECT_FALSE(again.playerByToken(std::string(64, '0')));
}

TEST_P(BoardStoreTest, EveryQueuedGameIsTakenByExactlyOneOfManyWorkers) {
    NewPlayer p = store_->registerPlayer("Ann");
    constexpr int kGames = 60;
    for (int i = 0; i < kGames; ++i) queue(p.id, "g" + std::to_string(i));
    std::mutex m;
    std::multiset<int64_t> finished;
    std::vector<std::thread> workers;
    for (int w = 0; w < 6; ++w)
        workers.emplace_back([&] {
            while (auto g = store_->claim(60000)) {
                ASSERT_TRUE(store_->finish(*g, Verdict{false, 0, "test"}));
                std::lock_guard lock(m);
                finished.insert(g->id);
            }
        });
    for (auto& t : workers) t.join();
    EXPECT_EQ(finished.size(), size_t(kGames));
    EXPECT_EQ(std::set<int64_t>(finished.begin(), finished.end()).size(), size_t(kGames));
    EXPECT_EQ(store_->gamesByState()["rejected"], kGames);
}

TEST_P(BoardStoreTest, ADeadWorkersGameGoesToAnotherAndIsCountedOnce) {
    NewPlayer p = store_->registerPlayer("Ann");
    const int64_t id = queue(p.id, "g");
    auto first = store_->claim(1);  // a lease of 1 ms: this worker is as good as dead
    ASSERT_TRUE(first);
    EXPECT_FALSE(store_->claim(60000)) << "a leased game is not handed out while the lease holds";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    store_->requeueExpired();
    auto second = store_->claim(60000);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->id, id);
    EXPECT_EQ(second->attempts, 2);
    // The first worker comes back late: its verdict changes nothing.
    EXPECT_FALSE(store_->finish(*first, Verdict{true, 900, ""}));
    EXPECT_TRUE(store_->finish(*second, Verdict{true, 40, ""}));
    EXPECT_FALSE(store_->finish(*second, Verdict{true, 40, ""})) << "a game is finished once";
    auto top = store_->top("main", 10);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].score, 40);
}

TEST_P(BoardStoreTest, RanksFollowTheScoreThenWhoReachedItFirst) {
    const std::string a = scored("A", 50), b = scored("B", 70), c = scored("C", 50),
                      d = scored("D", 10), e = scored("E", 90);
    auto top = store_->top("main", 10);
    std::vector<std::string> order;
    for (auto& r : top) order.push_back(r.name);
    EXPECT_EQ(order, (std::vector<std::string>{"E", "B", "A", "C", "D"}));
    for (size_t i = 0; i < top.size(); ++i) EXPECT_EQ(top[i].rank, int64_t(i) + 1);

    auto sc = store_->standing("main", c, 1);
    ASSERT_TRUE(sc);
    EXPECT_EQ(sc->rank, 4);
    ASSERT_EQ(sc->rows.size(), 3u);
    EXPECT_EQ(sc->rows[0].name, "A");
    EXPECT_EQ(sc->rows[0].rank, 3);
    EXPECT_EQ(sc->rows[1].name, "C");
    EXPECT_EQ(sc->rows[2].name, "D");
    EXPECT_EQ(sc->rows[2].rank, 5);
    EXPECT_EQ(store_->standing("main", e, 2)->rows.size(), 3u);  // nobody above the first
    EXPECT_FALSE(store_->standing("main", "nobody", 2));
    EXPECT_FALSE(store_->standing("season2", a, 2)) << "boards are apart";

    // A lower score leaves D's best; a higher one moves D up, and the counts follow.
    store_->renamePlayer(d, "Dee");
    queue(d, "low");
    store_->finish(*store_->claim(60000), Verdict{true, 5, ""});
    EXPECT_EQ(store_->standing("main", d, 0)->score, 10);
    queue(d, "high");
    store_->finish(*store_->claim(60000), Verdict{true, 80, ""});
    auto sd = store_->standing("main", d, 0);
    EXPECT_EQ(sd->rank, 2);
    EXPECT_EQ(sd->rows[0].name, "Dee");
    EXPECT_EQ(store_->standing("main", b, 0)->rank, 3);
    EXPECT_EQ(store_->standing("main", c, 0)->rank, 5);
}

TEST_P(BoardStoreTest, TheSameKeyIsOneGameAndAnotherGameUnderItIsAConflict) {
    NewPlayer p = store_->registerPlayer("Ann");
    GameSubmission g{p.id, "k1", "main", 5, 1, "seed 1\nframes 1\n"};
    SubmitOutcome a = store_->submit(g);
    SubmitOutcome b = store_->submit(g);
    EXPECT_FALSE(a.repeated);
    EXPECT_TRUE(b.repeated);
    EXPECT_EQ(a.game.id, b.game.id);
    g.claimed = 6;
    EXPECT_TRUE(store_->submit(g).conflict);
    NewPlayer q = store_->registerPlayer("Bob");
    g.playerId = q.id;  // keys are per player
    EXPECT_FALSE(store_->submit(g).repeated);
    EXPECT_EQ(store_->gamesByState()["queued"], 2);
}

INSTANTIATE_TEST_SUITE_P(Db, BoardStoreTest, testing::Values(Db::Sqlite, Db::Postgres),
                         [](const auto& info) { return test::dbName(info.param); });

}  // namespace
}  // namespace gfs
