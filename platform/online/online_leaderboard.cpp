#include "platform/online/online_leaderboard.hpp"

#include <httplib.h>

#include <nlohmann/json.hpp>

namespace gf {
namespace {

using nlohmann::json;

constexpr auto kFirstRetry = std::chrono::milliseconds(250);
constexpr auto kLongestRetry = std::chrono::seconds(30);

std::unique_ptr<httplib::Client> client(const std::string& url) {
    auto c = std::make_unique<httplib::Client>(url);
    c->set_connection_timeout(3);
    c->set_tcp_nodelay(true);
    c->set_read_timeout(15);
    c->set_write_timeout(15);
    return c;
}

// The server refuses control characters and names over 24 characters; the device's login name
// is made to fit.
std::string boardName(const std::string& raw) {
    std::string out;
    for (unsigned char c : raw)
        if (c >= 0x20 && c != 0x7f) out += char(c);
    if (out.size() > 24) out.resize(24);
    while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xc0) == 0x80) out.pop_back();
    if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xc0) out.pop_back();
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

OnlineLeaderboard::OnlineLeaderboard(Log& log, std::string url,
                                     std::shared_ptr<LeaderboardService> local,
                                     std::unique_ptr<PostOutbox> outbox, std::string playerName)
    : log_(log),
      url_(std::move(url)),
      local_(std::move(local)),
      outbox_(std::move(outbox)),
      playerName_(boardName(playerName)) {
    waiting_ = outbox_->count();
    sender_ = std::thread([this] { run(); });
}

OnlineLeaderboard::~OnlineLeaderboard() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    sender_.join();
}

void OnlineLeaderboard::authenticate(std::function<void(bool)> done) {
    local_->authenticate(std::move(done));
}

void OnlineLeaderboard::reportScore(int64_t score, const std::string& id,
                                    std::function<void(bool)> done) {
    local_->reportScore(score, id, std::move(done));
    postPending_ = true;
}

void OnlineLeaderboard::showLeaderboardUI() {
    {
        std::lock_guard lock(mutex_);
        refresh_ = true;
    }
    wake_.notify_all();
    local_->showLeaderboardUI();
}

void OnlineLeaderboard::endOfFrame(const std::function<GameRecord()>& record) {
    if (postPending_) {
        postPending_ = false;
        GameRecord g = record();
        if (outbox_->push(g.score, g.seed, g.log)) {
            {
                std::lock_guard lock(mutex_);
                waiting_ = outbox_->count();
            }
            log_.debug("online board: game of " + std::to_string(g.score) + " queued");
            wake_.notify_all();
        } else {
            log_.error("online board: the game could not be queued; check the data folder's disk");
        }
    }
    std::deque<std::string> notes;
    {
        std::lock_guard lock(mutex_);
        notes.swap(notes_);
    }
    for (auto& n : notes) log_.debug(n);
}

GlobalBoard OnlineLeaderboard::global() const {
    std::lock_guard lock(mutex_);
    return board_;
}

void OnlineLeaderboard::drain(std::chrono::milliseconds within) {
    const auto until = std::chrono::steady_clock::now() + within;
    wake_.notify_all();
    // A moment for the sender to pick up a game queued in the last frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    while (waiting_.load() > 0 && !outOfReach_.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void OnlineLeaderboard::note(std::string line) {
    std::lock_guard lock(mutex_);
    if (notes_.size() < 64) notes_.push_back(std::move(line));
}

bool OnlineLeaderboard::ensureAccount() {
    if (!outbox_->value("token").empty()) return true;
    auto c = client(url_);
    auto r = c->Post("/v1/players", json{{"name", playerName_}}.dump(), "application/json");
    if (!r || r->status != 201) return false;
    json j = json::parse(r->body, nullptr, false);
    if (!j.is_object() || !j["token"].is_string() || !j["player_id"].is_string()) return false;
    outbox_->setValue("player_id", j["player_id"].get<std::string>());
    outbox_->setValue("token", j["token"].get<std::string>());
    note("online board: signed up as " + playerName_);
    return true;
}

// Sends the oldest queued game; true when the outbox moved on (sent, or refused for good).
bool OnlineLeaderboard::sendOldest() {
    auto post = outbox_->oldest();
    if (!post) return true;
    if (!ensureAccount()) return false;
    auto c = client(url_);
    json body{{"score", post->score},
              {"seed", std::to_string(post->seed)},
              {"log", post->log},
              {"idempotency_key", post->key}};
    httplib::Headers h{{"Authorization", "Bearer " + outbox_->value("token")}};
    auto r = c->Post("/v1/games", h, body.dump(), "application/json");
    if (!r) return false;
    if (r->status == 401) {
        // The server no longer knows this player (a new board): sign up again and resend.
        outbox_->setValue("token", "");
        return false;
    }
    if (r->status >= 500) return false;
    if (r->status >= 400) {
        json j = json::parse(r->body, nullptr, false);
        note("online board: the server refused a game: " +
             (j.is_object() ? j.value("error", r->body) : r->body));
    }
    outbox_->remove(post->id);
    waiting_ = outbox_->count();
    return true;
}

void OnlineLeaderboard::fetchBoard() {
    auto c = client(url_);
    GlobalBoard b;
    const std::string own = outbox_->value("player_id");
    if (auto r = c->Get("/v1/boards/main/top?n=10"); r && r->status == 200) {
        json j = json::parse(r->body, nullptr, false);
        if (j.is_object() && j["rows"].is_array())
            for (const auto& row : j["rows"]) b.top.push_back(rowOf(row, own));
        b.reachable = true;
        if (!own.empty())
            if (auto m = c->Get(("/v1/boards/main/players/" + own + "?around=2").c_str());
                m && m->status == 200) {
                json k = json::parse(m->body, nullptr, false);
                if (k.is_object() && k["rows"].is_array()) {
                    b.ownRank = k.value("rank", int64_t(0));
                    for (const auto& row : k["rows"]) b.around.push_back(rowOf(row, own));
                }
            }
    }
    std::lock_guard lock(mutex_);
    b.fetched = board_.fetched || b.reachable;
    if (!b.reachable) {
        // Keep what was last seen, marked as out of reach.
        board_.reachable = false;
        return;
    }
    board_ = std::move(b);
}

void OnlineLeaderboard::run() {
    auto retry = kFirstRetry;
    std::unique_lock lock(mutex_);
    while (!stop_) {
        const bool fetch = refresh_;
        refresh_ = false;
        lock.unlock();
        bool ok = true;
        while (ok && waiting_.load() > 0) ok = sendOldest();
        if (ok || fetch) fetchBoard();
        outOfReach_ = !ok;
        lock.lock();
        if (!ok) board_.reachable = false;
        if (ok) {
            retry = kFirstRetry;
            wake_.wait(lock, [&] { return stop_ || refresh_ || waiting_.load() > 0; });
        } else {
            wake_.wait_for(lock, retry, [&] { return stop_; });
            retry = std::min<std::chrono::milliseconds>(retry * 2, kLongestRetry);
        }
    }
}

}  // namespace gf
