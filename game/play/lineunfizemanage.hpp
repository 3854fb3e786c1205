#pragma once
// The counting zone above the ring: a wave ball that enters raises the spawner's free-ball count,
// once for each of its trips down.
#include "platform/core/component.hpp"

namespace glassfall {

class Lineunfizemanage : public gf::Behaviour {
    GF_COMPONENT(Lineunfizemanage)
  public:
    bool wantsUpdate() const override { return false; }
    void onTriggerEnter2D(const gf::Contact2D& contact) override;
};

}  // namespace glassfall
