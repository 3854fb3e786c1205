#pragma once
// The plain white ball and the plain paddle: the looks a player starts with, kept in the shop as
// items that are always owned, so that a player who tried a colour or a skin can go back. The
// plain look is the one the scene builds the ball and the paddle with; choosing it stores "no
// choice" (0) in the selection key.
#include <string>

#include "platform/core/component.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/trail_renderer.hpp"

namespace glassfall {

class PlainLook : public gf::Behaviour {
    GF_COMPONENT(PlainLook)
  public:
    gf::Obj ball;                  // the player's ball: sprite, trail, and its burst as child 0
    gf::Obj stick;                 // the paddle
    gf::Obj ballMark, paddleMark;  // the plain cards' selection marks

    std::string plainBallSprite, plainPaddleSprite;
    gf::Color plainTrail, plainBurst;

    void start() override { ShowPlainMarks(); }
    bool wantsUpdate() const override { return false; }

    void ChoosePlainBall();
    void ChoosePlainPaddle();
    // Each plain card's mark shows while nothing else of its kind is chosen.
    void ShowPlainMarks();

    const gf::MethodTable& methods() const override;
    void visitFields(gf::FieldVisitor& v) override;
};

}  // namespace glassfall
