#pragma once
// What a behaviour receives on a physics contact or trigger entry.
#include <cstdint>

#include "platform/core/handle.hpp"

namespace gf {

struct Contact2D {
    Obj other;                   // the other collider's object
    Obj otherBody;               // the object that carries the other collider's body (may be other)
    uint32_t otherCollider = 0;  // serial of the other collider component
    uint32_t ownCollider = 0;    // serial of this side's collider component
    Vec2 point;                  // a contact point in world units (trigger: the other's centre)
    Vec2 normal;                 // from this side towards the other
    Vec2 relativeVelocity;       // other minus own, at the time of the contact
};

}  // namespace gf
