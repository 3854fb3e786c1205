#pragma once
// A component's place in the physics system's tables. A copy (a template's clone) starts
// unregistered, so two components never share Box2D objects.
#include <cstdint>

namespace gf {

class PhysicsSystem;

struct PhysicsSlot {
    PhysicsSystem* system = nullptr;
    int32_t index = -1;

    PhysicsSlot() = default;
    PhysicsSlot(const PhysicsSlot&) {}
    PhysicsSlot& operator=(const PhysicsSlot&) { return *this; }
    bool registered() const { return system && index >= 0; }
    void reset() {
        system = nullptr;
        index = -1;
    }
    // A setter has written the body's settings or the collider's inputs: the next step looks at
    // it (a record no setter has reached since it was last found applied is passed over).
    void bodyChanged() const;
    void colliderChanged() const;
};

}  // namespace gf
