#pragma once
// A turned copy of part of a picture, made in our own code for the software renderer: SDL's
// rotozoom makes a scaled copy, a turned copy and a mask of every turned sprite each time it is
// drawn (the ring's eight turned pieces were well over half of a play frame). The copy is
// sampled bilinearly with premultiplied alpha, so edges fade smoothly and never darken.
#include <cstdint>
#include <vector>

#include "platform/raster/draw_image.hpp"

namespace gf::raster {

// Where a turned part lands in the target, in target pixels (y down). The source part `src`
// is stretched over the rectangle at (x, y) of size (w, h), then the rectangle is turned
// clockwise by `degrees` about the point `pivot` (relative to the rectangle's top-left).
// `flip` mirrors the part left-right inside its rectangle before the turn.
struct TurnPlace {
    float x = 0, y = 0, w = 0, h = 0;
    float degrees = 0;
    float pivotX = 0, pivotY = 0;
    bool flip = false;
};

// Straight-alpha pixels of the turned part, with where their top-left lies in the target.
struct TurnedPart {
    Pixels pixels;
    int x = 0, y = 0;
};

// Every target pixel the turned part touches, each sampled at its centre. Nothing (an empty
// picture) for an empty source part or rectangle, or one larger than `maxPixels`.
TurnedPart turnPart(const Pixels& pixels, IntRect src, const TurnPlace& place,
                    long maxPixels = 16L << 20);

// A picture's part premultiplied, with a clear border of kPad texels: what every turn of that
// part samples, made once for a part turned again and again (the ring's pieces, every frame of
// a drag).
struct PreparedPart {
    static constexpr int kPad = 3;
    int w = 0, h = 0;              // the part's size
    std::vector<uint32_t> texels;  // (w + 2 kPad) x (h + 2 kPad)
};
PreparedPart preparePart(const Pixels& pixels, IntRect src);
TurnedPart turnPart(const PreparedPart& part, const TurnPlace& place, long maxPixels = 16L << 20);

}  // namespace gf::raster
