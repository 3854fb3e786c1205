#pragma once
// Games and analytics events waiting to reach the score server, kept in dataDir/online.db
// (SQLite, WAL, a full sync per post) so that a post survives quitting and a crash. Posts leave
// in the order they were made; each has its own idempotency key, made when it was queued, so
// sending one again after a lost answer never counts it twice. The file also keeps the player's
// server id and token. Events are the lesser posts: past kMaxEvents waiting, the oldest go (the
// device's own events file keeps them all).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace gf {

struct QueuedPost {
    int64_t id = 0;
    bool event = false;  // an analytics event (its JSON in `log`), else a game
    std::string key;     // the idempotency key
    int64_t score = 0;
    uint64_t seed = 0;
    std::string log;
};

class PostOutbox {
  public:
    // Null, with `why` set, when the file cannot be opened.
    static std::unique_ptr<PostOutbox> open(const std::filesystem::path& dataDir, std::string& why);
    ~PostOutbox();
    PostOutbox(const PostOutbox&) = delete;
    PostOutbox& operator=(const PostOutbox&) = delete;

    static constexpr int64_t kMaxEvents = 5000;

    bool push(int64_t score, uint64_t seed, const std::string& log);
    // An analytics event as the server takes it, without its key (docs/server.md).
    bool pushEvent(const std::string& eventJson);
    std::optional<QueuedPost> oldest();
    // The oldest events up to the first game waiting, at most `most` of them.
    std::vector<QueuedPost> oldestEvents(int64_t most);
    void remove(int64_t id);
    int64_t count();     // the games waiting
    int64_t countAll();  // games and events

    std::string value(const std::string& key);  // "" when never set
    void setValue(const std::string& key, const std::string& value);

  private:
    explicit PostOutbox(sqlite3* db) : db_(db) {}
    sqlite3* db_;
};

// Random hex from the system's source (for idempotency keys).
std::string randomKey();

}  // namespace gf
