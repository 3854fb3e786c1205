#pragma once
// Untextured triangles with a colour at each corner, blended "over" straight into an opaque
// 32-bit target: the trails' ribbons in software. SDL's software renderer makes, clears and
// blits a scratch surface of each triangle's box; this fills the covered pixels themselves.
// Triangles that share an edge cover each pixel along it once (a top-left rule on exact
// fixed-point edges), so a ribbon shows no seams.
#include <cstdint>

#include "platform/raster/draw_image.hpp"
#include "platform/raster/pixel_blend.hpp"

namespace gf::raster {

struct ColorVertex {
    float x = 0, y = 0;  // target pixels, y down
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

// How the rows are filled: the widest way the processor has (AVX2 where it is there, asked
// once), or two pixels at a time as the page and older processors do. Both give the same bits.
enum class RibbonRows { Widest, TwoAtATime };

// Fills the triangles (three indices each) inside `clip`. Indices outside the vertices and
// corners that are not finite numbers drop their triangle.
void fillTriangles(const PixelTarget& target, IntRect clip, const ColorVertex* vertices,
                   int vertexCount, const int* indices, int indexCount,
                   RibbonRows rows = RibbonRows::Widest);

}  // namespace gf::raster
