/*
 * Each helper looks up one component on the ball through partOf and changes one setting on it, so
 * a dead ball is passed over silently and a live one without the component is left as it was.
 */
#include "game/play/body_control.hpp"

#include <string>

#include "platform/core/world.hpp"
#include "platform/physics/collider2d.hpp"
#include "platform/physics/rigidbody2d.hpp"

namespace glassfall {
namespace {

// The component, or nullptr with one error line when a live ball lacks it.
template <class T>
T* partOf(gf::Obj ball, const char* use, const char* what) {
    T* part = ball.get<T>();
    // The alive test guards the log line, so the ball's world and name are read only from a live
    // ball.
    if (!part && ball.alive())
        ball.world()->log().error(std::string(use) + ": '" + ball.name() + "' has no " + what);
    return part;
}

}  // namespace

void freezeBody(gf::Obj ball) {
    if (auto* rb = partOf<gf::Rigidbody2D>(ball, "freeze body", "body"))
        rb->setConstraints(gf::Constraints::FreezeAll);
}

void clearBodyConstraints(gf::Obj ball) {
    if (auto* rb = partOf<gf::Rigidbody2D>(ball, "clear body constraints", "body"))
        rb->setConstraints(gf::Constraints::None);
}

void setCircleColliderEnabled(gf::Obj ball, bool on) {
    if (auto* c = partOf<gf::CircleCollider2D>(ball, "circle collider", "circle collider"))
        c->setEnabled(on);
}

}  // namespace glassfall
