/*
 * Converts between world units and window pixels for a camera that draws into a fraction of the
 * window. Both directions use the same scale, taken from the viewport's height alone, and the same
 * pair of centres.
 */
#include "platform/render/camera.hpp"

#include "platform/core/object.hpp"
#include "platform/core/world.hpp"  // Obj::get() is defined inline there

namespace gf {

void Camera::visitFields(FieldVisitor& v) {
    v.field("orthographicSize", orthographicSize);
    // The visitor works on these two locals; copying them back afterwards lets a visitor that
    // changes them change the viewport.
    Vec2 corner{viewport.x, viewport.y}, size{viewport.w, viewport.h};
    v.field("viewportPosition", corner);
    v.field("viewportSize", size);
    viewport = {corner.x, corner.y, size.x, size.y};
}

Vec2 Camera::worldCenter() const {
    GameObject* g = object().get();
    return g ? g->worldPosition().xy() : Vec2{};
}

float Camera::pixelsPerUnit(Vec2 screen) const {
    // A full-height viewport on a screen 1600 pixels high with orthographicSize 5 gives 1600 / 10
    // = 160 pixels a unit.
    float hpx = viewport.h * screen.y;
    return orthographicSize > 0 ? hpx / (2 * orthographicSize) : 1.0f;
}

Vec2 Camera::worldToScreen(Vec2 w, Vec2 screen) const {
    float ppu = pixelsPerUnit(screen);
    Vec2 c = worldCenter();
    Vec2 vpCenter{(viewport.x + viewport.w / 2) * screen.x,
                  (viewport.y + viewport.h / 2) * screen.y};
    return vpCenter + (w - c) * ppu;
}

Vec2 Camera::screenToWorld(Vec2 p, Vec2 screen) const {
    float ppu = pixelsPerUnit(screen);
    Vec2 c = worldCenter();
    Vec2 vpCenter{(viewport.x + viewport.w / 2) * screen.x,
                  (viewport.y + viewport.h / 2) * screen.y};
    return c + (p - vpCenter) / ppu;
}

ViewRect letterbox(float aspect, Vec2 screen) {
    if (screen.x <= 0 || screen.y <= 0 || aspect <= 0) return {};
    float windowAspect = screen.x / screen.y;
    if (windowAspect > aspect) {  // too wide: bars left and right
        // A 9:16 picture (0.5625) in a 1920 x 1080 window (1.778) takes 0.316 of the width,
        // starting at 0.342.
        float w = aspect / windowAspect;
        return {(1 - w) / 2, 0, w, 1};
    }
    float h = windowAspect / aspect;  // too tall: bars top and bottom
    return {0, (1 - h) / 2, 1, h};
}

}  // namespace gf
