#include "game/play/destory_balls.hpp"

#include <string>

#include "game/play/ball_instatiate_upper.hpp"
#include "platform/core/saturating.hpp"
#include "platform/core/world.hpp"

namespace glassfall {

void Destory_balls::onCollisionEnter2D(const gf::Contact2D& contact) {
    if (!contact.other.alive() || contact.other.tag() != "ball_spwn") return;
    // A ball that falls here before it reached the spawner's trigger is no longer on its way.
    if (auto* spawner = ball_instatiate_upper::instance.get()) spawner->countOut(contact.other);
    contact.other.destroy();
    ball_destory_count = gf::saturatingAdd(ball_destory_count, 1);
    world().log().debug("destroy" + std::to_string(ball_destory_count));
}

}  // namespace glassfall
