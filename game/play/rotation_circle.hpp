#pragma once
// The ring of the field, turned by sliding a finger sideways.
#include "platform/core/component.hpp"

namespace glassfall {

class Rotation_circle : public gf::Behaviour {
    GF_COMPONENT(Rotation_circle)
  public:
    // Drag angle in degrees; the ring turns to -horizRotate. Kept within [-40, 40].
    static inline float horizRotate = 0;
    gf::Obj rotation_speed;  // its world x is degrees per pixel of finger travel

    void visitFields(gf::FieldVisitor& v) override { v.field("rotation_speed", rotation_speed); }
    static void visitStatics(gf::FieldVisitor& v) { v.field("horizRotate", horizRotate); }
    static void resetStatics() { horizRotate = 0; }
};

}  // namespace glassfall
