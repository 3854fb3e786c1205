/*
 * On waking, asks the world to keep its object loaded.
 */
#include "game/flow/dontdest.hpp"

#include "platform/core/world.hpp"

namespace glassfall {

void dontdest::awake() {
    world().keepOnLoad(object());
}

}  // namespace glassfall
