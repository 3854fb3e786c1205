#pragma once
// What the debug overlay (F3) shows of the physics world. The physics module provides one
// through World::provide<DebugShapeSource>(); the overlay draws nothing when there is none.
#include <vector>

#include "platform/core/math.hpp"

namespace gf {

struct DebugShape {
    std::vector<Vec2> outline;  // world units; a circle comes as a polygon
    bool closed = true;         // false for an edge
    bool trigger = false;
    bool awake = true;
};

class DebugShapeSource {
  public:
    virtual ~DebugShapeSource() = default;
    virtual int bodyCount() const = 0;
    virtual void collectShapes(std::vector<DebugShape>& out) const = 0;
};

}  // namespace gf
