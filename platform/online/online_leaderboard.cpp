/*
 * Sends queued games and events to the score server one request at a time, while the device's own
 * board goes on answering sign-in, score posts and its screen. The public calls mostly set flags
 * or add to the outbox; pump(), run from endOfFrame() and drain(), picks what goes out next: a
 * sign-up if posts wait and no token is stored, else the oldest post, else the board. Answers
 * arrive inside the poll that opens pump(), and busy_ bars a second request until then. A game
 * leaves the outbox only once an answer settles it; a failed post or sign-up moves nextTry_
 * further off.
 */
#include "platform/online/online_leaderboard.hpp"

#include <thread>

#include <nlohmann/json.hpp>

namespace gf {
namespace {

using nlohmann::json;

// The wait doubles with each failure in a row: 250 ms, 500 ms, 1 s and so on to 16 s, then 30 s,
// since 32 s is over the cap.
constexpr auto kFirstRetry = std::chrono::milliseconds(250);
constexpr auto kLongestRetry = std::chrono::seconds(30);

constexpr int64_t kEventsABatch = 50;
constexpr auto kVerifiedSoon = std::chrono::seconds(3);

// The server refuses control characters and names over 24 characters; the device's login name
// is made to fit.
std::string boardName(const std::string& raw) {
    std::string out;
    for (unsigned char c : raw)
        if (c >= 0x20 && c != 0x7f) out += char(c);
    if (out.size() > 24) out.resize(24);
    while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xc0) == 0x80) out.pop_back();
    if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xc0) out.pop_back();
    // An empty name, or one of spaces only, becomes "Player".
    return out.find_first_not_of(' ') == std::string::npos ? "Player" : out;
}

GlobalRow rowOf(const json& r, const std::string& ownId) {
    GlobalRow g;
    g.rank = r.value("rank", int64_t(0));
    g.name = r.value("name", std::string());
    g.score = r.value("score", int64_t(0));
    g.verified = r.value("verified", false);
    g.own = r.value("player_id", std::string()) == ownId;
    return g;
}

}  // namespace

OnlineLeaderboard::OnlineLeaderboard(Log& log, std::shared_ptr<LeaderboardService> local,
                                     std::unique_ptr<PostOutbox> outbox, std::string playerName,
                                     std::unique_ptr<HttpBackend> http)
    : log_(log),
      local_(std::move(local)),
      outbox_(std::move(outbox)),
      playerName_(boardName(playerName)),
      http_(std::move(http)),
      retry_(kFirstRetry) {
    // Posts left in the outbox by an earlier run count at once, so the first pump() can send them.
    counted();
}

OnlineLeaderboard::~OnlineLeaderboard() = default;

void OnlineLeaderboard::authenticate(std::function<void(bool)> done) {
    local_->authenticate(std::move(done));
}

void OnlineLeaderboard::reportScore(int64_t score, const std::string& id,
                                    std::function<void(bool)> done) {
    local_->reportScore(score, id, std::move(done));
    // Only a flag: the record is taken in endOfFrame(), and several reports in one frame still
    // queue one game. `done` hears from the device's board, not from the server.
    postPending_ = true;
}

void OnlineLeaderboard::showLeaderboardUI() {
    refresh_ = true;
    local_->showLeaderboardUI();
}

void OnlineLeaderboard::queueEvent(const std::string& eventJson) {
    if (outbox_->pushEvent(eventJson))
        ++queued_;
    else
        log_.error("online board: an event could not be queued; check the data folder's disk");
}

void OnlineLeaderboard::endOfFrame(const std::function<GameRecord()>& record) {
    if (postPending_) {
        postPending_ = false;
        GameRecord g = record();
        if (outbox_->push(g.score, g.seed, g.log)) {
            counted();
            log_.debug("online board: game of " + std::to_string(g.score) + " queued");
        } else {
            log_.error("online board: the game could not be queued; check the data folder's disk");
        }
    }
    pump();
}

void OnlineLeaderboard::drain(std::chrono::milliseconds within) {
    const auto until = std::chrono::steady_clock::now() + within;
    pump();
    // busy_ keeps the loop going for a board fetch still under way, even with nothing queued. A
    // failed send sets outOfReach_ and ends the wait early.
    while ((queued_ > 0 || busy_) && !outOfReach_ && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pump();
    }
}

void OnlineLeaderboard::counted() {
    waiting_ = outbox_->count();
    queued_ = outbox_->countAll();
}

void OnlineLeaderboard::reached() {
    outOfReach_ = false;
    retry_ = kFirstRetry;
}

void OnlineLeaderboard::missed() {
    outOfReach_ = true;
    board_.reachable = false;
    // Uses the present wait before doubling it, so the first failure waits 250 ms and the second
    // 500 ms.
    nextTry_ = std::chrono::steady_clock::now() + retry_;
    retry_ = std::min<std::chrono::milliseconds>(retry_ * 2, kLongestRetry);
}

// One request at a time: the outbox first, oldest first, then the board.
void OnlineLeaderboard::pump() {
    http_->poll();
    const auto now = std::chrono::steady_clock::now();
    // Checked before the busy test, so a refresh that falls due during a request is remembered in
    // refresh_.
    if (refreshAt_ && now >= *refreshAt_) {
        refreshAt_.reset();
        refresh_ = true;
    }
    if (busy_ || now < nextTry_) return;
    if (queued_ > 0) {
        if (outbox_->value("token").empty()) return signUp();
        // queued_ is a cached count; if the outbox has no post after all, it is counted afresh.
        auto post = outbox_->oldest();
        if (!post) {
            counted();
            return;
        }
        if (post->event) return sendEvents(outbox_->oldestEvents(kEventsABatch));
        return sendGame(*post);
    }
    if (refresh_) fetchBoard();
}

void OnlineLeaderboard::signUp() {
    busy_ = true;
    http_->send({"POST", "/v1/players", json{{"name", playerName_}}.dump(), ""},
                [this](HttpAnswer a) {
                    busy_ = false;
                    json j = json::parse(a.body, nullptr, false);
                    // A body that does not parse gives a discarded value, which is_object() turns
                    // away before the lookups. A missing key reads as null and fails is_string().
                    if (a.status != 201 || !j.is_object() || !j["token"].is_string() ||
                        !j["player_id"].is_string())
                        return missed();
                    // The token goes in last because pump() takes an empty token to mean no
                    // sign-up yet.
                    outbox_->setValue("player_id", j["player_id"].get<std::string>());
                    outbox_->setValue("token", j["token"].get<std::string>());
                    log_.debug("online board: signed up as " + playerName_);
                    reached();
                });
}

bool OnlineLeaderboard::postAnswered(const HttpAnswer& a, const std::string& what) {
    busy_ = false;
    // No answer, a server in trouble, or one that asks to slow down: the same post again later.
    if (a.status == 0 || a.status >= 500 || a.status == 429) {
        // False tells the caller to keep the post in the outbox.
        missed();
        return false;
    }
    if (a.status == 401) {
        // The server no longer knows this player (a new board): sign up again and resend.
        outbox_->setValue("token", "");
        missed();
        return false;
    }
    // Other refusals are final: the post counts as dealt with and true is returned, so the caller
    // removes it and those behind it can go.
    if (a.status >= 400) {
        json j = json::parse(a.body, nullptr, false);
        log_.debug("online board: the server refused " + what + ": " +
                   (j.is_object() ? j.value("error", a.body) : a.body));
    }
    reached();
    refresh_ = true;
    return true;
}

void OnlineLeaderboard::sendGame(const QueuedPost& post) {
    busy_ = true;
    // The seed goes as text because it has 64 bits, and a reader that holds numbers as doubles is
    // exact only up to 2^53. The key is stored with the post, so a resend after a lost answer
    // carries the same one.
    json body{{"score", post.score},
              {"seed", std::to_string(post.seed)},
              {"log", post.log},
              {"idempotency_key", post.key}};
    // The id is copied into the callback, as `post` is gone by the time the answer comes.
    http_->send({"POST", "/v1/games", body.dump(), outbox_->value("token")},
                [this, id = post.id](HttpAnswer a) {
                    if (!postAnswered(a, "a game")) return;
                    if (a.status == 202)
                        refreshAt_ = std::chrono::steady_clock::now() + kVerifiedSoon;
                    outbox_->remove(id);
                    counted();
                });
}

void OnlineLeaderboard::sendEvents(const std::vector<QueuedPost>& events) {
    json list = json::array();
    std::vector<int64_t> ids;
    for (const QueuedPost& e : events) {
        json one = json::parse(e.log, nullptr, false);
        // Taken before the check, so a row that is skipped is still removed with its batch: of
        // three rows with one unusable, two are sent and three removed.
        ids.push_back(e.id);
        // A row that is not an event's JSON (never written so) goes without a word.
        if (!one.is_object()) continue;
        one["key"] = e.key;
        list.push_back(std::move(one));
    }
    // With nothing to send, the rows are dropped here; left in place, they would come up again as
    // the oldest and hold back the rest.
    if (list.empty()) {
        for (int64_t id : ids) outbox_->remove(id);
        return counted();
    }
    busy_ = true;
    http_->send({"POST", "/v1/events", json{{"events", list}}.dump(), outbox_->value("token")},
                [this, ids](HttpAnswer a) {
                    if (!postAnswered(a, "events")) return;
                    for (int64_t id : ids) outbox_->remove(id);
                    counted();
                });
}

void OnlineLeaderboard::fetchBoard() {
    // Cleared before sending, so a refresh asked for during the fetch leads to another one.
    refresh_ = false;
    busy_ = true;
    http_->send({"GET", "/v1/boards/main/top?n=10", "", ""}, [this](HttpAnswer a) {
        json j = json::parse(a.body, nullptr, false);
        if (a.status != 200 || !j.is_object() || !j["rows"].is_array()) {
            busy_ = false;
            // Keep what was last seen, marked as out of reach.
            board_.reachable = false;
            return;
        }
        const std::string own = outbox_->value("player_id");
        GlobalBoard b;
        b.fetched = b.reachable = true;
        for (const auto& row : j["rows"]) b.top.push_back(rowOf(row, own));
        // Without a player id there are no own rows to ask for, so the top rows alone make the
        // board.
        if (own.empty()) {
            busy_ = false;
            board_ = std::move(b);
            return;
        }
        // busy_ stays set between the two requests, so pump() cannot slip another in. The
        // half-built board travels in the callback, and board_ is replaced in one go at the end.
        http_->send({"GET", "/v1/boards/main/players/" + own + "?around=2", "", ""},
                    [this, b = std::move(b), own](HttpAnswer m) mutable {
                        busy_ = false;
                        json k = json::parse(m.body, nullptr, false);
                        // If this second answer is no use, the top rows are still shown, with
                        // ownRank 0 and no rows around the player.
                        if (m.status == 200 && k.is_object() && k["rows"].is_array()) {
                            b.ownRank = k.value("rank", int64_t(0));
                            for (const auto& row : k["rows"]) b.around.push_back(rowOf(row, own));
                        }
                        board_ = std::move(b);
                    });
    });
}

}  // namespace gf
