#include "game/play/destory_balls.hpp"

#include <string>

#include "platform/core/saturating.hpp"
#include "platform/core/world.hpp"

namespace glassfall {

void Destory_balls::onCollisionEnter2D(const gf::Contact2D& contact) {
    if (!contact.other.alive() || contact.other.tag() != "ball_spwn") return;
    contact.other.destroy();
    ball_destory_count = gf::saturatingAdd(ball_destory_count, 1);
    world().log().debug("destroy" + std::to_string(ball_destory_count));
}

}  // namespace glassfall
