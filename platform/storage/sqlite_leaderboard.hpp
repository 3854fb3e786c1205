#pragma once
// The local game-services platform: a leaderboard kept in dataDir/leaderboard.db (SQLite, WAL,
// one transaction per posted score). Every post is kept with its date and leaderboard; the board
// shows each player's best, the higher first and, on a tie, the one reached earlier first.
//
// The store is open only for the length of one post or one read, in SQLite's exclusive locking
// mode: its log is folded back into the file after each commit and removed at close, and it never
// keeps a shared-memory index, so between posts the board is leaderboard.db alone. That keeps a
// small disk for the settings, which come first (store_space.hpp). A post that cannot be stored
// stays in memory, with its date, and is tried again before the next post and at the end of the
// run; the player hears of it in one line.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/services/leaderboard.hpp"
#include "platform/storage/store_space.hpp"

struct sqlite3;

namespace gf {

struct BoardRow {
    int rank = 0;  // 1 for the best
    std::string player;
    int64_t score = 0;
    std::string date;  // when the best was first posted, "YYYY-MM-DD" (UTC)
    bool own = false;  // the signed-in player's row
};

struct BoardView {
    std::vector<BoardRow> top;    // at most the asked number, best first
    std::optional<BoardRow> own;  // the player's own best, also when it is outside `top`
};

class SqliteLeaderboard final : public LeaderboardService {
  public:
    // Receives the one-line messages that reach the player (without it they go to the log as
    // errors).
    using Report = std::function<void(std::string_view)>;

    // `player` names the local profile; empty takes the login name, else "Player". The store is
    // opened at each sign-in, post and read; a store that cannot be opened fails them, with one
    // line, and the game goes on.
    SqliteLeaderboard(Log& log, std::filesystem::path dataDir, std::string player = {});
    ~SqliteLeaderboard() override;
    SqliteLeaderboard(const SqliteLeaderboard&) = delete;
    SqliteLeaderboard& operator=(const SqliteLeaderboard&) = delete;

    void activate(bool debugLog) override;
    void setDefaultLeaderboard(const std::string& id) override;
    void authenticate(std::function<void(bool)> done) override;
    bool isAuthenticated() const override { return signedIn_; }
    void reportScore(int64_t score, const std::string& id, std::function<void(bool)> done) override;
    // Opens the leaderboard screen on the default leaderboard; the front end draws it.
    void showLeaderboardUI() override;

    // The leaderboard screen, for the front end.
    bool screenOpen() const { return screenOpen_; }
    // The player knows the data folder cannot be used: a store that cannot be opened there is
    // not reported again.
    void folderTold() { reported_ = true; }
    void closeScreen() { screenOpen_ = false; }
    const BoardView& screen() const { return screen_; }

    // The board of leaderboard `id`: the first `count` players and the own best.
    BoardView board(const std::string& id, int count);
    // Every post kept for `id`, oldest first (for tests and inspection).
    std::vector<int64_t> history(const std::string& id);
    const std::string& player() const { return player_; }
    static std::string loginName();

    void setReport(Report report) { report_ = std::move(report); }
    // The small-disk policy shared with the settings and the analytics file.
    void setSpace(std::shared_ptr<StoreSpace> space);
    // Posts kept in memory because the store could not take them; tried again by the next post,
    // by retryPending() and at the end of the run.
    size_t pendingPosts() const { return pending_.size(); }
    // Tries the kept posts again; true when none is left.
    bool retryPending();

  private:
    struct Pending {
        int64_t score;
        std::string board;
        std::string posted;
    };
    struct CloseDb {
        void operator()(sqlite3* db) const;
    };
    using Db = std::unique_ptr<sqlite3, CloseDb>;

    // A connection for one operation, or null with why_ set.
    Db connect(bool forWriting);
    Db openFile(int& code);
    Db openReadOnly();
    bool moveAside();
    std::optional<int64_t> playerId(sqlite3* db);
    // Writes one post in its own transaction; SQLITE_OK or the failing code.
    int store(sqlite3* db, const Pending& post);
    // Writes every kept post, in order, as far as they go.
    void flush();
    void tell(const std::string& line);
    std::string advice() const;  // what the player can do about why_
    void cannotOpen();

    Log& log_;
    std::filesystem::path file_;
    std::string player_;
    std::string defaultBoard_;
    Report report_;
    std::shared_ptr<StoreSpace> space_;
    std::deque<Pending> pending_;
    size_t dropped_ = 0;         // kept posts let go for newer ones when too many wait
    bool reported_ = false;      // a store that cannot be opened is reported once
    bool reportedKept_ = false;  // so is a post kept in memory, until posts land again
    bool broken_ = false;
    bool movedAside_ = false;
    std::string why_;
    bool signedIn_ = false;
    bool debug_ = false;
    bool screenOpen_ = false;
    BoardView screen_;
};

}  // namespace gf
