#pragma once
// What each power-up does to the paddle, the ball, the speed, the score, the glass and the gun,
// the second ball, and how each thing is put back.
#include "platform/core/component.hpp"

namespace glassfall {

// The ball's rest scale (its third component is 0, as the scene has it).
inline constexpr gf::Vec3 kBallRestScale{0.8608279f, 0.9072173f, 0.0f};
// The ball speed at rest.
inline constexpr float kRestSpeed = 200;
// How long the paddle and the ball take to grow or shrink.
inline constexpr float kRestScaleSeconds = 2;

class PowerUp : public gf::Behaviour {
    GF_COMPONENT(PowerUp)
  public:
    static inline gf::Ref<PowerUp> instance;

    // Paddle length: the scale goes to rest + or - this on both axes; the limits move inward
    // (longer paddle) or outward (shorter paddle) by a step each pickup.
    static constexpr float kPaddleScaleStep = 0.4f;
    static constexpr float kLongPaddleLimitStep = 0.21f;
    static constexpr float kShortPaddleLimitStep = 0.15f;
    static constexpr gf::Vec3 kSmallBall{0.5f, 0.5f, 0};
    static constexpr gf::Vec3 kBigBall{1.5f, 1.5f, 0};
    // Speeds of the speed power-ups, normal and while the wave spawner is hard.
    static constexpr float kFastSpeed = 300, kFastSpeedHard = 400;
    static constexpr float kSlowSpeed = 170, kSlowSpeedHard = 200;
    static constexpr float kDifficultySpeed = 300;
    // Where the second ball starts, from the power-up spawned last.
    static constexpr gf::Vec3 kSecondBallOffset{0.5f, -0.5f, 0};

    gf::Obj dbball;  // the second ball; keeps naming it after it is destroyed

    void awake() override;
    bool wantsUpdate() const override { return false; }

    void BricksLenthBig();
    void BricksLenrthsmall();
    // The paddle back to its rest size and limits.
    void Idelbricks();
    void Ballsmall(gf::Obj currentball);
    void BallBig(gf::Obj currentball);
    // The ball back to its rest size.
    void IdelBoll(gf::Obj currentball);
    void ScrollDouble();
    void idelscore();
    void BallSpeedIncrese(gf::Obj currentball);
    void BallSpeedDecrese(gf::Obj currentball);
    // The ball speed back to rest.
    void idelspeed(gf::Obj currentball);
    // The wave spawner's difficulty step.
    void DifficaltyIncrese();
    // A second ball, with the current ball's look, near the power-up spawned last.
    void DoubleBall();
    void GlassSmall();
    void GlassBig();
    // The glass pieces back to their rest shape.
    void IdelGlass();
    // The gun pickup: the ball sticks to the paddle at its next landing.
    void ballfrize(gf::Obj currentball);
    // A ball with the gun landed on the paddle: the gun starts firing.
    void BullateFire();
    // The gun stops and the current ball no longer carries it.
    void StopBullatefunc();

    // The power-up being taken, while a ball's trigger handler runs: DoubleBall starts the
    // second ball from it when the power-up spawned last is gone.
    gf::Obj takenNow;

    const gf::MethodTable& methods() const override;
    void visitFields(gf::FieldVisitor& v) override;
    static void visitStatics(gf::FieldVisitor& v);
    static void resetStatics();

  private:
    void glassTurn(float leftDegrees, gf::Vec3 middleScale, float middleY);
};

}  // namespace glassfall
