#pragma once
// Tinted copies of images for the software rasteriser: a sprite in a colour is made once (the
// colour multiplied into its pixels) and then copied with a plain blend, which costs an eighth
// of a colour-modulated blend. Copies not used for a while are let go.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/raster/draw_image.hpp"

namespace gf::raster {

class TintCache {
  public:
    // The image multiplied by the colour (RGBA8 in the bytes from high to low): the image
    // itself for opaque white.
    DrawImage tinted(const DrawImage& tex, uint32_t rgba);
    // The same, or none when the image was asked for last frame in other colours without
    // copies and this colour has none either: its tint is changing (a fade), and the caller
    // tints as it draws instead of having a copy made that the next frame would not use.
    DrawImage tintedUnlessFading(const DrawImage& tex, uint32_t rgba);
    void endFrame();
    size_t size() const { return copies_.size(); }

  private:
    struct Copy {
        DrawImage tex;
        uint64_t lastUsed = 0;
    };
    // The colours a picture was asked for without a copy, this frame (with the answer) and the
    // frame before.
    struct Misses {
        uint64_t frame = 0;
        std::vector<std::pair<uint32_t, bool>> now;
        std::vector<uint32_t> before;
    };
    DrawImage make(const DrawImage& tex, uint32_t rgba);
    uint64_t frame_ = 1;
    long pixels_ = 0;
    uint32_t nextId_ = 1u << 28;
    std::map<std::pair<uint32_t, uint32_t>, Copy> copies_;
    std::map<uint32_t, Misses> misses_;  // by image
};

}  // namespace gf::raster
