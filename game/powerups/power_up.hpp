#pragma once
// What each power-up does to the paddle, the ball, the speed, the score and the glass, and how
// each is put back.
#include "platform/core/component.hpp"

namespace glassfall {

// The ball's rest scale (its third component is 0, as the scene has it).
inline constexpr gf::Vec3 kBallRestScale{0.8608279f, 0.9072173f, 0.0f};
// The ball speed at rest.
inline constexpr float kRestSpeed = 200;
// How long the paddle and the ball take to grow or shrink back.
inline constexpr float kRestScaleSeconds = 2;

class PowerUp : public gf::Behaviour {
    GF_COMPONENT(PowerUp)
  public:
    static inline gf::Ref<PowerUp> instance;

    gf::Obj dbball;  // the second ball; keeps naming it after it is destroyed

    void awake() override;
    // The ball back to its rest size.
    void IdelBoll(gf::Obj currentball);
    // The paddle back to its rest size and limits.
    void Idelbricks();
    // The ball speed back to rest.
    void idelspeed(gf::Obj currentball);
    // The glass pieces back to their rest shape.
    void IdelGlass();
    // A ball with the gun landed on the paddle: the gun starts firing.
    void BullateFire();

    const gf::MethodTable& methods() const override;
    void visitFields(gf::FieldVisitor& v) override;
    static void visitStatics(gf::FieldVisitor& v);
    static void resetStatics();
};

}  // namespace glassfall
