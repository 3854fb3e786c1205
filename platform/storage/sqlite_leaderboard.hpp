#pragma once
// The local game-services platform: a leaderboard kept in dataDir/leaderboard.db (SQLite, WAL,
// one transaction per posted score). Every post is kept with its date and leaderboard; the board
// shows each player's best, the higher first and, on a tie, the one reached earlier first.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/services/leaderboard.hpp"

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
    // `player` names the local profile; empty takes the login name, else "Player". The store is
    // opened at the first sign-in or post; a store that cannot be opened fails them, with one
    // line in the log, and the game goes on.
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

  private:
    bool open();
    bool openFile();
    bool exec(const char* sql);
    std::optional<int64_t> playerId();

    Log& log_;
    std::filesystem::path file_;
    std::string player_;
    std::string defaultBoard_;
    sqlite3* db_ = nullptr;
    bool triedOpen_ = false;  // since the last sign-in
    bool reported_ = false;   // a store that cannot be opened is reported once
    bool broken_ = false;
    std::string why_;
    bool signedIn_ = false;
    bool debug_ = false;
    bool screenOpen_ = false;
    BoardView screen_;
};

}  // namespace gf
