#pragma once
// A pipe exit at the top of a rising channel: whatever enters turns solid and is thrown back
// into the field, to the right from the exit named "Left", to the left from any other.
#include "platform/core/component.hpp"

namespace glassfall {

class Pipe : public gf::Behaviour {
    GF_COMPONENT(Pipe)
  public:
    static constexpr gf::Vec2 kThrowRight{4, 2};
    static constexpr gf::Vec2 kThrowLeft{-4, 2};
    bool wantsUpdate() const override { return false; }
    void onTriggerEnter2D(const gf::Contact2D& contact) override;
};

}  // namespace glassfall
