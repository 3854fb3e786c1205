/*
 * Scans a picture's pixels once, when it is wrapped as an image, so that drawing can read its
 * opacity and inked rectangle without looking again.
 */
#include "platform/raster/draw_image.hpp"

#include <algorithm>

#include "platform/raster/pixel_order.hpp"

namespace gf::raster {

bool Pixels::opaque() const {
    return std::all_of(argb.begin(), argb.end(), [](uint32_t p) { return alphaOf(p) == 0xff; });
}

IntRect Pixels::inked() const {
    // Starts inside out, so the first inked pixel sets all four edges; x1 still at -1 afterwards
    // means there was none.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (alphaOf(argb[size_t(y) * w + x])) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    return x1 < 0 ? IntRect{} : IntRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

DrawImage imageOf(std::shared_ptr<const Pixels> pixels, uint32_t id) {
    if (!pixels || pixels->w <= 0 || pixels->h <= 0) return {};
    DrawImage img;
    img.w = pixels->w;
    img.h = pixels->h;
    img.id = id;
    img.opaque = pixels->opaque();
    img.inked = pixels->inked();
    // Moved last, because the lines above still read through the pointer.
    img.pixels = std::move(pixels);
    return img;
}

void rgbaToArgb(const uint8_t* rgba, uint32_t* argb, size_t count) {
    for (size_t i = 0; i < count; ++i, rgba += 4)
        argb[i] = packPixel(rgba[0], rgba[1], rgba[2], rgba[3]);
}

}  // namespace gf::raster
