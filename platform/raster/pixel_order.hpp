#pragma once
// The order of the colour channels in the rasteriser's 32-bit pixel words: images, tints, fills
// and the target all hold this order. Alpha is bits 24-31 and green bits 8-15 either way.
// - ARGB8888 (red in bits 16-23, blue in bits 0-7): SDL's and the window's own order, the
//   default.
// - With GF_PIXELS_RGBA (the browser page): red in bits 0-7 and blue in bits 16-23, which in
//   memory is red, green, blue, alpha, the byte order of a canvas's ImageData: a finished frame
//   goes to the canvas as it lies, without swapping channels.
// Everything that treats red and blue alike (blends, samples, turns) is the same code either
// way; only what packs a colour into a word or reads one out of it asks this header.
#include <cstdint>

namespace gf::raster {

#if defined(GF_PIXELS_RGBA)
inline constexpr bool kPixelsRgba = true;
inline constexpr int kRedShift = 0, kBlueShift = 16;
#else
inline constexpr bool kPixelsRgba = false;
inline constexpr int kRedShift = 16, kBlueShift = 0;
#endif
inline constexpr int kGreenShift = 8, kAlphaShift = 24;

// A word of the channels, each 0..255.
constexpr uint32_t packPixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return a << kAlphaShift | r << kRedShift | g << kGreenShift | b << kBlueShift;
}
constexpr uint32_t redOf(uint32_t p) {
    return (p >> kRedShift) & 0xffu;
}
constexpr uint32_t greenOf(uint32_t p) {
    return (p >> kGreenShift) & 0xffu;
}
constexpr uint32_t blueOf(uint32_t p) {
    return (p >> kBlueShift) & 0xffu;
}
constexpr uint32_t alphaOf(uint32_t p) {
    return p >> kAlphaShift;
}

// The channel of a word's byte `k` (0: the lowest), for SIMD lanes that hold one byte each:
// 0 red, 1 green, 2 blue, 3 alpha.
constexpr int channelOfByte(int k) {
    return k == 1 ? 1 : k == 3 ? 3 : (k * 8 == kRedShift ? 0 : 2);
}

}  // namespace gf::raster
