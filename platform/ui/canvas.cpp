/*
 * Computes the rectangle in canvas units afresh on each call and keeps nothing.
 */
#include "platform/ui/canvas.hpp"

#include "platform/core/object.hpp"
#include "platform/core/world.hpp"  // Obj::get() is defined inline there

namespace gf {

RectTransform::Rect RectTransform::canvasRect() const {
    GameObject* g = object().get();
    if (!g) return {};
    Vec2 scale = g->lossyScale();
    Vec2 size{sizeDelta.x * scale.x, sizeDelta.y * scale.y};
    Vec2 p = g->worldPosition().xy();
    // A 200-wide rectangle at x 50 with pivot 0.5 spans -50 to 150.
    Vec2 min{p.x - size.x * pivot.x, p.y - size.y * pivot.y};
    return {min, min + size};
}

}  // namespace gf
