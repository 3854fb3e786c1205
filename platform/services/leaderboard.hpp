/*
 * Declares the interface the game uses to sign the player in, post scores and open the
 * leaderboard's screen; signing in and posting answer through callbacks that take a bool.
 */
#pragma once
// The game-services leaderboard.
#include <cstdint>
#include <functional>
#include <string>

namespace gf {

class LeaderboardService {
  public:
    virtual ~LeaderboardService() = default;
    virtual void activate(bool debugLog) = 0;
    virtual void setDefaultLeaderboard(const std::string& id) = 0;
    virtual void authenticate(std::function<void(bool)> done) = 0;
    virtual bool isAuthenticated() const = 0;
    virtual void reportScore(int64_t score, const std::string& id,
                             std::function<void(bool)> done) = 0;
    virtual void showLeaderboardUI() = 0;
};

}  // namespace gf
