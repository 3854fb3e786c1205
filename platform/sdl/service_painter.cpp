#include "platform/sdl/service_painter.hpp"

#include <SDL.h>

#include <cmath>

#include "platform/sdl/frame_drawer.hpp"

namespace gf::sdl {
namespace {

Uint8 byte(float v) {
    return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

}  // namespace

ServicePainter::ServicePainter(FrameDrawer& drawer)
    : drawer_(drawer), r_(drawer.renderer()), map_(drawer.mapping()) {
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
}

void ServicePainter::fillScreen(Color c) {
    SDL_SetRenderDrawColor(r_, byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    SDL_FRect all{0, 0, map_.screen().x, map_.screen().y};
    SDL_RenderFillRectF(r_, &all);
}

void ServicePainter::fillRect(Vec2 center, Vec2 size, Color c) {
    Vec2 p = map_.canvasToScreen(center);
    Vec2 s = size * scale();
    SDL_SetRenderDrawColor(r_, byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    SDL_FRect rect{p.x - s.x / 2, map_.screen().y - p.y - s.y / 2, s.x, s.y};
    SDL_RenderFillRectF(r_, &rect);
}

bool ServicePainter::sprite(const std::string& name, Vec2 center, Vec2 size, Color tint,
                            float degrees) {
    Vec2 p = map_.canvasToScreen(center);
    Vec2 s = size * scale();
    DrawTexture t = drawer_.sprites().get(name, int(std::lround(s.x)), int(std::lround(s.y)));
    if (!t.texture) return false;
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(t.texture, byte(tint.r), byte(tint.g), byte(tint.b));
    SDL_SetTextureAlphaMod(t.texture, byte(tint.a));
    SDL_FRect dst{p.x - s.x / 2, map_.screen().y - p.y - s.y / 2, s.x, s.y};
    SDL_RenderCopyExF(r_, t.texture, nullptr, &dst, double(degrees), nullptr, SDL_FLIP_NONE);
    // The texture is shared with the field's drawing: leave it as that expects it.
    SDL_SetTextureColorMod(t.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(t.texture, 255);
    return true;
}

void ServicePainter::text(const std::string& s, Vec2 at, float size, Color c, bool bold,
                          Align align) {
    int px = std::max(8, int(std::lround(size * scale())));
    DrawTexture t = drawer_.text().get(s, px, bold);
    if (!t.texture) return;
    Vec2 p = map_.canvasToScreen(at);
    float x = align == Align::Left     ? p.x
              : align == Align::Center ? p.x - float(t.w) / 2
                                       : p.x - float(t.w);
    SDL_SetTextureColorMod(t.texture, byte(c.r), byte(c.g), byte(c.b));
    SDL_SetTextureAlphaMod(t.texture, byte(c.a));
    SDL_FRect dst{x, map_.screen().y - p.y - float(t.h) / 2, float(t.w), float(t.h)};
    SDL_RenderCopyF(r_, t.texture, nullptr, &dst);
    SDL_SetTextureColorMod(t.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(t.texture, 255);
}

}  // namespace gf::sdl
