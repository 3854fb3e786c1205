/*
 * Overwrites the velocity of an object tagged "ball_spwn" as it enters, so earlier sideways or
 * falling speed is dropped.
 */
#include "game/play/up_force.hpp"

#include "platform/core/world.hpp"
#include "platform/physics/rigidbody2d.hpp"

namespace glassfall {

void UpForce::onTriggerEnter2D(const gf::Contact2D& contact) {
    if (!contact.other.alive() || contact.other.tag() != "ball_spwn") return;
    if (auto* rb = contact.other.find<gf::Rigidbody2D>()) rb->setVelocity(kPush);
}

}  // namespace glassfall
