#pragma once
// Tweens: move to a world position, scale to a local scale, add a rotation; each over a time in
// game time with exponential ease-out. Start values are taken at the tween's first update and the
// last frame lands exactly on the end value. A tween whose target is destroyed ends silently.
#include <cstdint>
#include <vector>

#include "platform/core/world.hpp"

namespace gf {

class TweenSystem final : public System {
  public:
    // At fraction f (0..1) of the time the value has covered 1 - 2^(-10 f) of the way.
    static float ease(float f);

    uint64_t moveTo(Obj target, Vec3 worldPosition, float seconds);
    uint64_t scaleTo(Obj target, Vec3 localScale, float seconds);
    uint64_t rotateBy(Obj target, Vec3 degrees, float seconds);
    void kill(uint64_t id);
    void killAll(Obj target);
    size_t running() const { return tweens_.size(); }
    bool isTweening(Obj target) const;

    void lateStep(World& world, float gameDt) override;

  private:
    enum class Kind { Move, Scale, Rotate };
    struct Tween {
        uint64_t id;
        Obj target;
        Kind kind;
        Vec3 from, to, delta;
        Vec3 written;  // the rotation this tween set last
        float duration;
        float elapsed = 0;
        bool started = false;
        bool dead = false;
    };
    uint64_t add(Obj target, Kind kind, Vec3 value, float seconds);
    std::vector<Tween> tweens_;
    uint64_t nextId_ = 1;
};

// The world's tween system, made on first use.
TweenSystem& tweens(World& world);

}  // namespace gf
