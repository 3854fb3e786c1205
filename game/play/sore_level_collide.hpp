#pragma once
// A door of the field: the player's ball or a bullet makes it and its partner collider vanish
// for half a second.
#include <string>

#include "platform/core/component.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace glassfall {

class sore_level_collide : public gf::Behaviour {
    GF_COMPONENT(sore_level_collide)
  public:
    static inline int level = 0;
    static inline int score = 1;
    gf::Obj parent_collider;   // its edge collider vanishes and returns with the door
    std::string yellow, blue;  // sprite names

    static constexpr float kGoneSeconds = 0.5f;

    bool wantsUpdate() const override { return false; }
    void onCollisionEnter2D(const gf::Contact2D& contact) override;
    void onTriggerEnter2D(const gf::Contact2D& contact) override;
    void setActive_door();

    const gf::MethodTable& methods() const override;
    void visitFields(gf::FieldVisitor& v) override;
    static void visitStatics(gf::FieldVisitor& v);
    static void resetStatics();

  private:
    static inline int lastRandomNumber = 0;
    void vanish();
    void show(bool on);
};

}  // namespace glassfall
