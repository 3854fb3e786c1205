#pragma once
// The paddle: follows the finger sideways within its limits, buzzes when a ball lands on it, and
// carries the gun.
#include "platform/core/component.hpp"
#include "platform/core/routine.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace glassfall {

class stick_movement : public gf::Behaviour {
    GF_COMPONENT(stick_movement)
  public:
    static inline gf::Ref<stick_movement> instance;
    static constexpr int kLandingVibrationMs = 10;
    static constexpr float kGunInterval = 0.7f;  // seconds to the first pair and between pairs
    static constexpr float kBulletSpeed = 5;     // units per second, straight up
    static constexpr float kBulletLife = 1;      // seconds
    static constexpr double kCentreRiderAfter = 0.1;
    static constexpr float kPressedAlpha = 0.5f;  // the middle piece while the finger is down

    float stick_speed = 0.01f;  // world units of travel per pixel of finger travel
    float stick_xmin = 0;
    float stick_xmax = 0;
    gf::Obj CurrentBall;
    gf::Obj Bullate;
    bool working = false;  // the finger moves the paddle and turns the ring
    gf::Ref<gf::SpriteRenderer> middlecircle;
    gf::Obj leftpoint;
    gf::Obj Rightpoint;
    gf::Vec3 scalecurrent;       // rest scale, read at start
    bool timescalezero = false;  // input blocked while the continue offer is up

    void awake() override;
    void start() override;
    // A ball landing: the current ball, a short buzz once play has begun, the gun.
    void onCollisionEnter2D(const gf::Contact2D& contact) override;
    // The finger moved: the paddle follows its sideways travel, within the limits.
    void buttondownevent();
    // The finger was lifted.
    void Up();
    // Limits back from the two anchors.
    void Idelpositionset();
    // Centres the riding ball on the paddle 0.1 s after it landed.
    gf::Routine Setposition();
    // Starts the gun: a pair of bullets every 0.7 s.
    void Gunfirecontinuas();
    // One pair of bullets from the two side pieces.
    void Gunfire();
    // Stops the gun; bullets in flight live out their second.
    void StopFire();

    const gf::MethodTable& methods() const override;
    void visitFields(gf::FieldVisitor& v) override;
    static void visitStatics(gf::FieldVisitor& v);
    static void resetStatics();

  private:
    void setMiddleAlpha(float a);
};

}  // namespace glassfall
