#pragma once
// A lost ball lights the bottom of the field: a red glow along the floor flares where the ball
// went out and fades, so that a loss reads even as the pop-up or the game-over panel comes in.
#include "platform/core/component.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace glassfall {

class LossFlash : public gf::Behaviour {
    GF_COMPONENT(LossFlash)
  public:
    static inline gf::Ref<LossFlash> instance;

    gf::Ref<gf::SpriteRenderer> glow;  // on this object, hidden between losses
    gf::Color colour;
    float duration = 0.7f;  // s
    float age = 0;
    bool flashing = false;

    void awake() override;
    void update() override;
    // A ball went out at world x.
    void Flash(float x);

    void visitFields(gf::FieldVisitor& v) override;
    static void visitStatics(gf::FieldVisitor& v);
    static void resetStatics();
};

}  // namespace glassfall
