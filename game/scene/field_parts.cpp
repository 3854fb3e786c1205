/*
 * Makes a placed child object, and fits an object with a sprite renderer that is returned by
 * reference, so that the caller can go on setting its fields.
 */
#include "game/scene/field_parts.hpp"

#include <utility>

namespace glassfall::scene {

gf::Obj at(gf::World& w, std::string name, gf::Obj parent, gf::Vec3 local) {
    gf::Obj o = w.create(std::move(name), parent);
    o.setLocalPosition(local);
    return o;
}

gf::SpriteRenderer& sprite(gf::World& w, gf::Obj o, std::string name, gf::Vec2 size,
                           gf::Color colour, int order) {
    auto& s = w.add<gf::SpriteRenderer>(o);
    s.sprite = std::move(name);
    s.size = size;
    s.color = colour;
    s.order = order;
    return s;
}

}  // namespace glassfall::scene
