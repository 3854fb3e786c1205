#pragma once
// The main menu's picture of the player's ball and paddle: it wears whatever sprite the real
// ball and paddle wear, so the shop's choice shows before the game starts.
#include "game/flow/behaviour_refs.hpp"
#include "platform/core/component.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/image.hpp"

namespace glassfall {

class LookPreview : public gf::Behaviour {
    GF_COMPONENT(LookPreview)
  public:
    gf::Ref<gf::SpriteRenderer> ball, paddle;
    gf::Ref<gf::Image> ballImage, paddleImage;
    void onEnable() override { copy(); }
    void update() override { copy(); }
    void visitFields(gf::FieldVisitor& v) override {
        visitRef(v, "ball", ball);
        visitRef(v, "paddle", paddle);
        visitRef(v, "ballImage", ballImage);
        visitRef(v, "paddleImage", paddleImage);
    }

  private:
    static void copyTo(const gf::Ref<gf::SpriteRenderer>& from, const gf::Ref<gf::Image>& to) {
        auto* source = from.get();
        auto* target = to.get();
        if (source && target) target->sprite = source->sprite;
    }
    void copy() {
        copyTo(ball, ballImage);
        copyTo(paddle, paddleImage);
    }
};

}  // namespace glassfall
