#include "platform/sdl/screen_drawer.hpp"

#include <SDL.h>

namespace gf::sdl {

ScreenDrawer::ScreenDrawer(SDL_Renderer* renderer, RendererKind kind,
                           raster::SpriteImages::Options spriteOptions)
    : renderer_(renderer),
      kind_(kind),
      sdlPainter_(renderer, kind == RendererKind::OpenGL),
      raster_(std::make_unique<raster::FrameDrawer>(backdrop_, &text_, spriteOptions)),
      sdl_(std::make_unique<raster::FrameDrawer>(sdlPainter_, &text_, spriteOptions)) {
    rasterised_ = kind == RendererKind::Software;
}

ScreenDrawer::~ScreenDrawer() = default;

void ScreenDrawer::draw(World& world, Vec2 screen, bool worldHidden) {
    SDL_Surface* surface =
        kind_ == RendererKind::Software && directTarget_ ? directTarget_() : nullptr;
    rasterised_ = surface && !SDL_MUSTLOCK(surface) && surface->format->BytesPerPixel == 4 &&
                  (surface->format->format == SDL_PIXELFORMAT_ARGB8888 ||
                   surface->format->format == SDL_PIXELFORMAT_RGB888);
    if (rasterised_) {
        // What SDL still has queued for the surface lies below.
        SDL_RenderFlush(renderer_);
        pixels_.setTarget(
            {static_cast<uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch / 4});
        raster_->draw(world, screen, worldHidden);
    } else {
        backdrop_.forget();  // the surface's pixels are SDL's this frame
        sdl_->draw(world, screen, worldHidden);
        sdlPainter_.finish();
    }
}

void ScreenDrawer::endFrame() {
    frame().endFrame();
}

}  // namespace gf::sdl
