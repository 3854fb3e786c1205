#pragma once
// The scene "main": the field, the screens and every reference between them.
#include "platform/core/world.hpp"

namespace glassfall {

void buildMainScene(gf::World& w);

}  // namespace glassfall
