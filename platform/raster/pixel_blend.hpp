#pragma once
// Copies straight-alpha ARGB8888 pixels onto an opaque 32-bit target (ARGB8888 or XRGB8888) with
// the "over" blend, four pixels at a time with SSE2. The software renderer's own blend costs
// about 2 ns a pixel where any alpha lies between 0 and 255 (a faded full-screen menu: 4 ms at
// 1080 x 1920); this does the same work in a fraction of that. Results match SDL's blend to
// within one step of a channel, and the target stays opaque.
#include <cstdint>

#include "platform/raster/draw_image.hpp"

namespace gf::raster {

struct PixelTarget {
    uint32_t* pixels = nullptr;
    int w = 0, h = 0;
    int pitch = 0;  // in pixels
};

// Lays the `src` part of `pixels` with its top-left at (x, y) of the target, inside `clip`.
// Opaque sources are copied row by row.
void blendOver(const PixelTarget& target, const Pixels& pixels, IntRect src, int x, int y,
               IntRect clip, bool opaque);

// As blendOver, each source pixel first multiplied by the colour `rgba` (RGBA8, high byte to
// low) exactly as tintRow makes a tinted copy: a label fading in or out is laid in its colour of
// the moment, with no copy made for it.
void blendOverTinted(const PixelTarget& target, const Pixels& pixels, IntRect src, int x, int y,
                     IntRect clip, uint32_t rgba);

// `n` pixels multiplied channel by channel by the colour `rgba` (RGBA8, high byte to low),
// rounded: what a tinted copy of a picture holds.
void tintRow(uint32_t* dst, const uint32_t* src, size_t n, uint32_t rgba);

// Lays one straight-alpha colour over the rectangle `rect` of the target, inside `clip`: a plain
// panel stretched over the screen, without reading a picture for it.
void fillOver(const PixelTarget& target, IntRect rect, IntRect clip, uint32_t argb);

// Every pixel of the picture is the same (a plain panel's square).
bool uniform(const Pixels& pixels);

}  // namespace gf::raster
