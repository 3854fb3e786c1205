#include "game/play/lineunfizemanage.hpp"

#include "game/play/ball_instatiate_upper.hpp"
#include "platform/core/saturating.hpp"

namespace glassfall {

void Lineunfizemanage::onTriggerEnter2D(const gf::Contact2D& contact) {
    if (contact.other.alive() && contact.other.tag() == "ball_spwn")
        ball_instatiate_upper::freeBall_count =
            gf::saturatingAdd(ball_instatiate_upper::freeBall_count, 1);
}

}  // namespace glassfall
