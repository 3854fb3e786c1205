#pragma once
// Keeps count of the wave balls' circuit over a long run, for the autoplay summary: lines let go,
// the longest wait for the next one, balls collected, the score of each game, the most wave balls
// alive at once, the wave balls that sat still outside the stack and the glass, and how often the
// difficulty timer sped the ball up.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/world.hpp"

namespace glassfall {

class WaveCensus {
  public:
    // A ball slower than this (units per second) for this long counts as stuck.
    static constexpr float kStillSpeed = 0.05f;
    static constexpr double kStuckSeconds = 5;
    // The census looks at the balls every this many frames.
    static constexpr int kLookEvery = 15;

    // Once per frame, after the frame ran.
    void frame(gf::World& w);
    // A game ended: its score is kept.
    void gameLost();

    int linesReleased() const { return released_ / 16; }
    int ballsCollected() const { return collected_ + collectedThisGame_; }
    int mostAlive() const { return mostAlive_; }
    int stuck() const { return int(stuckIds_.size()); }
    // The longest game time, in seconds, from one wave ball let go to the next within a wave (a
    // restart's new wave starts the clock again).
    double longestReleaseGap() const { return longestGap_; }
    // Times the difficulty timer reached its limit and sped the ball up.
    int timerFirings() const { return timerFirings_; }
    // Live wave balls (released or rising) seen at that whole minute of the run, -1 before it.
    int aliveAtMinute(int minute) const;
    const std::vector<int>& scores() const { return scores_; }
    // Resident memory in megabytes at that minute (-1 before it or where it cannot be read).
    double memoryAtMinute(int minute) const;
    // Median and best of the game scores.
    int medianScore() const;
    int bestScore() const;

  private:
    struct Still {
        double since;
        bool counted;
    };
    int lastI_ = 0;
    long long released_ = 0;
    int collected_ = 0, collectedThisGame_ = 0;
    int mostAlive_ = 0;
    double lastReleaseAt_ = -1;
    double longestGap_ = 0;
    int lastTimervalue_ = 0;
    int timerFirings_ = 0;
    std::unordered_map<uint64_t, Still> still_;
    std::unordered_map<uint64_t, bool> stuckIds_;
    std::vector<int> aliveByMinute_;
    std::vector<double> memoryByMinute_;
    std::vector<int> scores_;
    uint64_t frames_ = 0;
};

}  // namespace glassfall
