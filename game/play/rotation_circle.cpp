/*
 * Turns the body by the sideways drag of the first touch, adding each movement to a running angle
 * that is kept between calls.
 */
#include "game/play/rotation_circle.hpp"

#include <algorithm>

#include "game/flow/behaviour_refs.hpp"
#include "game/play/stick_movement.hpp"

namespace glassfall {

void Rotation_circle::start() {
    rb = refOn<gf::Rigidbody2D>(object());
}

void Rotation_circle::rotationupdate() {
    auto* paddle = live(stick_movement::instance, world(), "rotationupdate");
    if (!paddle || paddle->timescalezero || !paddle->working) return;
    const gf::InputState& in = world().input();
    if (in.touches.empty()) return;
    const gf::Touch& first = in.touches.front();
    if (first.phase != gf::TouchPhase::Moved) return;
    // The drag factor is the x position of the rotation_speed object, so moving that object
    // changes how far a drag turns the body.
    float factor = rotation_speed.position().x;
    horizRotate += first.deltaPosition.x * factor;
    // The running total itself is clamped, so after a drag past the limit the first movement back
    // turns the body at once.
    horizRotate = std::clamp(horizRotate, -kMaxTurn, kMaxTurn);
    if (auto* body = live(rb, world(), "rotationupdate")) body->moveRotation(-horizRotate);
}

const gf::MethodTable& Rotation_circle::methods() const {
    static const gf::MethodTable table{{"rotationupdate", &Rotation_circle::rotationupdate}};
    return table;
}

void Rotation_circle::visitFields(gf::FieldVisitor& v) {
    v.field("rotation_speed", rotation_speed);
    visitRef(v, "rb", rb);
}

}  // namespace glassfall
