#include "game/play/lineunfizemanage.hpp"

#include "game/play/ball_instatiate_upper.hpp"
#include "platform/core/saturating.hpp"
#include "platform/core/world.hpp"

namespace glassfall {

void Lineunfizemanage::onTriggerEnter2D(const gf::Contact2D& contact) {
    if (!contact.other.alive() || contact.other.tag() != "ball_spwn") return;
    // The spawner counts each ball once per trip; with no spawner the count is raised as it is.
    if (auto* spawner = ball_instatiate_upper::instance.get())
        spawner->countIn(contact.other);
    else
        ball_instatiate_upper::freeBall_count =
            gf::saturatingAdd(ball_instatiate_upper::freeBall_count, 1);
}

}  // namespace glassfall
