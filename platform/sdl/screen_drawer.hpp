#pragma once
// The window's (or an offscreen surface's) frames: the software renderer draws through our own
// rasteriser straight into the surface's pixels, and SDL only shows them; the OpenGL renderer
// takes the same drawing as batches of tinted quads. Text comes from SDL_ttf.
#include <functional>
#include <memory>
#include <vector>

#include "platform/raster/backdrop_cache.hpp"
#include "platform/raster/dirty_rect_painter.hpp"
#include "platform/raster/frame_drawer.hpp"
#include "platform/raster/pixel_painter.hpp"
#include "platform/sdl/sdl_painter.hpp"
#include "platform/sdl/text_cache.hpp"

struct SDL_Renderer;
struct SDL_Surface;

namespace gf::sdl {

enum class RendererKind { Software, OpenGL };

using raster::DrawStats;

class ScreenDrawer {
  public:
    ScreenDrawer(SDL_Renderer* renderer, RendererKind kind,
                 raster::SpriteImages::Options spriteOptions);
    ~ScreenDrawer();
    ScreenDrawer(const ScreenDrawer&) = delete;
    ScreenDrawer& operator=(const ScreenDrawer&) = delete;

    // The software renderer's target surface, asked once per frame: its pixels are drawn by our
    // rasteriser. Without one (or with a surface of another pixel format) the frame goes
    // through SDL's renderer instead.
    void setDirectTarget(std::function<SDL_Surface*()> target) {
        directTarget_ = std::move(target);
    }

    // Clears the target (`screen` pixels) and draws the world into it (with `worldHidden`, only
    // begins the frame for a screen that covers it all). Does not present.
    void draw(World& world, Vec2 screen, bool worldHidden = false);
    // Everything drawn is in the target (GPU batches sent): call before presenting.
    void finish() { painter().finish(); }
    // After the frame is shown: caches let go of what was not used for a while.
    void endFrame();

    const DrawStats& stats() const { return frame().stats(); }
    const ViewMapping& mapping() const { return frame().mapping(); }
    TextCache& text() { return text_; }
    raster::SpriteImages& sprites() { return frame().sprites(); }
    // Where the screens over the game draw: the painter of the frame drawn last.
    raster::Painter& painter() { return frame().painter(); }
    SDL_Renderer* renderer() const { return renderer_; }
    // Drawn by the rasteriser into pixels (not through SDL's renderer).
    bool rasterised() const { return rasterised_; }
    // The rasteriser's frames, drawn again only where they changed: what the last one redrew
    // (a presenter may send only those rows), and the switch to draw every frame whole.
    raster::DirtyRectPainter& changes() { return dirty_; }
    // The parts of the target the last frame drew again when the rasteriser drew only parts of
    // it; null when any pixel of it may have changed.
    const std::vector<raster::IntRect>* drawnAgain() const {
        return rasterised_ && !dirty_.redrawn().whole ? &dirty_.redrawn().rects : nullptr;
    }
    // The rasteriser's kept backdrop under a pop-up over a still game (for frames drawn whole).
    raster::BackdropCache& backdrop() { return backdrop_; }

  private:
    raster::FrameDrawer& frame() { return rasterised_ ? *raster_ : *sdl_; }
    const raster::FrameDrawer& frame() const { return rasterised_ ? *raster_ : *sdl_; }

    SDL_Renderer* renderer_;
    RendererKind kind_;
    TextCache text_;
    raster::PixelPainter pixels_;
    raster::BackdropCache backdrop_{pixels_};
    raster::DirtyRectPainter dirty_{pixels_};  // whole frames through backdrop_
    SdlPainter sdlPainter_;
    std::unique_ptr<raster::FrameDrawer> raster_;  // on dirty_, into pixels_
    std::unique_ptr<raster::FrameDrawer> sdl_;     // on sdlPainter_
    std::function<SDL_Surface*()> directTarget_;
    bool rasterised_ = false;
};

}  // namespace gf::sdl
