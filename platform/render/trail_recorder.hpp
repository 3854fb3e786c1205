#pragma once
// Keeps every trail's points: once a frame (in the late phase, with the tweens) each active
// trail takes its object's position, and points older than the trail's `time` drop off. It runs
// in game time, so a paused game keeps its trails standing. The window and the offscreen
// screenshots install it; headless runs without screenshots need none.
#include "platform/core/world.hpp"

namespace gf {

class TrailRecorder final : public System {
  public:
    void lateStep(World& world, float gameDt) override;
    // Adds the recorder to the world unless one is there already.
    static void install(World& world);
};

}  // namespace gf
