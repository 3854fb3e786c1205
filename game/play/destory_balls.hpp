#pragma once
// The floor of the wave balls: removes the ones that missed the glass, and counts them.
#include "platform/core/component.hpp"

namespace glassfall {

class Destory_balls : public gf::Behaviour {
    GF_COMPONENT(Destory_balls)
  public:
    static inline int ball_destory_count = 0;  // wave balls removed in this game

    bool wantsUpdate() const override { return false; }
    void onCollisionEnter2D(const gf::Contact2D& contact) override;

    static void visitStatics(gf::FieldVisitor& v) {
        v.field("ball_destory_count", ball_destory_count);
    }
    static void resetStatics() { ball_destory_count = 0; }
};

}  // namespace glassfall
