#pragma once
// A frame drawn by our rasteriser into a surface of its own (SDL's software renderer beside it
// for a frame drawn the SDL way, and for reading the picture back): no window, no display, no
// video driver. Headless screenshots, the tests and the benchmarks draw through it.
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>

#include "platform/core/math.hpp"
#include "platform/sdl/screen_drawer.hpp"

struct SDL_Surface;

namespace gf::sdl {

class OffscreenFrame {
  public:
    // Offscreen frames are often one-offs: every size is drawn exactly at once.
    static constexpr raster::SpriteImages::Options kOneOff{0, std::numeric_limits<long>::max() / 2,
                                                           false};
    // Null, after one line on standard error, when SDL cannot make the surface or renderer.
    // `sprites` as the window has them ({}) draws frame after frame as the window does.
    static std::unique_ptr<OffscreenFrame> create(int w, int h,
                                                  raster::SpriteImages::Options sprites = kOneOff);
    ~OffscreenFrame();
    OffscreenFrame(const OffscreenFrame&) = delete;
    OffscreenFrame& operator=(const OffscreenFrame&) = delete;

    // Draws the world and ends the frame for the caches.
    void draw(World& world);
    // Writes what was drawn last as a JPEG; false after one error line in the world's log.
    bool saveJpeg(World& world, const std::filesystem::path& file) const;
    // The pixel at (x, y) from the top-left, as 0xRRGGBBAA.
    uint32_t pixel(int x, int y) const;
    // Row y of the picture as the drawer wrote it (the rasteriser's pixel words, `size().x` of
    // them); null outside the picture.
    const uint32_t* row(int y) const;
    Vec2 size() const;
    ScreenDrawer& drawer() { return *drawer_; }

  private:
    OffscreenFrame(SDL_Surface* surface, SDL_Renderer* renderer,
                   raster::SpriteImages::Options sprites);
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
    std::unique_ptr<ScreenDrawer> drawer_;
};

// Reads the renderer's current picture and writes it as a JPEG; false after one error line.
bool saveRendererJpeg(World& world, SDL_Renderer* renderer, Vec2 size,
                      const std::filesystem::path& file);

}  // namespace gf::sdl
