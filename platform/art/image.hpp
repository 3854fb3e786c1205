#pragma once
// A CPU-side picture the front end turns into a texture. Pixels are straight (not premultiplied)
// RGBA8, stored row by row from the top; each uint32_t holds its bytes in memory in the order
// R, G, B, A whatever the machine's endianness.

#include <cstdint>
#include <vector>

namespace gf::art {

// A colour as four floats in 0..1, straight alpha.
struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};

// A colour from 8-bit channels (0..255).
Color rgb8(int r, int g, int b, int a = 255);
// The colour a of the way from x to y (a in 0..1), alpha included.
Color mix(Color x, Color y, float a);
// A grey of value v (0..1), the base of every sprite the front end tints.
inline Color grey(float v, float a = 1.0f) {
    return {v, v, v, a};
}

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct Image {
    int w = 0, h = 0;
    std::vector<uint32_t> rgba;
};

// A w x h picture, every pixel transparent black. Negative sizes count as 0.
Image makeImage(int w, int h);

uint32_t packRgba(Rgba8 c);
Rgba8 unpackRgba(uint32_t p);
Rgba8 toRgba8(Color c);
Color toColor(Rgba8 c);

inline bool contains(const Image& img, int x, int y) {
    return x >= 0 && y >= 0 && x < img.w && y < img.h;
}
// Reads outside the picture give transparent black; writes outside it are dropped.
Rgba8 pixelAt(const Image& img, int x, int y);
void setPixel(Image& img, int x, int y, Rgba8 c);
// Lays c over the pixel with the given coverage (0..1), straight-alpha "over".
void blendPixel(Image& img, int x, int y, Color c, float coverage);
void fill(Image& img, Color c);

}  // namespace gf::art
