#pragma once
// The pickup on every star the glass makes: the player's ball takes it for one shop point and
// one star on the play screen.
#include "platform/core/component.hpp"

namespace glassfall {

class Random_point_intasiat : public gf::Behaviour {
    GF_COMPONENT(Random_point_intasiat)
  public:
    gf::Obj left, Right, Top, Buttom;

    bool wantsUpdate() const override { return false; }
    void onTriggerEnter2D(const gf::Contact2D& contact) override;
    void visitFields(gf::FieldVisitor& v) override;
};

}  // namespace glassfall
