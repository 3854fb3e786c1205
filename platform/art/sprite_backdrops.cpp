// The backgrounds around the 9:16 picture: bands that continue the field's backdrop outwards
// into the bars a taller or wider screen leaves, and a plain dusk behind any other shape.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/art/sprites.hpp"
#include "platform/core/math.hpp"

namespace gf::art {

namespace {

// A 4 x 4 ordered dither of under one 8-bit step hides banding in the long gradients.
float dither(int x, int y) {
    static constexpr float kBayer[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (kBayer[y & 3][x & 3] / 16.0f - 0.47f) / 255.0f;
}

void put(Image& img, int x, int y, Color c) {
    const float n = dither(x, y);
    setPixel(img, x, y, toRgba8({c.r + n, c.g + n, c.b + n, 1}));
}

// A float in [0, 1) that stays the same for the same `v`.
float unit(uint32_t v) {
    return unitOf(mix32(v));
}

// Faint beads of glass scattered over the band, fewer towards its outer edge.
void beads(Image& img, float scale, uint32_t seed, bool outerIsTop, bool vertical) {
    const Color bead = rgb8(150, 130, 230);
    const float area = static_cast<float>(img.w) * static_cast<float>(img.h) / (scale * scale);
    const int count = std::clamp(static_cast<int>(area / 5200.0f), 4, 400);
    for (int i = 0; i < count; ++i) {
        const uint32_t k = seed * 7919u + static_cast<uint32_t>(i) * 4u;
        float fx = unit(k), fy = unit(k + 1);
        const float inner = vertical ? 1 - std::fabs(fx - 0.5f) * 2 : (outerIsTop ? fy : 1 - fy);
        if (unit(k + 2) > 0.25f + 0.75f * inner) continue;
        const float r = (2.0f + 5.0f * unit(k + 3)) * scale;
        const float cx = fx * static_cast<float>(img.w), cy = fy * static_cast<float>(img.h);
        const int x0 = static_cast<int>(cx - r - 1), x1 = static_cast<int>(cx + r + 1);
        const int y0 = static_cast<int>(cy - r - 1), y1 = static_cast<int>(cy + r + 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const float d = std::hypot(static_cast<float>(x) + 0.5f - cx,
                                           static_cast<float>(y) + 0.5f - cy);
                const float cover = std::clamp(r - d, 0.0f, 1.0f) * (0.10f + 0.12f * (1 - d / r));
                if (cover > 0) blendPixel(img, x, y, bead, cover);
            }
    }
}

// A thin glowing seam along the picture's side edges.
void seam(Image& img, float scale, bool alongTop, bool alongBottom, bool alongSides) {
    const Color glow = rgb8(120, 200, 255);
    const float width = std::max(1.5f, 3.0f * scale);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            float d = 1e9f;
            if (alongTop) d = std::min(d, static_cast<float>(y));
            if (alongBottom) d = std::min(d, static_cast<float>(img.h - 1 - y));
            if (alongSides)
                d = std::min({d, static_cast<float>(x), static_cast<float>(img.w - 1 - x)});
            if (d < width * 3) blendPixel(img, x, y, glow, 0.35f * std::exp(-d / width));
        }
}

}  // namespace

Image drawBackdropBand(int w, int h, Color edge, Color outer, bool edgeAtTop) {
    Image img = makeImage(w, h);
    for (int y = 0; y < img.h; ++y) {
        float t = img.h > 1 ? static_cast<float>(y) / static_cast<float>(img.h - 1) : 0.0f;
        if (!edgeAtTop) t = 1 - t;
        const Color c = mix(edge, outer, std::sqrt(t));
        for (int x = 0; x < img.w; ++x) put(img, x, y, c);
    }
    // No seam along the edge: the band starts in the field's own colour, so that the field runs
    // on into it (a glowing line there read as a crack across the screen under the paddle).
    const float scale = static_cast<float>(w) / 1080.0f;
    beads(img, scale, edgeAtTop ? 11u : 23u, !edgeAtTop, false);
    return img;
}

Image drawBackdropSide(int w, int h, Color top, Color bottom) {
    Image img = makeImage(w, h);
    for (int y = 0; y < img.h; ++y) {
        const float t = img.h > 1 ? static_cast<float>(y) / static_cast<float>(img.h - 1) : 0.0f;
        const Color c = mix(top, bottom, t);
        for (int x = 0; x < img.w; ++x) put(img, x, y, c);
    }
    const float scale = static_cast<float>(h) / 1920.0f;
    beads(img, scale, 37u, false, true);
    seam(img, scale, false, false, true);
    return img;
}

Image drawBackdropDusk(int w, int h, Color centre, Color rim) {
    Image img = makeImage(w, h);
    const float cx = static_cast<float>(w) * 0.5f, cy = static_cast<float>(h) * 0.5f;
    const float reach = std::hypot(cx, cy);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            const float d =
                std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy) /
                std::max(reach, 1.0f);
            put(img, x, y, mix(centre, rim, std::clamp(d * 1.3f, 0.0f, 1.0f)));
        }
    return img;
}

}  // namespace gf::art
