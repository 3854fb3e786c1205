/*
 * Creates pictures, converts between float colours and packed bytes, and reads, writes and blends
 * single pixels. Drawing works in floats: blendPixel unpacks the old pixel, mixes, and stores the
 * result through toRgba8, which clamps and rounds, so each blend rounds to 8 bits again.
 */
#include "platform/art/image.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gf::art {

namespace {
uint8_t toByte(float v) {
    // lround of the same float product, without the library call (every pixel of the art
    // passes here): for p >= 0 it is floor(p + 0.5), exact in double. NaN reads as 0.
    if (!(v > 0.0f)) return 0;
    const float p = std::min(v, 1.0f) * 255.0f;
    return static_cast<uint8_t>(static_cast<int>(static_cast<double>(p) + 0.5));
}
}  // namespace

Color rgb8(int r, int g, int b, int a) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
            static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f};
}

// The factor a is not clamped: values outside 0..1 run past x or y.
Color mix(Color x, Color y, float a) {
    return {x.r + (y.r - x.r) * a, x.g + (y.g - x.g) * a, x.b + (y.b - x.b) * a,
            x.a + (y.a - x.a) * a};
}

Image makeImage(int w, int h) {
    Image img;
    img.w = std::max(w, 0);
    img.h = std::max(h, 0);
    img.rgba.assign(static_cast<size_t>(img.w) * static_cast<size_t>(img.h), 0u);
    return img;
}

// Copying bytes instead of shifting keeps R first in memory on either endianness; unpackRgba must
// mirror this order.
uint32_t packRgba(Rgba8 c) {
    const uint8_t bytes[4] = {c.r, c.g, c.b, c.a};
    uint32_t p = 0;
    std::memcpy(&p, bytes, sizeof p);
    return p;
}

Rgba8 unpackRgba(uint32_t p) {
    uint8_t bytes[4];
    std::memcpy(bytes, &p, sizeof p);
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

Rgba8 toRgba8(Color c) {
    return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
}

Color toColor(Rgba8 c) {
    return rgb8(c.r, c.g, c.b, c.a);
}

Rgba8 pixelAt(const Image& img, int x, int y) {
    if (!contains(img, x, y)) return {};
    return unpackRgba(img.rgba[static_cast<size_t>(y) * img.w + x]);
}

void setPixel(Image& img, int x, int y, Rgba8 c) {
    if (!contains(img, x, y)) return;
    img.rgba[static_cast<size_t>(y) * img.w + x] = packRgba(c);
}

void blendPixel(Image& img, int x, int y, Color c, float coverage) {
    if (!contains(img, x, y)) return;
    const float sa = std::clamp(c.a * coverage, 0.0f, 1.0f);
    // Leaving here also keeps the divisor oa above zero. Half-covered white over opaque black
    // gives sa 0.5, da 0.5, oa 1 and channels of 0.5, stored as 128. Over a transparent pixel da
    // is 0, so c keeps its own colour.
    if (sa <= 0.0f) return;
    const Color d = toColor(pixelAt(img, x, y));
    const float da = d.a * (1.0f - sa);
    const float oa = sa + da;
    // Straight alpha: colours are weighted by their alpha and divided back out.
    const Color o{(c.r * sa + d.r * da) / oa, (c.g * sa + d.g * da) / oa,
                  (c.b * sa + d.b * da) / oa, oa};
    setPixel(img, x, y, toRgba8(o));
}

void fill(Image& img, Color c) {
    std::fill(img.rgba.begin(), img.rgba.end(), packRgba(toRgba8(c)));
}

}  // namespace gf::art
