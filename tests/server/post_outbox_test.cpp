// The game's outbox (online.db): games and analytics events leave in the order they were made,
// an outbox from before events were posted still opens with its games, and events, the lesser
// posts, are bounded.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "platform/online/post_outbox.hpp"
#include "tests/server/server_fixture.hpp"

namespace gfs {
namespace {

// Queues event, event, game, event, then empties the box the way a sender would: look at the
// oldest, read what may go with it, remove what was handled.
TEST(PostOutbox, EventsGoInBatchesUpToTheNextGameAndCountApartFromIt) {
    const auto dir = test::freshFolder("outbox");
    std::string why;
    auto box = gf::PostOutbox::open(dir, why);
    ASSERT_TRUE(box) << why;
    ASSERT_TRUE(box->pushEvent(R"({"name":"initialize"})"));
    ASSERT_TRUE(box->pushEvent(R"({"name":"activate_app"})"));
    ASSERT_TRUE(box->push(56, 9, "seed 9\nframes 5\n"));
    ASSERT_TRUE(box->pushEvent(R"({"name":"Score"})"));
    EXPECT_EQ(box->count(), 1) << "waiting to send counts the games";
    EXPECT_EQ(box->countAll(), 4);
    auto first = box->oldest();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->event);
    // Up to 50 are asked for and two come back, because the third entry is the game and the event
    // behind it must not overtake it.
    auto batch = box->oldestEvents(50);
    ASSERT_EQ(batch.size(), 2u) << "a batch stops at the game after it";
    EXPECT_EQ(batch[0].log, R"({"name":"initialize"})");
    EXPECT_NE(batch[0].key, batch[1].key);
    // Reading takes nothing out of the box; an entry stays until it is removed by its id. Removing
    // both events brings the game to the front.
    for (const auto& e : batch) box->remove(e.id);
    auto game = box->oldest();
    ASSERT_TRUE(game);
    EXPECT_FALSE(game->event);
    EXPECT_EQ(game->score, 56);
    EXPECT_EQ(game->seed, 9u);
    box->remove(game->id);
    // With the game gone, the event that waited behind it can be read.
    ASSERT_EQ(box->oldestEvents(50).size(), 1u);
}

// Writes by hand a table with no mark to tell events from games. Opening it must keep the row as a
// game and still leave a box that takes events.
TEST(PostOutbox, AnOutboxFromBeforeEventsKeepsItsGames) {
    const auto dir = test::freshFolder("outbox-old");
    sqlite3* db = nullptr;
    // The file name matters: open is given just the folder and has to find this file in it.
    ASSERT_EQ(sqlite3_open((dir / "online.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE outbox (id INTEGER PRIMARY KEY, idem_key TEXT NOT NULL, "
                           "score INTEGER NOT NULL, seed TEXT NOT NULL, log TEXT NOT NULL);"
                           "INSERT INTO outbox (idem_key, score, seed, log) VALUES ('k1', 7, '3', "
                           "'seed 3');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed first, so the outbox opens a finished file with no other connection on it.
    sqlite3_close(db);
    std::string why;
    auto box = gf::PostOutbox::open(dir, why);
    ASSERT_TRUE(box) << why;
    auto game = box->oldest();
    ASSERT_TRUE(game);
    EXPECT_FALSE(game->event);
    // The old key shows that the row itself was carried over, not made again under a new key.
    EXPECT_EQ(game->key, "k1");
    EXPECT_EQ(box->count(), 1);
    ASSERT_TRUE(box->pushEvent(R"({"name":"Score"})"));
    EXPECT_EQ(box->countAll(), 2);
}

// The game goes in first and is the oldest entry, so a rule that dropped the oldest of either kind
// would lose it at once.
TEST(PostOutbox, PastTheLimitTheOldestEventsGoAndNoGame) {
    const auto dir = test::freshFolder("outbox-full");
    std::string why;
    auto box = gf::PostOutbox::open(dir, why);
    ASSERT_TRUE(box) << why;
    ASSERT_TRUE(box->push(1, 1, "seed 1"));
    // Events are numbered from e0. With 20 more than fit, e0 to e19 go and e20 becomes the oldest
    // one left.
    for (int64_t i = 0; i < gf::PostOutbox::kMaxEvents + 20; ++i)
        ASSERT_TRUE(box->pushEvent("{\"name\":\"e" + std::to_string(i) + "\"}"));
    EXPECT_EQ(box->count(), 1);
    // The full number of events, and the game, which doesn't use up their room.
    EXPECT_EQ(box->countAll(), gf::PostOutbox::kMaxEvents + 1);
    auto game = box->oldest();
    ASSERT_TRUE(game);
    // A batch stops at a game, and this one is at the front, so it has to go before the events
    // behind it can be read.
    box->remove(game->id);
    auto batch = box->oldestEvents(1);
    ASSERT_EQ(batch.size(), 1u);
    EXPECT_EQ(batch[0].log, "{\"name\":\"e20\"}") << "the newest are kept";
}

}  // namespace
}  // namespace gfs
