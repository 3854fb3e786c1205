#pragma once
// A turned copy of part of a picture, made in our own code for the software renderer: SDL's
// rotozoom makes a scaled copy, a turned copy and a mask of every turned sprite each time it is
// drawn (the ring's eight turned pieces were well over half of a play frame). The copy is
// sampled bilinearly with premultiplied alpha, so edges fade smoothly and never darken.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/raster/draw_image.hpp"
#include "platform/raster/pixel_blend.hpp"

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

// A turn of any angle as one in [-90, 90) degrees, half a turn on or not. Pictures turned half a
// turn apart get the same `degrees` and opposite `halfTurned`, and their samples are taken with
// exactly opposite steps.
struct TurnAngle {
    float degrees = 0;
    bool halfTurned = false;
};
TurnAngle reducedTurn(float degrees);

// A turned part as the painter keeps it: premultiplied, and made only where a sample can reach
// the part, row by row (a turned strip fills a small share of its box). Only each row's columns
// [from, to) are kept, one row after the other, so nothing has to be cleared first, and the
// blend reads only those columns.
//
// Every sample's place is a whole-number sum of fixed steps per half pixel from a point on the
// half-pixel grid (the pivot, when it lies within 1/256 of a pixel's centre or corner). A part
// turned about such a pivot and the same part half a turn on then hold the same samples, one the
// point mirror of the other about the pivot: `onHalfPixel`, and `pivot2x`, `pivot2y` are twice
// the pivot in the box's coordinates (the target's, as x and y).
struct TurnedRows {
    int x = 0, y = 0, w = 0, h = 0;      // the box in the target, as TurnedPart's
    std::vector<int> from, to;           // each row's columns
    std::vector<int> start;              // where each row's samples start in `texels`
    std::unique_ptr<uint32_t[]> texels;  // the rows' samples
    long samples = 0;                    // how many
    int pivot2x = 0, pivot2y = 0;
    bool onHalfPixel = false;
    bool empty() const { return w == 0; }
    // Row r's samples, the first for column from[r].
    const uint32_t* row(int r) const { return texels.get() + start[size_t(r)]; }
    // Where the box of the same part half a turn on lies (its top-left, the size is the same).
    int halfTurnedX() const { return pivot2x - x - w; }
    int halfTurnedY() const { return pivot2y - y - h; }
};
TurnedRows turnRows(const PreparedPart& part, const TurnPlace& place, long maxPixels = 16L << 20);

// Lays the turned rows with the box's top-left at (x, y) of the target "over" what is there,
// inside `clip`: a premultiplied colour p with alpha a and the target's d give
// (255 p + (255 - a) d) / 255, rounded. Within one step of a channel of blending the same sample
// taken back to straight alpha (turnPart and blendOver), and the same bits for an opaque sample.
// `halfTurned`: the rows point-mirrored (the last row's last sample at the box's top-left), which
// for rows `onHalfPixel` is exactly the part turned half a turn on, its box at
// (halfTurnedX(), halfTurnedY()) moved as the rows' box is.
void blendTurned(const PixelTarget& target, const TurnedRows& part, int x, int y, IntRect clip,
                 bool halfTurned = false);

}  // namespace gf::raster
