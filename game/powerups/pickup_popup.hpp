#pragma once
// What a pickup looks like: the power-up's badge and name pop up where it was taken, over a
// burst in its colour, rise a little and fade. With reduced motion they appear and fade in place.
// One pop-up at a time: a second pickup replaces the first.
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace glassfall {

class PickupPopup : public gf::Behaviour {
    GF_COMPONENT(PickupPopup)
  public:
    static inline gf::Ref<PickupPopup> instance;

    struct Look {
        std::string tag, name;  // the power-up's tag and what the player reads
        gf::Color colour;
    };
    std::vector<Look> looks;  // scene data, one per power-up
    gf::Obj view;             // shown while the pop-up is up: the badge and the caption
    gf::Ref<gf::SpriteRenderer> badge;
    gf::Ref<gf::WorldText> caption;
    gf::Ref<gf::WorldText> shadow;  // the caption again, dark, a little lower: it reads on any ball
    gf::Ref<gf::ParticleSystem> burst;
    gf::Vec2 keepInside{1.5f, 4.2f};  // the pop-up's centre stays within +-x, +-y (world)
    float lifetime = 1.2f;            // s on screen
    float rise = 0.45f;               // world units over the lifetime

    std::string showing;  // the name on show, or empty
    float age = 0;        // s since it was shown

    void awake() override;
    void update() override;
    // The power-up of that tag was taken at `where`.
    void Show(const std::string& tag, gf::Vec3 where);

    void visitFields(gf::FieldVisitor& v) override;
    static void visitStatics(gf::FieldVisitor& v);
    static void resetStatics();

  private:
    void pose();  // the view as it stands at `age`
    gf::Vec3 origin_;
    gf::Color colour_;
    bool still_ = false;  // reduced motion
};

}  // namespace glassfall
