#include "game/play/body_control.hpp"

#include "platform/core/world.hpp"

namespace glassfall {
namespace {

BodyFlags* flagsOf(gf::Obj ball, const char* use) {
    BodyFlags* f = ball.get<BodyFlags>();
    if (!f && ball.alive())
        ball.world()->log().error(std::string(use) + ": '" + ball.name() + "' has no body");
    return f;
}

}  // namespace

void freezeBody(gf::Obj ball) {
    if (BodyFlags* f = flagsOf(ball, "freeze body")) f->frozen = true;
}

void clearBodyConstraints(gf::Obj ball) {
    if (BodyFlags* f = flagsOf(ball, "clear body constraints")) f->frozen = false;
}

void setCircleColliderEnabled(gf::Obj ball, bool on) {
    if (BodyFlags* f = flagsOf(ball, "circle collider")) f->circleColliderEnabled = on;
}

}  // namespace glassfall
