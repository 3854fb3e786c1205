#pragma once
// The part of a frame that has to be drawn again, kept on a grid of 16-pixel tiles: rectangles
// are added as they are found (the old and the new place of everything that changed), and read
// back as few rectangles that do not overlap: runs of tiles in a row band, bands of equal runs
// joined, and neighbours joined into their box where that adds little. A tile costs a byte, so
// adding a rectangle is cheap whatever else is already in.
#include <cstdint>
#include <vector>

#include "platform/raster/draw_image.hpp"

namespace gf::raster {

class DirtyRegion {
  public:
    static constexpr int kTile = 16;  // pixels a side

    // An empty region over a target of this size.
    void reset(int w, int h);
    // The rectangle (clipped to the target) is to be drawn again.
    void add(IntRect r);
    bool empty() const { return tiles_ == 0; }
    // The region as rectangles inside the target, top to bottom; they do not overlap.
    const std::vector<IntRect>& rects();
    // Pixels inside the rectangles (the region's tiles as far as the target reaches, and what
    // joining added).
    long area();
    // The smallest rectangle that holds the region (empty when the region is).
    IntRect bounds();

  private:
    // Pixels a join of two rectangles may draw again beyond the two: four tiles.
    static constexpr long kJoinSlack = 4L * kTile * kTile;
    void build();
    void joinNeighbours();
    int w_ = 0, h_ = 0, cols_ = 0, rows_ = 0;
    long tiles_ = 0;
    std::vector<uint8_t> grid_;
    std::vector<IntRect> rects_;
    long area_ = 0;
    IntRect bounds_;
    bool built_ = false;
};

}  // namespace gf::raster
