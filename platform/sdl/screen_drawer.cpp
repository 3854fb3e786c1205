#include "platform/sdl/screen_drawer.hpp"

#include <SDL.h>

#include "platform/sdl/raster_format.hpp"

namespace gf::sdl {

ScreenDrawer::ScreenDrawer(SDL_Renderer* renderer, RendererKind kind,
                           raster::SpriteImages::Options spriteOptions)
    : renderer_(renderer),
      kind_(kind),
      sdlPainter_(renderer, kind == RendererKind::OpenGL),
      raster_(std::make_unique<raster::FrameDrawer>(dirty_, &text_, spriteOptions)),
      sdl_(std::make_unique<raster::FrameDrawer>(sdlPainter_, &text_, spriteOptions)) {
    rasterised_ = kind == RendererKind::Software;
    // A frame drawn whole goes through the backdrop cache; one drawn in parts writes the pixels
    // under it, so what it kept no longer matches them.
    dirty_.setWholeFrames(&backdrop_, [this] { backdrop_.forget(); });
}

ScreenDrawer::~ScreenDrawer() = default;

void ScreenDrawer::draw(World& world, Vec2 screen, bool worldHidden) {
    SDL_Surface* surface =
        kind_ == RendererKind::Software && directTarget_ ? directTarget_() : nullptr;
    const bool wasRasterised = rasterised_;
    rasterised_ = surface && !SDL_MUSTLOCK(surface) && surface->format->BytesPerPixel == 4 &&
                  (surface->format->format == kRasterFormat ||
                   surface->format->format == kRasterOpaqueFormat);
    if (rasterised_) {
        // What SDL still has queued for the surface lies below.
        SDL_RenderFlush(renderer_);
        // A frame drawn through SDL's renderer in between left other pixels behind.
        if (!wasRasterised) dirty_.invalidate();
        dirty_.setTarget(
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
