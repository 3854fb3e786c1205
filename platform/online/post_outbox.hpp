#pragma once
// Scores waiting to reach the score server, kept in dataDir/online.db (SQLite, WAL, a full sync
// per post) so that a post survives quitting and a crash. Posts leave in the order they were
// made; each has its own idempotency key, made when it was queued, so sending one again after a
// lost answer never counts it twice. The file also keeps the player's server id and token.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

struct sqlite3;

namespace gf {

struct QueuedPost {
    int64_t id = 0;
    std::string key;  // the idempotency key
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

    bool push(int64_t score, uint64_t seed, const std::string& log);
    std::optional<QueuedPost> oldest();
    void remove(int64_t id);
    int64_t count();

    std::string value(const std::string& key);  // "" when never set
    void setValue(const std::string& key, const std::string& value);

  private:
    explicit PostOutbox(sqlite3* db) : db_(db) {}
    sqlite3* db_;
};

// Random hex from the system's source (for idempotency keys).
std::string randomKey();

}  // namespace gf
