/*
 * Takes positions and sizes in canvas units and hands the frame's painter screen pixels with y
 * down. Positions go through canvasToScreen and are then flipped against the screen height, while
 * sizes are only multiplied by scale(). The mapping is copied at construction, so a later change
 * to the drawer's mapping does not reach an existing object.
 */
#include "platform/sdl/service_painter.hpp"

#include <algorithm>
#include <cmath>

#include "platform/sdl/screen_drawer.hpp"

namespace gf::sdl {

ServicePainter::ServicePainter(ScreenDrawer& drawer)
    : drawer_(drawer), paint_(drawer.painter()), map_(drawer.mapping()) {
    paint_.setClip({0, 0, int(map_.screen().x), int(map_.screen().y)});
}

void ServicePainter::fillScreen(Color c) {
    paint_.fill({0, 0, map_.screen().x, map_.screen().y}, c);
}

void ServicePainter::fillRect(Vec2 center, Vec2 size, Color c) {
    Vec2 p = map_.canvasToScreen(center);
    Vec2 s = size * scale();
    // The painter wants the top left corner: at scale 0.5 a 200 x 100 box starts 50 pixels left of
    // its centre and 25 above it.
    paint_.fill({p.x - s.x / 2, map_.screen().y - p.y - s.y / 2, s.x, s.y}, c);
}

bool ServicePainter::sprite(const std::string& name, Vec2 center, Vec2 size, Color tint,
                            float degrees) {
    Vec2 p = map_.canvasToScreen(center);
    Vec2 s = size * scale();
    raster::DrawImage t = drawer_.sprites().get(name, int(std::lround(s.x)), int(std::lround(s.y)));
    if (!t) return false;
    paint_.image(t, {p.x, map_.screen().y - p.y}, s, degrees, false, tint);
    return true;
}

void ServicePainter::text(const std::string& s, Vec2 at, float size, Color c, bool bold,
                          Align align) {
    // At least 8 pixels: size 10 at scale 0.5 gives 5 and is raised to 8.
    int px = std::max(8, int(std::lround(size * scale())));
    raster::DrawImage t = drawer_.text().text(s, px, bold);
    if (!t) return;
    Vec2 p = map_.canvasToScreen(at);
    float x = align == Align::Left     ? p.x
              : align == Align::Center ? p.x - float(t.w) / 2
                                       : p.x - float(t.w);
    // The image is placed by its centre, so half the width is added back.
    paint_.image(t, {x + float(t.w) / 2, map_.screen().y - p.y}, {float(t.w), float(t.h)}, 0, false,
                 c);
}

}  // namespace gf::sdl
