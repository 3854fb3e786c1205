#pragma once
// A bot that plays like a person, through input only. It looks at what a player sees (where the
// ball, the paddle and the controls are, and how the ball moves) and answers with one finger:
// taps on the controls' rectangles and sideways slides on the field. It wraps the real input
// source, so it plays the same in a window as headless; keys of the real source still count.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "platform/core/input.hpp"
#include "platform/core/world.hpp"
#include "platform/ui/control_cache.hpp"

namespace glassfall {

struct AutoplayStats {
    int gamesStarted = 0;
    int ballsLost = 0;        // games that ended
    double aliveSeconds = 0;  // summed over the lost balls, from the throw to the loss
    double longestAlive = 0;
    std::vector<double> gameSeconds;  // each ended game, from the throw to the loss
    double meanAlive() const { return ballsLost ? aliveSeconds / ballsLost : 0; }
    double medianAlive() const;
};

class AutoplayBot final : public gf::InputSource {
  public:
    // Frames between what the bot sees and what its finger does: a person's reaction time.
    static constexpr int kReactionFrames = 9;
    // The fastest a finger slides, in reference pixels (a 1080-wide screen) per frame.
    static constexpr float kMaxSlidePerFrame = 25;
    // A ball a second or more from the paddle is misjudged by this much (standard deviation, in
    // world units); the error shrinks to nothing as the ball comes.
    static constexpr float kMisjudgeUnits = 0.6f;
    static constexpr float kMisjudgeSeconds = 1;
    // After a bounce, the chance that the player looks away, and for how many frames at most.
    static constexpr float kLapseChance = 0.03f;
    static constexpr int kLapseFrames = 50;
    // The widest off-centre meeting (a share of the paddle's width) the bot tries for a star.
    static constexpr float kStarAimLimit = 0.45f;

    AutoplayBot(gf::World& world, std::shared_ptr<gf::InputSource> inner, uint64_t seed);

    void sample(gf::InputState& state) override;
    const AutoplayStats& stats() const { return stats_; }
    // Runs once each time the bot sees its ball vanish (the game is lost), before any reset.
    void setOnLoss(std::function<void()> f) { onLoss_ = std::move(f); }
    // A player who throws the ball and then leaves the field alone: the finger only taps (the
    // throw and the panels' controls), it never slides the paddle or turns the ring.
    void setIdle(bool idle) { idle_ = idle; }
    // The person takes the game over: the bot's finger lifts (a frame of its own when it was
    // down), then the real input source plays and the bot does nothing more.
    void handOver() { handingOver_ = true; }
    bool handedOver() const { return handedOver_; }

  private:
    struct Seen {
        bool valid = false;
        gf::Vec2 ball, ballVelocity;
        bool ballShown = false;
        float paddleX = 0, paddleY = 0;
        float paddleWidth = 1;
        float ballRadius = 0.14f;
    };
    enum class Finger { Up, Began, Down, Ending };

    Seen look() const;
    bool anyBallShown() const;
    bool tapControl(std::string_view operation, gf::InputState& state);
    void tapAt(gf::Vec2 pixel);
    float landingX(const Seen& s, float& seconds) const;
    std::optional<gf::Vec2> starInSight(const Seen& s) const;
    void play(const Seen& now, const Seen& late);
    void writeTouch(gf::InputState& state);

    gf::World& world_;
    gf::ControlCache controls_{world_};
    mutable gf::Obj ball_, paddle_;  // found by name once, again only when gone
    std::shared_ptr<gf::InputSource> inner_;
    std::mt19937 rng_;
    AutoplayStats stats_;
    std::function<void()> onLoss_;

    std::deque<Seen> seen_;  // newest last
    Finger finger_ = Finger::Up;
    gf::Vec2 fingerPos_, fingerDelta_;
    bool tapPending_ = false;      // the finger goes up on the next frame: a tap
    float unitsPerPixel_ = 0.01f;  // learnt from how the paddle answers the finger
    float lastSlide_ = 0;
    float lastPaddleX_ = 0;
    bool pushedAtStop_ = false;  // the last slide did not move the paddle: it is at a limit
    float aim_ = 0;              // where on the paddle the bot means to meet the ball, -0.5..0.5
    bool wasRising_ = false;
    float misjudge_ = 0;     // world units, drawn at each bounce
    int lapse_ = 0;          // frames left of looking away
    int stillFrames_ = 0;    // frames the visible ball has not moved
    int controlSteady_ = 0;  // frames a control has stood still under the finger's target
    gf::Vec2 lastControlPos_;
    bool ballInPlay_ = false;
    uint64_t throwFrame_ = 0;
    int cooldown_ = 0;  // frames to wait before the next tap
    bool idle_ = false;
    bool handingOver_ = false, handedOver_ = false;
};

}  // namespace glassfall
