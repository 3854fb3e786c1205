#pragma once
// The few things the game controller does to a ball's physics body and collider, in one place.
// Until the ball carries a real body these act on `BodyFlags`, the ball's record of them; with
// the physics module they set the body's constraints and the circle collider's enable flag.
#include "platform/core/component.hpp"

namespace glassfall {

class BodyFlags : public gf::Component {
    GF_COMPONENT(BodyFlags)
  public:
    bool frozen = false;  // every movement and rotation constrained
    bool circleColliderEnabled = true;
    void visitFields(gf::FieldVisitor& v) override {
        v.field("frozen", frozen);
        v.field("circleColliderEnabled", circleColliderEnabled);
    }
};

// Constraints: freeze all movement and rotation.
void freezeBody(gf::Obj ball);
// Constraints: none.
void clearBodyConstraints(gf::Obj ball);
void setCircleColliderEnabled(gf::Obj ball, bool on);

}  // namespace glassfall
