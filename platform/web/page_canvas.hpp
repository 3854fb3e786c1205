#pragma once
// Frame presentation in the page: the picture is drawn in software at the screen's own density
// (the canvas's CSS size times devicePixelRatio, as many pixels as the phone shows) into a
// buffer of ours in the canvas's byte order, and each finished frame goes into the canvas where
// it was drawn again (built with the desktop's channel order, a copy in the canvas's order is
// kept and only what differs from the frame shown before goes in). SDL's own window pixels in a
// page are the CSS size only, a third of a phone's pixels across.
#include <cstdint>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/raster/draw_image.hpp"
#include "platform/raster/pixel_order.hpp"

struct SDL_Surface;
struct SDL_Renderer;

namespace gf::web {

class PageCanvas {
  public:
    PageCanvas() = default;
    ~PageCanvas();
    PageCanvas(const PageCanvas&) = delete;
    PageCanvas& operator=(const PageCanvas&) = delete;

    // The picture's size in pixels for a canvas of `cssSize` CSS pixels.
    static Vec2 pixelSize(Vec2 cssSize);
    // A software renderer drawing into a buffer of `pixels`; the previous one is destroyed.
    SDL_Renderer* renderer(Vec2 pixels);
    // The buffer (the rasteriser's pixel words: pixel_order.hpp).
    SDL_Surface* target() const { return surface_; }
    // Shows the buffer in the canvas; only the parts in `drawnAgain` can differ from the
    // picture shown before when it is not null.
    void present(const std::vector<raster::IntRect>* drawnAgain = nullptr);
    // What the last present looked at: the share of the picture's pixels that could have
    // changed (1 for a picture drawn whole) and the share put into the canvas.
    struct Shown {
        float drawnAgain = 0, put = 0;
    };
    const Shown& lastShown() const { return shown_; }

  private:
    void release();
    // The picture's words are the canvas's bytes (red, green, blue, alpha in memory), rows
    // packed: it goes into the canvas without a copy.
    bool inCanvasOrder() const;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::vector<uint32_t> rgba_;   // the picture in the canvas's byte order, as last shown
    bool rgbaHoldsShown_ = false;  // rgba_ holds the last picture put into the canvas
    std::vector<raster::IntRect> changed_;
    Shown shown_;
};

}  // namespace gf::web
