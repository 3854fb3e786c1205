#pragma once
// The catcher under the glass: a collected ball that lands on it goes, and a copy of its colour
// starts rising from the catcher's point, passing through everything on its way up.
#include "platform/core/component.hpp"
#include "platform/physics/rigidbody2d.hpp"

namespace glassfall {

class moveUP_collectedballs : public gf::Behaviour {
    GF_COMPONENT(moveUP_collectedballs)
  public:
    gf::Obj spwn_point;                     // its local position, as a world position: the start
    gf::Ref<gf::Rigidbody2D> orignal_ball;  // template of the rising copy (a wave ball)
    gf::Ref<gf::Rigidbody2D> clone_ball;    // the copy made last
    gf::Color currentcollabalcolor;
    static inline bool spwn_point_ball = true;

    static constexpr gf::Vec2 kRiseVelocity{0, 3};

    bool wantsUpdate() const override { return false; }
    void onCollisionEnter2D(const gf::Contact2D& contact) override;

    void visitFields(gf::FieldVisitor& v) override;
    static void visitStatics(gf::FieldVisitor& v);
    static void resetStatics();
};

}  // namespace glassfall
