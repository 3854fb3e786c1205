#pragma once
// A picture the frame drawer can draw: a sprite at some size, or a piece of text, as plain
// pixels. The software rasteriser blends these pixels itself; a GPU front end uploads them once
// and finds its texture again by the image's id.
#include <cstdint>
#include <memory>
#include <vector>

namespace gf::raster {

struct IntRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// A rectangle in target pixels, y down.
struct FRect {
    float x = 0, y = 0, w = 0, h = 0;
};

// Pixels as 32-bit words in the rasteriser's channel order (ARGB8888, or RGBA bytes in the
// page: pixel_order.hpp), straight alpha, rows from the top.
struct Pixels {
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
    bool opaque() const;  // every pixel has alpha 255
    // The smallest rectangle that holds every pixel that is not fully clear.
    IntRect inked() const;
};

struct DrawImage {
    int w = 0, h = 0;
    uint32_t id = 0;  // equal ids are the same picture (draws are grouped by it); 0: none
    bool opaque = false;
    std::shared_ptr<const Pixels> pixels;  // null: nothing to draw
    // Where the picture has ink: a ring piece fills a small part of its square, and turning
    // only that part is what makes a turned sprite affordable in software.
    IntRect inked;
    explicit operator bool() const { return pixels != nullptr; }
};

// An image of these pixels; `id` names it for the caches and the GPU front end.
DrawImage imageOf(std::shared_ptr<const Pixels> pixels, uint32_t id);

// RGBA bytes in memory order (the art's own images) to the rasteriser's pixel words.
void rgbaToArgb(const uint8_t* rgba, uint32_t* argb, size_t count);

}  // namespace gf::raster
