#pragma once
// The up-force zone at the foot of a rising channel: a wave ball that enters leaves straight up
// at 18 units per second.
#include "platform/core/component.hpp"

namespace glassfall {

class UpForce : public gf::Behaviour {
    GF_COMPONENT(UpForce)
  public:
    static constexpr gf::Vec2 kPush{0, 18};
    bool wantsUpdate() const override { return false; }
    void onTriggerEnter2D(const gf::Contact2D& contact) override;
};

}  // namespace glassfall
