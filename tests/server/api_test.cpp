// The API of a real glassfall-server process on each database: players, games verified by
// their replay, the board, and every kind of bad input refused with one reason.
#include <gtest/gtest.h>

#include "tests/server/server_fixture.hpp"

namespace gfs {
namespace {

using nlohmann::json;
using test::Answer;
using test::Db;

// Drives a real server process over HTTP and checks its answers, its metrics and what its store
// holds afterwards. Tests built on the fixture call start() first, which makes a fresh folder and
// database and then the server and a client on its port; the client holds one token at a time, so
// setting another switches the player for later calls. Games go from post to replay to board, and
// events from batch to store, and both are checked through the metrics as well as the answers. The
// tests that need no running fixture launch the server with bad options and look only at its exit
// code.
class ApiTest : public testing::TestWithParam<Db> {
  protected:
    // Arguments passed here replace the default instead of adding to it, so a test that sets other
    // options must also name its own --workers. The server has to exist before the client, which
    // takes its port from it.
    void start(std::vector<std::string> extra = {"--workers", "1"}) {
        dir_ = test::freshFolder("api");
        db_ = test::freshDatabase(GetParam());
        server_ = std::make_unique<test::ServerProcess>(dir_, db_, std::move(extra));
        client_ = std::make_unique<test::Client>(server_->port());
    }
    // Gives an object from state name to number of games. Tests compare it whole, so a game left
    // in an unexpected state shows up as an extra key.
    json stateCounts() { return client_->get("/v1/metrics").body["games_by_state"]; }

    // Members are destroyed in reverse order, so the client goes first, then the server process,
    // and only then the strings that name its folder and database.
    std::filesystem::path dir_;
    std::string db_;
    std::unique_ptr<test::ServerProcess> server_;
    std::unique_ptr<test::Client> client_;
};

TEST_P(ApiTest, AVerifiedGameTakesTheBoardWithTheScoreTheGameShowed) {
    start();
    const test::RecordedGame& game = test::botGame(3, 1.5);
    // With a score of zero, a replay that did nothing at all would still match the comparisons
    // below.
    ASSERT_GT(game.score, 0);
    test::TestPlayer p = test::registerPlayer(*client_, "  Ann   B ");
    client_->setToken(p.token);
    // The 30 makes the server hold its answer until the replay is done, so the final state comes
    // back with 200. The same kind of post without it gets 202 in the retry test.
    Answer a = client_->post("/v1/games", test::gameBody(game, "game-1", -1, 30));
    ASSERT_EQ(a.status, 200) << a.body.dump();
    EXPECT_EQ(a.body["state"], "verified");
    EXPECT_EQ(a.body["reached"], game.score);

    Answer top = client_->get("/v1/boards/main/top?n=10");
    ASSERT_EQ(top.status, 200);
    ASSERT_EQ(top.body["rows"].size(), 1u);
    EXPECT_EQ(top.body["rows"][0]["score"], game.score);
    // The player registered with spaces at both ends and three in the middle; the stored name is
    // trimmed and its inner runs of spaces become one.
    EXPECT_EQ(top.body["rows"][0]["name"], "Ann B");
    EXPECT_EQ(top.body["rows"][0]["verified"], true);

    // A name can be changed; the board shows the new one.
    EXPECT_EQ(client_->put("/v1/players/me", {{"name", "Annie"}}).status, 200);
    Answer me = client_->get("/v1/boards/main/players/" + p.id + "?around=2");
    ASSERT_EQ(me.status, 200);
    EXPECT_EQ(me.body["rank"], 1);
    EXPECT_EQ(me.body["rows"][0]["name"], "Annie");

    // A game whose claim is above what its replay reaches is rejected, and says what it reached.
    Answer high = client_->post("/v1/games", test::gameBody(game, "game-2", game.score + 1, 30));
    // One point too many is the smallest false claim: if the replay reaches 120, the claim is 121.
    // The answer still gives 120, so the refusal comes from the replay's result and not from the
    // form of the request.
    EXPECT_EQ(high.status, 422) << high.body.dump();
    EXPECT_EQ(high.body["reached"], game.score);
    EXPECT_NE(high.body["error"].get<std::string>().find("short of the claimed"),
              std::string::npos);

    Answer m = client_->get("/v1/metrics");
    // The server is new, so its counters cover this test alone: game-1 is the one verified, game-2
    // the one rejected, and both are submissions.
    EXPECT_EQ(m.body["verified"], 1);
    EXPECT_EQ(m.body["rejections"], 1);
    EXPECT_EQ(m.body["submissions"], 2);
    EXPECT_TRUE(m.body["latency"]["submit"].contains("p99_ms"));
}

TEST_P(ApiTest, ARetryWithTheSameKeyIsOneGame) {
    start();
    const test::RecordedGame& game = test::botGame(3, 1.5);
    test::TestPlayer p = test::registerPlayer(*client_, "Ann");
    client_->setToken(p.token);
    Answer first = client_->post("/v1/games", test::gameBody(game, "same"));
    // No wait was asked for, so the game is only accepted here, and its state is not checked until
    // the retry below.
    ASSERT_EQ(first.status, 202) << first.body.dump();
    // The same key and the same game, now with a wait. It must find the stored game and answer
    // with its id and its outcome, not add a second one.
    Answer again = client_->post("/v1/games", test::gameBody(game, "same", -1, 30));
    ASSERT_EQ(again.status, 200) << again.body.dump();
    EXPECT_EQ(again.body["game_id"], first.body["game_id"]);
    // The key is known but the claim is one lower, so this is a different game under a used key.
    // It is refused with 409 and must not overwrite the first.
    Answer other = client_->post("/v1/games", test::gameBody(game, "same", game.score - 1));
    EXPECT_EQ(other.status, 409);
    EXPECT_EQ(stateCounts(), (json{{"verified", 1}}));
    EXPECT_EQ(client_->get("/v1/boards/main/top").body["rows"].size(), 1u);
    Answer status =
        client_->get("/v1/games/" + std::to_string(first.body["game_id"].get<int64_t>()));
    EXPECT_EQ(status.body["state"], "verified");
    // From here the client speaks as Bob. Ann's game is answered with 404 rather than 403, so the
    // answer does not tell him that the id exists.
    client_->setToken(test::registerPlayer(*client_, "Bob").token);
    EXPECT_EQ(
        client_->get("/v1/games/" + std::to_string(first.body["game_id"].get<int64_t>())).status,
        404)
        << "a player sees only their own games";
}

// One request that must be refused: its status, and nothing stored.
struct BadRequest {
    // Names the case in each failure message, as the loop runs all cases through the same checks.
    const char* what;
    // "GET" and "PUT" are matched by name; anything else is sent as a POST. A GET ignores the
    // body.
    const char* method;
    std::string path;
    std::string body;
    const char* token;  // "good", "none" or a token
    int status;
};

TEST_P(ApiTest, BadInputIsRefusedWithOneReasonAndNothingIsStored) {
    // The limits are set low so that small inputs can pass them. Ten minutes at 60 frames a second
    // is 36000 frames, so the case with 40000 frames is too long while its log is only a few
    // bytes.
    start({"--workers", "1", "--max-log-bytes", "65536", "--max-game-minutes", "10"});
    test::TestPlayer p = test::registerPlayer(*client_, "Ann");
    // The doubled backslash puts the two characters \n into the JSON text, which the JSON parser
    // turns into a line break. A real line break inside a JSON string would make the body
    // malformed.
    const std::string log = "seed 4\\nframes 5\\n";
    // Supplies a score, seed and key that are valid, so a refusal can only come from the fields
    // passed in. The seed is 4, the same as in the log above. The cases can share the key "k"
    // because none of them is stored.
    auto game = [&](const std::string& fields) {
        return "{\"score\":0,\"seed\":4,\"idempotency_key\":\"k\"," + fields + "}";
    };
    // The brackets balance, so the text is valid JSON, and at about 10000 bytes it is far below
    // the size limit. Its depth is what has to be refused.
    std::string deep(5000, '[');
    deep += std::string(5000, ']');
    // With just a name added this is a good event, as the last case in the table relies on, so
    // each event case differs from a good one in a single way.
    auto event = [](const std::string& fields) { return "{\"key\":\"e1\"," + fields + "}"; };
    auto events = [](const std::string& list) { return "{\"events\":[" + list + "]}"; };
    std::string hundredAndOne, seventeen;
    // Builds keys e0 to e100, all different, so the batch is refused for its length and not for a
    // repeated key. It is only a few thousand bytes, well under the limit that gives 413.
    for (int i = 0; i < 101; ++i)
        hundredAndOne += (i ? "," : "") + std::string("{\"key\":\"e") + std::to_string(i) +
                         "\",\"name\":\"Score\"}";
    // Builds "p0":0 to "p16":16, seventeen distinct names with plain numbers, so that their count
    // is the only thing wrong.
    for (int i = 0; i < 17; ++i)
        seventeen +=
            (i ? "," : "") + std::string("\"p") + std::to_string(i) + "\":" + std::to_string(i);
    // The statuses follow a pattern: 400 for a malformed or out-of-range request, 401 for a
    // missing or unknown token, 404 for a path or board that is not there, 413 for too large a
    // body, and 422 for a well-formed game whose log is refused. Order does not matter, since no
    // case may leave anything behind.
    const std::vector<BadRequest> cases = {
        {"a body over the limit", "POST", "/v1/games",
         game("\"log\":\"" + std::string(200000, '#') + "\""), "good", 413},
        {"malformed JSON", "POST", "/v1/games", "{\"score\": 1, \"log\": ", "good", 400},
        {"JSON nested 5000 deep", "POST", "/v1/games", game("\"log\":" + deep), "good", 400},
        {"a list for a body", "POST", "/v1/games", "[1,2]", "good", 400},
        {"no token", "POST", "/v1/games", game("\"log\":\"" + log + "\""), "none", 401},
        {"a wrong token", "POST", "/v1/games", game("\"log\":\"" + log + "\""),
         "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", 401},
        {"a token with SQL", "POST", "/v1/games", game("\"log\":\"" + log + "\""), "' OR '1'='1",
         401},
        {"a state-setting step", "POST", "/v1/games",
         game("\"log\":\"seed 4\\nset Game_manager.score 100000\\n\""), "good", 422},
        {"a log past the replay limit", "POST", "/v1/games",
         game("\"log\":\"seed 4\\nframes 40000\\n\""), "good", 422},
        {"a log with another seed", "POST", "/v1/games", game("\"log\":\"seed 5\\nframes 5\\n\""),
         "good", 422},
        {"a score that is text", "POST", "/v1/games",
         "{\"score\":\"9\",\"seed\":4,\"idempotency_key\":\"k\",\"log\":\"" + log + "\"}", "good",
         400},
        {"a negative score", "POST", "/v1/games",
         "{\"score\":-1,\"seed\":4,\"idempotency_key\":\"k\",\"log\":\"" + log + "\"}", "good",
         400},
        {"SQL in the key", "POST", "/v1/games",
         "{\"score\":0,\"seed\":4,\"idempotency_key\":\"k'; DROP TABLE games; --\",\"log\":\"" +
             log + "\"}",
         "good", 400},
        {"SQL in the board", "POST", "/v1/games",
         game("\"board\":\"main' OR 1=1 --\",\"log\":\"" + log + "\""), "good", 400},
        {"a NUL in the log", "POST", "/v1/games", game("\"log\":\"seed 4\\u0000\\n\""), "good",
         400},
        {"a name of 10000 characters", "POST", "/v1/players",
         "{\"name\":\"" + std::string(10000, 'x') + "\"}", "none", 400},
        {"a name with control characters", "POST", "/v1/players", "{\"name\":\"Ann\\u001b[2J\"}",
         "none", 400},
        {"a name that is a number", "POST", "/v1/players", "{\"name\":5}", "none", 400},
        {"a rename without a token", "PUT", "/v1/players/me", "{\"name\":\"Bob\"}", "none", 401},
        {"a rename with control characters", "PUT", "/v1/players/me", "{\"name\":\"B\\nob\"}",
         "good", 400},
        {"SQL in a board's path", "GET", "/v1/boards/main'%20OR%201=1/top", "", "none", 404},
        {"a top of a million", "GET", "/v1/boards/main/top?n=1000000", "", "none", 400},
        {"a top of text", "GET", "/v1/boards/main/top?n=1;DROP", "", "none", 400},
        {"an unknown path", "GET", "/v1/everything", "", "none", 404},
        {"events without a token", "POST", "/v1/events", events(event("\"name\":\"Score\"")),
         "none", 401},
        {"events with a wrong token", "POST", "/v1/events", events(event("\"name\":\"Score\"")),
         "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", 401},
        {"events that are not a list", "POST", "/v1/events", "{\"events\":5}", "good", 400},
        {"an empty batch of events", "POST", "/v1/events", "{\"events\":[]}", "good", 400},
        {"a batch of 101 events", "POST", "/v1/events", events(hundredAndOne), "good", 400},
        {"a batch of events over 64 KiB", "POST", "/v1/events",
         events(event("\"name\":\"Score\",\"params\":{\"t\":\"" + std::string(70000, 'x') + "\"}")),
         "good", 413},
        {"an event that is a number", "POST", "/v1/events", "{\"events\":[7]}", "good", 400},
        {"an event without a key", "POST", "/v1/events", "{\"events\":[{\"name\":\"Score\"}]}",
         "good", 400},
        {"SQL in an event's key", "POST", "/v1/events",
         "{\"events\":[{\"key\":\"k'); DROP TABLE events; --\",\"name\":\"Score\"}]}", "good", 400},
        {"an event name of 10000 characters", "POST", "/v1/events",
         events(event("\"name\":\"" + std::string(10000, 'n') + "\"")), "good", 400},
        {"SQL in an event's name", "POST", "/v1/events", events(event("\"name\":\"x' OR '1'='1\"")),
         "good", 400},
        {"an event with a field of its own", "POST", "/v1/events",
         events(event("\"name\":\"Score\",\"player_id\":\"p1\"")), "good", 400},
        {"an event with nested parameters", "POST", "/v1/events",
         events(event("\"name\":\"Score\",\"params\":{\"a\":{\"b\":1}}")), "good", 400},
        {"an event with a control character in a parameter", "POST", "/v1/events",
         events(event("\"name\":\"Score\",\"params\":{\"a\":\"x\\u001b[2J\"}")), "good", 400},
        {"an event with 17 parameters", "POST", "/v1/events",
         events(event("\"name\":\"Score\",\"params\":{" + seventeen + "}")), "good", 400},
        {"an event whose value is text", "POST", "/v1/events",
         events(event("\"name\":\"Score\",\"value\":\"9\"")), "good", 400},
        {"a good event after a bad one", "POST", "/v1/events",
         "{\"events\":[" + event("\"name\":\"Score\"") + ",{\"key\":\"b\"}]}", "good", 400},
    };
    // The fixture's client takes JSON values, which cannot express broken JSON. This one sends the
    // body text exactly as written and lets each case choose its own token.
    httplib::Client raw("127.0.0.1", server_->port());
    // A server that hangs gives an empty result after 20 seconds, which the check for an answer
    // reports with the name of the case.
    raw.set_read_timeout(20);
    for (const BadRequest& c : cases) {
        httplib::Headers h;
        // "good" stands for Ann's token, which is only known at run time. "none" passes through
        // unchanged and then leaves the Authorization header out altogether.
        const std::string token = std::string(c.token) == "good" ? p.token : c.token;
        if (token != "none") h.emplace("Authorization", "Bearer " + token);
        httplib::Result r = std::string(c.method) == "GET" ? raw.Get(c.path.c_str(), h)
                            : std::string(c.method) == "PUT"
                                ? raw.Put(c.path.c_str(), h, c.body, "application/json")
                                : raw.Post(c.path.c_str(), h, c.body, "application/json");
        // This has to stop the test, because reading the status of an empty result is not allowed.
        ASSERT_TRUE(r) << c.what << ": no answer";
        EXPECT_EQ(r->status, c.status) << c.what << ": " << r->body;
        // With exceptions off, text that is not JSON gives a discarded value. That is not an
        // object, so the next check fails with the case's name instead of a throw.
        json body = json::parse(r->body, nullptr, false);
        ASSERT_TRUE(body.is_object()) << c.what << ": " << r->body;
        // Looking up a missing key in a json object that is not const inserts null, so an answer
        // without "error" fails here too.
        ASSERT_TRUE(body["error"].is_string()) << c.what << ": " << r->body;
        EXPECT_FALSE(body["error"].get<std::string>().empty()) << c.what;
        // Asked after every case, so a crash is pinned on the input that caused it and not on the
        // next one.
        EXPECT_EQ(client_->get("/v1/health").status, 200) << "the server goes on after " << c.what;
    }
    // Checked once for the whole table: an empty object means no game exists in any state,
    // rejected ones included.
    EXPECT_TRUE(stateCounts().empty()) << stateCounts().dump();
    EXPECT_EQ(client_->get("/v1/metrics").body["events_in_store"], 0);
    EXPECT_TRUE(client_->get("/v1/boards/main/top").body["rows"].empty());
    // The one player made is Ann, and a name with SQL in it is only a name.
    Answer sql = client_->post("/v1/players", {{"name", "'; DROP TABLE players;--"}});
    // The name is accepted and comes back unchanged, so it was handled as data. The rename after
    // it shows that Ann's row and token outlived all of the cases.
    ASSERT_EQ(sql.status, 201);
    EXPECT_EQ(sql.body["name"], "'; DROP TABLE players;--");
    client_->setToken(p.token);
    EXPECT_EQ(client_->put("/v1/players/me", {{"name", "Ann"}}).status, 200);
}

TEST_P(ApiTest, AReplayPastItsCpuLimitIsRejected) {
    // 1440 minutes is exactly the 5184000 frames of the log at 60 a second, so the log is not
    // turned away for its length. It reaches the replay, where the one-second CPU limit has to
    // stop it.
    start({"--workers", "1", "--max-game-minutes", "1440", "--replay-cpu-seconds", "1"});
    test::TestPlayer p = test::registerPlayer(*client_, "Ann");
    client_->setToken(p.token);
    // A day of frames on the menu: far more than a second of CPU.
    json body{{"score", 0},
              {"seed", 2},
              {"idempotency_key", "long"},
              {"log", "seed 2\nframes 5184000\n"},
              {"wait_seconds", 20}};
    Answer a = client_->post("/v1/games", body);
    EXPECT_EQ(a.status, 422) << a.body.dump();
    // Other refused logs answer 422 as well, so the text is what shows that the CPU limit was the
    // reason.
    EXPECT_NE(a.body["error"].get<std::string>().find("CPU limit"), std::string::npos)
        << a.body.dump();
    EXPECT_EQ(client_->get("/v1/health").status, 200);
}

// The events differ in nothing but their key, so the key alone decides whether one counts as new
// or repeated.
json eventList(std::initializer_list<const char*> keys) {
    // Starting from an array keeps "events" a list even when no keys are given; a default json
    // value would be null.
    json list = json::array();
    for (const char* k : keys)
        list.push_back({{"key", k},
                        {"name", "Score"},
                        {"time", "2026-12-24T05:20:01.250Z"},
                        {"params", {{"Type", "Score"}, {"Value", 12}}}});
    return {{"events", list}};
}

TEST_P(ApiTest, AnalyticsEventsAreStoredOnceEachAndWithinTheRate) {
    // These tests submit no games to replay, so no workers are needed. Five events a minute lets
    // one batch of three through and makes a second new batch of three too many.
    start({"--workers", "0", "--max-events-per-minute", "5"});
    test::TestPlayer ann = test::registerPlayer(*client_, "Ann");
    test::TestPlayer bob = test::registerPlayer(*client_, "Bob");
    client_->setToken(ann.token);
    Answer a = client_->post("/v1/events", eventList({"a1", "a2", "a3"}));
    ASSERT_EQ(a.status, 200) << a.body.dump();
    EXPECT_EQ(a.body, (json{{"stored", 3}, {"repeated", 0}}));
    // The same batch again (its answer was lost): nothing twice.
    a = client_->post("/v1/events", eventList({"a1", "a2", "a3"}));
    ASSERT_EQ(a.status, 200) << a.body.dump();
    // Repeats are answered with 200, so a client that lost the first answer can send the batch
    // again and learn that it is already stored.
    EXPECT_EQ(a.body, (json{{"stored", 0}, {"repeated", 3}}));
    // Three more would make six in the minute: the whole batch waits.
    a = client_->post("/v1/events", eventList({"a4", "a5", "a6"}));
    // Two of the three would still fit, as 3 + 2 = 5, but the batch is not split. The store count
    // of five further down confirms that neither was kept.
    EXPECT_EQ(a.status, 429) << a.body.dump();
    EXPECT_TRUE(a.body["error"].is_string());
    // The rate is each player's own.
    client_->setToken(bob.token);
    a = client_->post("/v1/events", eventList({"a1", "b2"}));
    EXPECT_EQ(a.status, 200) << a.body.dump();
    // Bob's "a1" has the same key as one of Ann's events and is still new, so a key is unique only
    // together with its player.
    EXPECT_EQ(a.body["stored"], 2) << "keys are each player's own";
    json m = client_->get("/v1/metrics").body;
    // Three from Ann and two from Bob; the repeated batch and the refused one add nothing.
    EXPECT_EQ(m["events_in_store"], 5);
    EXPECT_EQ(m["events_stored"], 5);
    EXPECT_EQ(m["events_repeated"], 3);
    EXPECT_EQ(m["event_batches_over_the_rate"], 1);
    // Four batches were posted, three by Ann and one by Bob, so the one refused for its rate is
    // timed as well.
    EXPECT_EQ(m["latency"]["events"]["count"], 4);
}

TEST_P(ApiTest, PagesFromTheAllowedOriginsAloneMayUseTheApiFromABrowser) {
    const std::string page = "http://127.0.0.1:8080";
    // The option is given twice to show that the origins add up and the later one does not replace
    // the earlier.
    start(
        {"--workers", "0", "--allow-origin", page, "--allow-origin", "https://glassfall.example"});
    httplib::Client raw("127.0.0.1", server_->port());
    // The preflight of a post with a token and JSON.
    auto r = raw.Options("/v1/games",
                         {{"Origin", page},
                          {"Access-Control-Request-Method", "POST"},
                          {"Access-Control-Request-Headers", "authorization,content-type"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 204);
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), page);
    EXPECT_NE(r->get_header_value("Access-Control-Allow-Headers").find("Authorization"),
              std::string::npos);
    EXPECT_NE(r->get_header_value("Access-Control-Allow-Methods").find("POST"), std::string::npos);
    // The token travels in a header that the page sets itself, so browsers need no leave to send
    // cookies.
    EXPECT_FALSE(r->has_header("Access-Control-Allow-Credentials"));
    // The answers themselves name the one origin, never "*".
    r = raw.Post("/v1/players", {{"Origin", page}}, "{\"name\":\"Ann\"}", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 201);
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), page);
    // The answer depends on the asking origin. Without this header a cache could hand an answer
    // that names one origin to a page from another.
    EXPECT_EQ(r->get_header_value("Vary"), "Origin");
    r = raw.Get("/v1/boards/main/top", {{"Origin", "https://glassfall.example"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), "https://glassfall.example");
    // Another origin, or one that only begins like an allowed one, gets nothing.
    for (const char* other : {"http://evil.example", "http://127.0.0.1:8080.evil.example", "null",
                              "http://127.0.0.1:8081"}) {
        // The four origins differ from the allowed ones by host, by text after the port, by being
        // "null" and by port number, so only a comparison of the whole origin refuses them all.
        r = raw.Options("/v1/games",
                        {{"Origin", other}, {"Access-Control-Request-Method", "POST"}});
        ASSERT_TRUE(r) << other;
        EXPECT_EQ(r->status, 403) << other;
        EXPECT_FALSE(r->has_header("Access-Control-Allow-Origin")) << other;
        // A browser sends a text/plain post without a preflight, so refusing preflights would not
        // stop it. The request itself must be refused.
        r = raw.Post("/v1/players", {{"Origin", other}}, "{\"name\":\"Eve\"}", "text/plain");
        ASSERT_TRUE(r) << other;
        EXPECT_EQ(r->status, 403) << other << ": a simple request is refused too";
        EXPECT_FALSE(r->has_header("Access-Control-Allow-Origin")) << other;
    }
    // Clients that are not browsers send no origin and are served as before.
    EXPECT_EQ(client_->get("/v1/health").status, 200);
    // Four origins with two requests each, a preflight and a post, make eight.
    EXPECT_EQ(client_->get("/v1/metrics").body["refused"], 8) << "each refusal is counted";
}

TEST(ServerOptions, AnAllowedOriginIsOneOriginNeverAWildcard) {
    const auto dir_ = test::freshFolder("api");
    for (const char* bad : {"*", "http://*.example", "https://glassfall.example/page", "null",
                            "glassfall.example", "https://Glassfall.example", "ftp://x"}) {
        // Listening on loopback is allowed, so the origin is the only thing left to refuse. The
        // single quotes keep the shell from expanding the * before the server sees it.
        const std::string cmd = test::executables().server.string() +
                                " --listen 127.0.0.1:0 --data-dir " + dir_.string() +
                                " --allow-origin '" + bad + "' >/dev/null 2>&1";
        EXPECT_NE(WEXITSTATUS(std::system(cmd.c_str())), 0) << bad;
    }
}

TEST(ServerOptions, PlainHttpIsServedOnLoopbackOnly) {
    const auto dir_ = test::freshFolder("api");
    const std::string cmd = test::executables().server.string() +
                            " --listen 0.0.0.0:0 --data-dir " + dir_.string() + " >/dev/null 2>&1";
    // Asks for exactly 2, so a crash or the shell's own 127 for a program it cannot find does not
    // count as a refusal.
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 2);
}

// Runs each TEST_P above once on SQLite and once on PostgreSQL, with the database's name in the
// test's name. The ServerOptions tests are plain tests and run once.
INSTANTIATE_TEST_SUITE_P(Db, ApiTest, testing::Values(Db::Sqlite, Db::Postgres),
                         [](const auto& info) { return test::dbName(info.param); });

}  // namespace
}  // namespace gfs
