#pragma once
// Small builders the play field and the wave circuit share.
#include <string>

#include "platform/core/world.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace glassfall::scene {

// A new child of `parent` at a local position.
gf::Obj at(gf::World& w, std::string name, gf::Obj parent, gf::Vec3 local);

// A sprite on `o`: the catalogue's picture `name`, its size in world units, tint and drawing order.
gf::SpriteRenderer& sprite(gf::World& w, gf::Obj o, std::string name, gf::Vec2 size,
                           gf::Color colour = {}, int order = 0);

}  // namespace glassfall::scene
