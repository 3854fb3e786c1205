#pragma once
// On every power-up: a star that touches it takes it away, with no effect.
#include "platform/core/component.hpp"

namespace glassfall {

class Poweupmanage : public gf::Behaviour {
    GF_COMPONENT(Poweupmanage)
  public:
    bool wantsUpdate() const override { return false; }
    void onTriggerEnter2D(const gf::Contact2D& contact) override;
};

}  // namespace glassfall
