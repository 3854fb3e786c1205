#include "platform/render/view_mapping.hpp"

#include <algorithm>

#include "platform/core/world.hpp"

namespace gf {

const Camera* mainCamera(const World& world) {
    for (Camera* c : world.all<Camera>())
        if (c->isActiveAndEnabled()) return c;
    return nullptr;
}

ViewMapping::ViewMapping(Vec2 screen, const View& view) : screen_(screen), view_(view) {
    const bool fittedElsewhere = (view.viewportScreen.x > 0 || view.viewportScreen.y > 0) &&
                                 !(view.viewportScreen == screen);
    const ViewRect v = fittedElsewhere ? ViewRect{} : view.viewport;
    Vec2 area{v.w * screen.x, v.h * screen.y};
    ViewRect inner = letterbox(kPictureAspect, area);
    picture_ = {v.x * screen.x + inner.x * area.x, v.y * screen.y + inner.y * area.y,
                inner.w * area.x, inner.h * area.y};
    ppu_ = view.orthographicSize > 0 ? picture_.h / (2 * view.orthographicSize) : 1.0f;
    float sx = view.canvasSize.x > 0 ? picture_.w / view.canvasSize.x : 1.0f;
    float sy = view.canvasSize.y > 0 ? picture_.h / view.canvasSize.y : 1.0f;
    cpu_ = std::min(sx, sy);
    if (ppu_ <= 0) ppu_ = 1;
    if (cpu_ <= 0) cpu_ = 1;
}

ViewMapping ViewMapping::of(const World& world, Vec2 screen) {
    View view;
    if (const Camera* c = mainCamera(world)) {
        view.center = c->worldCenter();
        view.orthographicSize = c->orthographicSize;
        view.viewport = c->viewport;
        view.viewportScreen = c->viewportScreen;
    }
    return ViewMapping(screen, view);
}

PixelRect ViewMapping::interfaceArea() const {
    const bool fullWidth = picture_.x <= 0.5f && picture_.x + picture_.w >= screen_.x - 0.5f;
    if (!fullWidth || picture_.h >= screen_.y) return picture_;
    return {picture_.x, 0, picture_.w, screen_.y};
}

Vec2 ViewMapping::worldToScreen(Vec2 w) const {
    return picture_.center() + (w - view_.center) * ppu_;
}

Vec2 ViewMapping::screenToWorld(Vec2 p) const {
    return view_.center + (p - picture_.center()) / ppu_;
}

Vec2 ViewMapping::canvasToScreen(Vec2 c) const {
    return picture_.center() + c * cpu_;
}

Vec2 ViewMapping::screenToCanvas(Vec2 p) const {
    return (p - picture_.center()) / cpu_;
}

}  // namespace gf
