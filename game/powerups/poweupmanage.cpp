/*
 * Destroys its own object once a live object tagged "Star" enters its trigger.
 */
#include "game/powerups/poweupmanage.hpp"

#include "platform/core/contact.hpp"
#include "platform/core/world.hpp"

namespace glassfall {

void Poweupmanage::onTriggerEnter2D(const gf::Contact2D& contact) {
    if (contact.other.alive() && contact.other.tag() == "Star") object().destroy();
}

}  // namespace glassfall
