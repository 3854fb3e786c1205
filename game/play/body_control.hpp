#pragma once
// The few things the game controller does to a ball's physics body and collider, in one place.
#include "platform/core/handle.hpp"

namespace glassfall {

// Constraints: freeze all movement and rotation.
void freezeBody(gf::Obj ball);
// Constraints: none.
void clearBodyConstraints(gf::Obj ball);
// The ball's circle collider on or off (off: it no longer touches the floor or the paddle).
void setCircleColliderEnabled(gf::Obj ball, bool on);

}  // namespace glassfall
