#pragma once
// The player's ball: thrown from rest, bounced off the paddle by where it lands, stuck to the
// paddle for the gun. Every ball of the game (the main ball and a second ball) carries one.
#include "platform/audio/audio_source.hpp"
#include "platform/core/component.hpp"
#include "platform/physics/rigidbody2d.hpp"

namespace glassfall {

class Ball_velocity : public gf::Behaviour {
    GF_COMPONENT(Ball_velocity)
  public:
    // The ball behaviour woken last: the main ball, then a second ball once one was made.
    static inline gf::Ref<Ball_velocity> Instance;
    // Shared by every ball: a paddle bounce leaves at 0.02 x speed units per second.
    static inline float speed = 0;
    // Units per second of a throw, straight up, whatever the speed.
    static constexpr float kThrowSpeed = 3;
    // World units per second of a paddle bounce per unit of speed.
    static constexpr float kBounceScale = 0.02f;

  private:
    gf::Ref<gf::AudioSource> balljump;

  public:
    bool gameStart = false;  // waiting to be thrown
    bool ballfrize = false;  // sticks to the paddle at its next landing
    gf::Obj stickk;
    bool FireGun = false;
    bool secondball = false;
    bool DoubleB = false;  // a second ball still waiting for its launch
    gf::Obj currentpowerupball;
    bool ballsize = false;
    gf::Vec2 tempvelosity;
    bool spidchange = false;

    void awake() override;
    void start() override;
    // Launches a second ball on its first frame.
    void update() override;
    // A paddle landing bounces the ball by where it hit (or makes it a rider); every contact
    // plays the bounce sound.
    void onCollisionEnter2D(const gf::Contact2D& contact) override;
    // Anything entering the ball's trigger: the ball becomes the paddle's and its own current
    // ball; a "fixpoint" zone sends it straight down; a power-up is picked up.
    void onTriggerEnter2D(const gf::Contact2D& contact) override;
    // Throws a waiting ball straight up; frees a riding one.
    void ballthrow();
    // Where the ball hit the paddle: -0.5 at its left end, 0 at its centre, 0.5 at its right end.
    // A paddle of no width (or a width that is not a number) counts as a centre hit.
    static float hitFactor(gf::Vec2 ballPos, gf::Vec2 racketPos, float racketHeight);

    const gf::MethodTable& methods() const override;
    void visitFields(gf::FieldVisitor& v) override;
    static void visitStatics(gf::FieldVisitor& v);
    static void resetStatics();

  private:
    gf::Rigidbody2D* body(const char* use);
    void bounceOffPaddle(const gf::Contact2D& contact);
    void rideOn();
    void pickUp(gf::Obj powerup, const std::string& tag);
};

}  // namespace glassfall
