#pragma once
// The paddle: follows the finger sideways within its limits, and carries the gun.
#include "platform/core/component.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace glassfall {

class stick_movement : public gf::Behaviour {
    GF_COMPONENT(stick_movement)
  public:
    static inline gf::Ref<stick_movement> instance;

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
    // Limits back from the two anchors.
    void Idelpositionset();
    // Stops the gun; bullets in flight live out their second.
    void StopFire();

    const gf::MethodTable& methods() const override;
    void visitFields(gf::FieldVisitor& v) override;
    static void visitStatics(gf::FieldVisitor& v);
    static void resetStatics();
};

}  // namespace glassfall
