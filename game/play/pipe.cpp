#include "game/play/pipe.hpp"

#include "platform/core/world.hpp"
#include "platform/physics/collider2d.hpp"
#include "platform/physics/rigidbody2d.hpp"

namespace glassfall {

void Pipe::onTriggerEnter2D(const gf::Contact2D& contact) {
    gf::Obj o = contact.other;
    if (!o.alive()) return;
    // Whatever enters gets what applies to it: a circle turns solid, a body is thrown.
    if (auto* circle = o.find<gf::CircleCollider2D>()) circle->setTrigger(false);
    if (auto* rb = o.find<gf::Rigidbody2D>())
        rb->setVelocity(object().name() == "Left" ? kThrowRight : kThrowLeft);
}

}  // namespace glassfall
