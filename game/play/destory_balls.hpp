#pragma once
// The floor of the wave balls: removes the ones that fell out of the circuit.
#include "platform/core/component.hpp"

namespace glassfall {

class Destory_balls : public gf::Behaviour {
    GF_COMPONENT(Destory_balls)
  public:
    static inline int ball_destory_count = 0;  // wave balls removed in this game

    static void visitStatics(gf::FieldVisitor& v) {
        v.field("ball_destory_count", ball_destory_count);
    }
    static void resetStatics() { ball_destory_count = 0; }
};

}  // namespace glassfall
