#include "platform/sdl/offscreen_frame.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

#include "platform/core/world.hpp"

namespace gf::sdl {

std::unique_ptr<OffscreenFrame> OffscreenFrame::create(int w, int h) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "render: cannot make a %d x %d offscreen picture (%s).\n", w, h,
                     SDL_GetError());
        if (surface) SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<OffscreenFrame>(new OffscreenFrame(surface, renderer));
}

OffscreenFrame::OffscreenFrame(SDL_Surface* surface, SDL_Renderer* renderer)
    : surface_(surface), renderer_(renderer) {
    // Offscreen frames are often one-offs: every size is drawn exactly at once.
    drawer_ = std::make_unique<FrameDrawer>(renderer_, RendererKind::Software,
                                            SpriteTextures::Options{0, 1L << 40});
    drawer_->setDirectTarget([surface] { return surface; });
}

OffscreenFrame::~OffscreenFrame() {
    drawer_.reset();  // its textures belong to the renderer
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
}

Vec2 OffscreenFrame::size() const {
    return {float(surface_->w), float(surface_->h)};
}

void OffscreenFrame::draw(World& world) {
    drawer_->draw(world, size());
    SDL_RenderFlush(renderer_);
    drawer_->endFrame();
}

bool OffscreenFrame::saveJpeg(World& world, const std::filesystem::path& file) const {
    return saveRendererJpeg(world, renderer_, size(), file);
}

uint32_t OffscreenFrame::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
    Uint32 raw = static_cast<const Uint32*>(surface_->pixels)[y * (surface_->pitch / 4) + x];
    Uint8 r, g, b, a;
    SDL_GetRGBA(raw, surface_->format, &r, &g, &b, &a);
    return uint32_t(r) << 24 | uint32_t(g) << 16 | uint32_t(b) << 8 | a;
}

bool saveRendererJpeg(World& world, SDL_Renderer* renderer, Vec2 size,
                      const std::filesystem::path& file) {
    static const bool jpegReady = (IMG_Init(IMG_INIT_JPG) & IMG_INIT_JPG) != 0;
    (void)jpegReady;  // SDL_image falls back to its own encoder when libjpeg is missing
    int w = int(size.x), h = int(size.y);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot) {
        world.log().error(std::string("screenshot: no memory for the picture: ") + SDL_GetError());
        return false;
    }
    SDL_RenderFlush(renderer);
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                   shot->pitch) == 0;
    if (ok) ok = IMG_SaveJPG(shot, file.string().c_str(), 90) == 0;
    if (!ok)
        world.log().error("screenshot: could not write " + file.string() + " (" + SDL_GetError() +
                          "); check that the folder exists and is writable.");
    SDL_FreeSurface(shot);
    return ok;
}

}  // namespace gf::sdl
