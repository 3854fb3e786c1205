#pragma once
// A finished frame (the rasteriser's pixel words, ARGB8888 unless built with GF_PIXELS_RGBA)
// copied into a buffer in the byte order a browser canvas takes (red, green, blue, alpha in
// memory), opaque. The buffer keeps the
// frame shown before: only the pixels that differ from it are written, and the copy says where
// they lie, so that only those parts go to the screen. On the play screen a frame differs from
// the one before in a few per cent of its pixels.
#include <cstdint>
#include <vector>

#include "platform/raster/draw_image.hpp"

namespace gf::raster {

// Rows are looked at in bands of this many; a band's changed pixels are one rectangle.
constexpr int kCopyBandRows = 16;

// Every pixel: `from` has `fromPitch` words a row, `to` holds w x h pixels, rows packed.
void copyRgba(const uint32_t* from, int fromPitch, uint32_t* to, int w, int h);

// Only what differs from what `to` holds; `changed` becomes rectangles that together hold every
// pixel written, top to bottom, not overlapping (neighbouring bands of about the same width are
// one rectangle). Empty when the frames are the same.
// With `within` (the rectangles the frame was drawn again in, every pixel that may differ
// inside them), only those parts are looked at: each band from the leftmost to the rightmost
// column of the rectangles that reach into it, and bands they miss not at all.
void copyChangedRgba(const uint32_t* from, int fromPitch, uint32_t* to, int w, int h,
                     std::vector<IntRect>& changed, const std::vector<IntRect>* within = nullptr);

}  // namespace gf::raster
