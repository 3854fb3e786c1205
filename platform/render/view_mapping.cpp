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
    frame_ = {0, 0, screen.x, screen.y};
    ViewRect v = view.viewport;
    const Vec2 fitted = view.viewportScreen;
    // A viewport fitted to a screen is the picture, as it stands: a wrong one shows.
    bool asFitted = fitted.x > 0 || fitted.y > 0;
    if (asFitted && !(fitted == screen)) {
        // A viewport fitted to another screen. A taller one keeps its whole shape, bands and
        // the rows moved out into them, letterboxed in this window; any other is let go and the
        // picture is letterboxed in the whole window.
        if (fitted.x > 0 && fitted.y > 0 && fitted.x / fitted.y < kPictureAspect) {
            const ViewRect f = letterbox(fitted.x / fitted.y, screen);
            frame_ = {f.x * screen.x, f.y * screen.y, f.w * screen.x, f.h * screen.y};
        } else {
            v = ViewRect{};
            asFitted = false;
        }
    }
    Vec2 area{v.w * frame_.w, v.h * frame_.h};
    // A viewport that no fitter made (a camera of its own, or none) keeps the picture 9:16
    // inside it.
    ViewRect inner = asFitted ? ViewRect{} : letterbox(kPictureAspect, area);
    picture_ = {frame_.x + v.x * frame_.w + inner.x * area.x,
                frame_.y + v.y * frame_.h + inner.y * area.y, inner.w * area.x, inner.h * area.y};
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
    const bool fullWidth =
        picture_.x <= frame_.x + 0.5f && picture_.x + picture_.w >= frame_.x + frame_.w - 0.5f;
    if (!fullWidth || picture_.h >= frame_.h) return picture_;
    return {picture_.x, frame_.y, picture_.w, frame_.h};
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
