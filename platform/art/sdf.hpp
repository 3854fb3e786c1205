#pragma once
// Signed distance shapes in a sprite's own unit space (origin at the picture's centre, +y up),
// and the one routine that turns a distance into anti-aliased pixels: a pixel is covered by
// the part of a one-pixel-wide ramp that lies inside the shape's edge.

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/art/image.hpp"

namespace gf::art {

inline constexpr float kPi = 3.14159265358979f;

struct Vec2 {
    float x = 0.0f, y = 0.0f;
};
inline Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(Vec2 a, float s) {
    return {a.x * s, a.y * s};
}
inline float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
inline float length(Vec2 a) {
    return std::sqrt(dot(a, a));
}
inline float radians(float deg) {
    return deg * kPi / 180.0f;
}
// p turned by deg degrees counter-clockwise about the origin.
inline Vec2 rotate(Vec2 p, float deg) {
    const float c = std::cos(radians(deg)), s = std::sin(radians(deg));
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}
inline float smoothstep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Maps pixel centres into unit space: `scale` pixels per unit, centred on the picture.
struct Frame {
    float cx = 0.0f, cy = 0.0f, scale = 1.0f;
    Vec2 toUnits(int px, int py) const {
        return {(static_cast<float>(px) + 0.5f - cx) / scale,
                (cy - (static_cast<float>(py) + 0.5f)) / scale};
    }
};
// The frame whose unit square [-1, 1]^2 fits the shorter side of the picture.
inline Frame unitFrame(const Image& img) {
    return {img.w * 0.5f, img.h * 0.5f, std::max(1.0f, std::min(img.w, img.h) * 0.5f)};
}
// The frame that counts in pixels, origin at the centre.
inline Frame pixelFrame(const Image& img) {
    return {img.w * 0.5f, img.h * 0.5f, 1.0f};
}

// Shapes: negative inside, distances in units.
inline float sdCircle(Vec2 p, float r) {
    return length(p) - r;
}
// A box of half size (hx, hy) whose corners are rounded by r.
inline float sdBox(Vec2 p, Vec2 half, float r = 0.0f) {
    const float qx = std::abs(p.x) - half.x + r, qy = std::abs(p.y) - half.y + r;
    return length({std::max(qx, 0.0f), std::max(qy, 0.0f)}) + std::min(std::max(qx, qy), 0.0f) - r;
}
// A stroke from a to b with round ends, r its half width.
float sdSegment(Vec2 p, Vec2 a, Vec2 b, float r);
// A closed polygon through the points, in either winding.
float sdPolygon(Vec2 p, std::span<const Vec2> pts);
// The part of the ring between radii inner and outer that starts at startDeg (counter-clockwise
// from +x) and spans spanDeg; corners rounded by `round`.
float sdRingSector(Vec2 p, float inner, float outer, float startDeg, float spanDeg,
                   float round = 0.0f);
// A round-capped arc along radius r, half width w.
float sdArc(Vec2 p, float r, float w, float startDeg, float spanDeg);
// A five-point star of outer radius r and inner radius ri, one point straight up.
float sdStar(Vec2 p, float r, float ri);

inline float unite(float a, float b) {
    return std::min(a, b);
}
inline float subtract(float a, float b) {
    return std::max(a, -b);
}
inline float intersect(float a, float b) {
    return std::max(a, b);
}
// The outline of width w centred on a shape's edge.
inline float outline(float d, float w) {
    return std::abs(d) - w * 0.5f;
}

// Lays shape `sd` (Vec2 -> distance in units) over the picture, coloured per pixel by
// `shade` (Vec2 unit position, float distance -> Color).
template <class Sd, class Shade>
void paint(Image& img, const Frame& f, Sd&& sd, Shade&& shade) {
    for (int y = 0; y < img.h; ++y) {
        for (int x = 0; x < img.w; ++x) {
            const Vec2 p = f.toUnits(x, y);
            const float d = sd(p);
            const float coverage = std::clamp(0.5f - d * f.scale, 0.0f, 1.0f);
            if (coverage > 0.0f) blendPixel(img, x, y, shade(p, d), coverage);
        }
    }
}
// The same with one flat colour.
template <class Sd>
void paintFlat(Image& img, const Frame& f, Sd&& sd, Color c) {
    paint(img, f, sd, [c](Vec2, float) { return c; });
}

}  // namespace gf::art
