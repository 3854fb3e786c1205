#pragma once
// The player's ball: thrown from rest, bounced off the paddle by where it lands, stuck to the
// paddle for the gun. Every ball of the game (the main ball and a second ball) carries one.
#include "platform/audio/audio_source.hpp"
#include "platform/core/component.hpp"

namespace glassfall {

class Ball_velocity : public gf::Behaviour {
    GF_COMPONENT(Ball_velocity)
  public:
    // The ball behaviour woken last: the main ball, then a second ball once one was made.
    static inline gf::Ref<Ball_velocity> Instance;
    // Shared by every ball: a paddle bounce leaves at 0.02 x speed units per second.
    static inline float speed = 0;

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
    void ballthrow();

    const gf::MethodTable& methods() const override;
    void visitFields(gf::FieldVisitor& v) override;
    static void visitStatics(gf::FieldVisitor& v);
    static void resetStatics();
};

}  // namespace glassfall
