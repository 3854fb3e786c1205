// The board and the queue on each database, without HTTP: claims that no two workers share,
// leases that hand a dead worker's game to another without counting it twice, and ranks.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "server/board_store.hpp"
#include "server/sql_connection.hpp"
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

// The board as the tests expect it: each player's best, in board order (score high first, then
// who reached it first); the rank of a row is its place, and the rows around it its neighbours.
class BoardModel {
  public:
    void reach(const std::string& id, int64_t score) {
        auto it =
            std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.id == id; });
        if (it != rows_.end() && it->score >= score) return;  // the board keeps the best
        if (it != rows_.end()) rows_.erase(it);
        rows_.push_back({id, score, ++reached_});
        std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) {
            return a.score != b.score ? a.score > b.score : a.order < b.order;
        });
    }
    // Checks the store's answer for every player, and the top rows.
    void check(BoardStore& store, const std::map<std::string, std::string>& names,
               const std::string& when) {
        const int64_t around = 2;
        for (size_t i = 0; i < rows_.size(); ++i) {
            auto st = store.standing("main", rows_[i].id, around);
            ASSERT_TRUE(st) << when;
            EXPECT_EQ(st->rank, int64_t(i) + 1) << when << ": " << names.at(rows_[i].id);
            EXPECT_EQ(st->score, rows_[i].score) << when;
            const size_t from = i >= size_t(around) ? i - size_t(around) : 0;
            const size_t to = std::min(rows_.size(), i + size_t(around) + 1);
            ASSERT_EQ(st->rows.size(), to - from) << when << ": " << names.at(rows_[i].id);
            for (size_t k = from; k < to; ++k) {
                const BoardRow& r = st->rows[k - from];
                EXPECT_EQ(r.playerId, rows_[k].id) << when << ": around " << names.at(rows_[i].id);
                EXPECT_EQ(r.name, names.at(rows_[k].id)) << when;
                EXPECT_EQ(r.score, rows_[k].score) << when;
                EXPECT_EQ(r.rank, int64_t(k) + 1) << when;
            }
        }
        auto top = store.top("main", 10);
        ASSERT_EQ(top.size(), std::min<size_t>(10, rows_.size())) << when;
        for (size_t k = 0; k < top.size(); ++k) {
            EXPECT_EQ(top[k].playerId, rows_[k].id) << when << ": top row " << k + 1;
            EXPECT_EQ(top[k].name, names.at(rows_[k].id)) << when;
            EXPECT_EQ(top[k].rank, int64_t(k) + 1) << when;
        }
    }

  private:
    struct Row {
        std::string id;
        int64_t score;
        int64_t order;  // when the best was reached
    };
    std::vector<Row> rows_;
    int64_t reached_ = 0;
};

TEST_P(BoardStoreTest, RanksAcrossTheRunsOf256ScoresAgreeWithTheWholeBoardInOrder) {
    // Ties, and scores on both sides of the edges of the runs of 256 (255 | 256, 511 | 512).
    const int64_t scores[] = {0, 0, 1, 255, 255, 256, 256, 257, 511, 512, 512, 767, 768, 70000};
    BoardModel model;
    std::map<std::string, std::string> names;
    std::vector<std::string> ids;
    for (int64_t score : scores) {
        const std::string name = "P" + std::to_string(ids.size());
        ids.push_back(scored(name, score));
        names[ids.back()] = name;
        model.reach(ids.back(), score);
    }
    model.check(*store_, names, "as stored");

    int key = 0;
    auto reach = [&](size_t who, int64_t score) {
        queue(ids[who], "m" + std::to_string(++key));
        auto g = store_->claim(60000);
        ASSERT_TRUE(g);
        ASSERT_TRUE(store_->finish(*g, Verdict{true, score, ""}));
        model.reach(ids[who], score);
    };
    reach(3, 256);  // 255 -> 256: into the next run, tied with two who were there first
    model.check(*store_, names, "255 to 256");
    reach(0, 512);  // 0 -> 512: past two edges
    model.check(*store_, names, "0 to 512");
    reach(5, 300);  // 256 -> 300: within its run
    model.check(*store_, names, "256 to 300");
    reach(13, 40);  // lower than its best: nothing moves
    model.check(*store_, names, "a lower score");
    reach(1, 70000);  // 0 -> the top score, reached after the one who holds it
    model.check(*store_, names, "0 to the top");
    store_->renamePlayer(ids[9], "Renamed");
    names[ids[9]] = "Renamed";
    model.check(*store_, names, "a rename");
}

TEST_P(BoardStoreTest, ABoardStoredBeforeTheRunsOf256WereKeptRanksTheSameAfterTheUpgrade) {
    const int64_t scores[] = {3, 255, 256, 256, 600, 70000, 70000};
    BoardModel model;
    std::map<std::string, std::string> names;
    for (int64_t score : scores) {
        const std::string name = "Q" + std::to_string(names.size());
        const std::string id = scored(name, score);
        names[id] = name;
        model.reach(id, score);
    }
    // The database as a server of the version before left it: no runs of 256, one migration
    // fewer. The next server to start fills them from the counts per score.
    store_.reset();
    {
        auto db = openSqlConnection(url_, dir_.string());
        db->begin();
        db->execScript("DROP TABLE score_buckets");
        db->execScript("DELETE FROM schema_migrations WHERE version = 3");
        db->commit();
    }
    store_ = std::make_unique<BoardStore>(url_, dir_.string(), 12);
    model.check(*store_, names, "after the upgrade");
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
