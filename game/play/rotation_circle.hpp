#pragma once
// The ring of the field, turned by sliding a finger sideways.
#include "platform/core/component.hpp"
#include "platform/physics/rigidbody2d.hpp"

namespace glassfall {

class Rotation_circle : public gf::Behaviour {
    GF_COMPONENT(Rotation_circle)
  public:
    // Drag angle in degrees; the ring turns to -horizRotate. Kept within [-40, 40].
    static inline float horizRotate = 0;
    static constexpr float kMaxTurn = 40;
    gf::Obj rotation_speed;  // its world x is degrees per pixel of finger travel

    void start() override;
    // The finger moved: the ring turns with its sideways travel.
    void rotationupdate();

    const gf::MethodTable& methods() const override;
    void visitFields(gf::FieldVisitor& v) override;
    static void visitStatics(gf::FieldVisitor& v) { v.field("horizRotate", horizRotate); }
    static void resetStatics() { horizRotate = 0; }

  private:
    gf::Ref<gf::Rigidbody2D> rb;
};

}  // namespace glassfall
