// Balls, effects, play-field pieces and interface panels.
#include <algorithm>
#include <cmath>

#include "platform/art/sdf.hpp"
#include "platform/art/sprites.hpp"

namespace gf::art {

namespace {
// Radius of a sprite that fills its picture, leaving one pixel for the anti-aliased edge.
float fillRadius(const Image& img, const Frame& f) {
    return (std::min(img.w, img.h) * 0.5f - 1.0f) / f.scale;
}
}  // namespace

Image drawCircle(int size) {
    Image img = makeImage(size, size);
    const Frame f = unitFrame(img);
    const float r = fillRadius(img, f);
    // Light from the upper left and towards the viewer.
    const float lx = -0.45f, ly = 0.55f, lz = 0.70f;
    paint(
        img, f, [r](Vec2 p) { return sdCircle(p, r); },
        [r, lx, ly, lz](Vec2 p, float) {
            const Vec2 n = p * (1.0f / r);
            const float nz = std::sqrt(std::max(0.0f, 1.0f - dot(n, n)));
            const float diffuse = std::max(0.0f, n.x * lx + n.y * ly + nz * lz);
            float v = 0.70f + 0.26f * diffuse;
            // A soft spot of highlight, then a darker rim that keeps the ball round on any ground.
            const Vec2 spot = n - Vec2{-0.36f, 0.40f};
            v += 0.22f * std::exp(-dot(spot, spot) / 0.06f);
            v -= 0.12f * smoothstep(0.78f, 1.0f, length(n));
            return grey(std::clamp(v, 0.0f, 1.0f));
        });
    return img;
}

Image drawCircleFlat(int size) {
    Image img = makeImage(size, size);
    const Frame f = unitFrame(img);
    const float r = fillRadius(img, f);
    paintFlat(
        img, f, [r](Vec2 p) { return sdCircle(p, r); }, grey(1.0f));
    return img;
}

Image drawGlow(int size) {
    Image img = makeImage(size, size);
    const Frame f = unitFrame(img);
    const float r = fillRadius(img, f);
    paint(
        img, f, [r](Vec2 p) { return sdCircle(p, r); },
        [r](Vec2 p, float) {
            const float t = length(p) / r;
            const float a = 1.0f - smoothstep(0.08f, 1.0f, t);
            return grey(1.0f, a * a);
        });
    return img;
}

Image drawParticle(int size) {
    Image img = makeImage(size, size);
    const Frame f = unitFrame(img);
    const float r = fillRadius(img, f);
    paint(
        img, f, [r](Vec2 p) { return sdCircle(p, r); },
        [r](Vec2 p, float) { return grey(1.0f, 1.0f - smoothstep(0.45f, 1.0f, length(p) / r)); });
    return img;
}

Image drawBullet(int w, int h) {
    Image img = makeImage(w, h);
    const Frame f = pixelFrame(img);
    const float hw = w * 0.5f - 1.0f, hh = h * 0.5f - 1.0f;
    const float core = hw * 0.5f;
    // Outer glow, then the solid bolt over it.
    paint(
        img, f,
        [=](Vec2 p) {
            return sdBox(p, {hw, hh}, hw);
        },
        [=](Vec2, float d) { return grey(1.0f, 0.45f * smoothstep(0.0f, -hw + core, d)); });
    paint(
        img, f,
        [=](Vec2 p) {
            return sdBox(p, {core, hh - (hw - core)}, core);
        },
        [](Vec2, float) { return grey(1.0f); });
    return img;
}

Image drawBar(int w, int h) {
    Image img = makeImage(w, h);
    const Frame f = pixelFrame(img);
    const float hw = w * 0.5f - 1.0f, hh = h * 0.5f - 1.0f;
    const float round = std::min(hw, hh);
    paint(
        img, f,
        [=](Vec2 p) {
            return sdBox(p, {hw, hh}, round);
        },
        [=](Vec2 p, float d) {
            const float t = p.y / hh;  // -1 bottom .. 1 top
            float v = 0.84f + 0.12f * t;
            // A gloss band across the upper half and a slightly darker edge.
            v += 0.10f * smoothstep(0.15f, 0.35f, t) * (1.0f - smoothstep(0.6f, 0.8f, t));
            v -= 0.10f * smoothstep(-0.16f * hh, 0.0f, d);
            return grey(std::clamp(v, 0.0f, 1.0f));
        });
    return img;
}

Image drawRingSegment(int size, float innerRadius, float outerRadius, float startDeg,
                      float spanDeg) {
    Image img = makeImage(size, size);
    const Frame f = pixelFrame(img);
    const float round = std::min(6.0f, (outerRadius - innerRadius) * 0.25f);
    paint(
        img, f,
        [=](Vec2 p) { return sdRingSector(p, innerRadius, outerRadius, startDeg, spanDeg, round); },
        [=](Vec2 p, float d) {
            const float t = (length(p) - innerRadius) / std::max(1.0f, outerRadius - innerRadius);
            float v = 0.80f + 0.18f * t;
            v -= 0.08f * smoothstep(-3.0f, 0.0f, d);
            return grey(std::clamp(v, 0.0f, 1.0f));
        });
    return img;
}

Image drawStar(int size) {
    Image img = makeImage(size, size);
    const Frame f = unitFrame(img);
    const float r = fillRadius(img, f);
    const Color top = rgb8(255, 226, 102), bottom = rgb8(250, 176, 5), rim = rgb8(230, 119, 0);
    const float round = 0.07f * r;
    // The star sits a little low so that its weight looks centred.
    const Vec2 c{0.0f, -0.06f * r};
    paint(
        img, f, [=](Vec2 p) { return sdStar(p - c, r * 0.93f - round, r * 0.40f) - round; },
        [=](Vec2 p, float d) {
            const Color face = mix(bottom, top, std::clamp(0.5f + 0.55f * p.y / r, 0.0f, 1.0f));
            return mix(face, rim, smoothstep(-0.09f * r, -0.05f * r, d));
        });
    return img;
}

Image drawGlass(int w, int h) {
    Image img = makeImage(w, h);
    const Frame f = pixelFrame(img);
    const float wall = std::max(4.0f, w * 0.045f);
    const float hw = w * 0.5f - wall * 0.5f - 2.0f;  // outer half width at the rim
    const float hh = h * 0.5f - wall * 0.5f - 2.0f;
    const float taper = 0.14f;  // the cup narrows by this share towards its foot
    const float corner = std::min(hw, hh) * 0.45f;
    // Squeeze x with height so that the box becomes a cup wider at the top.
    auto cupSpace = [=](Vec2 p) {
        const float t = (p.y + hh) / (2.0f * hh);  // 0 at the foot, 1 at the rim
        return Vec2{p.x / (1.0f - taper * (1.0f - t)), p.y};
    };
    auto inside = [=](Vec2 p) {
        return sdBox(cupSpace(p) - Vec2{0.0f, corner}, {hw, hh + corner}, corner);
    };
    auto cut = [=](Vec2 p) { return std::max(inside(p), p.y - hh); };
    // The walls: the box's outline cut at the rim, with round lips.
    auto walls = [=](Vec2 p) {
        const float u = std::max(outline(inside(p), wall), p.y - hh);
        const float lips = sdCircle({std::abs(p.x) - hw, p.y - hh}, wall * 0.5f);
        return std::min(u, lips);
    };
    // A faint body of glass with a highlight down the left side.
    paint(img, f, cut, [=](Vec2 p, float) {
        const float x = p.x / hw;
        const float streak = std::exp(-std::pow((x + 0.62f) / 0.09f, 2.0f)) *
                             smoothstep(-hh, -hh * 0.4f, p.y) *
                             (1.0f - smoothstep(hh * 0.55f, hh * 0.9f, p.y));
        return grey(1.0f, 0.10f + 0.30f * streak);
    });
    paintFlat(img, f, walls, grey(1.0f));
    return img;
}

Image drawBarFill(int w, int h) {
    Image img = makeImage(w, h);
    const Frame f = pixelFrame(img);
    const float hw = w * 0.5f - 1.0f, hh = h * 0.5f - 1.0f;
    paint(
        img, f,
        [=](Vec2 p) {
            return sdBox(p, {hw, hh}, hh);
        },
        [=](Vec2 p, float) {
            const float t = p.y / hh;
            float v = 0.86f + 0.10f * t;
            v += 0.08f * smoothstep(0.2f, 0.45f, t) * (1.0f - smoothstep(0.6f, 0.85f, t));
            return grey(std::clamp(v, 0.0f, 1.0f));
        });
    return img;
}

Image drawGradient(int w, int h, Color top, Color bottom) {
    Image img = makeImage(w, h);
    // A 4 x 4 ordered dither of under one 8-bit step hides banding on a tall screen.
    static constexpr float kBayer[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int y = 0; y < img.h; ++y) {
        const float t = img.h > 1 ? static_cast<float>(y) / static_cast<float>(img.h - 1) : 0.0f;
        const Color c = mix(top, bottom, t);
        // A row repeats its first four pixels: work them out once.
        Rgba8 four[4];
        for (int k = 0; k < 4; ++k) {
            const float n = (kBayer[y & 3][k] / 16.0f - 0.47f) / 255.0f;
            four[k] = toRgba8({c.r + n, c.g + n, c.b + n, c.a});
        }
        for (int x = 0; x < img.w; ++x) setPixel(img, x, y, four[x & 3]);
    }
    return img;
}

Image drawPanel(int w, int h, float cornerRadius) {
    Image img = makeImage(w, h);
    const Frame f = pixelFrame(img);
    const float hw = w * 0.5f - 1.0f, hh = h * 0.5f - 1.0f;
    const float round = std::clamp(cornerRadius, 0.0f, std::min(hw, hh));
    const float rim = std::max(2.0f, std::min(w, h) * 0.012f);
    paint(
        img, f,
        [=](Vec2 p) {
            return sdBox(p, {hw, hh}, round);
        },
        [=](Vec2, float d) { return grey(1.0f - 0.08f * smoothstep(-rim - 1.0f, -rim, d)); });
    return img;
}

Image drawButton(int w, int h) {
    Image img = makeImage(w, h);
    const Frame f = pixelFrame(img);
    const float hw = w * 0.5f - 1.0f, hh = h * 0.5f - 1.0f;
    const float lip = std::max(2.0f, h * 0.07f);  // depth of the darker edge under the face
    const float round = std::min(hw, hh) * 0.42f;
    // The lip: the whole button in a darker grey; the face sits over it, raised by `lip`.
    paintFlat(
        img, f,
        [=](Vec2 p) {
            return sdBox(p, {hw, hh}, round);
        },
        grey(0.72f));
    const Vec2 faceCentre{0.0f, lip * 0.5f};
    const float faceH = hh - lip * 0.5f;
    paint(
        img, f,
        [=](Vec2 p) {
            return sdBox(p - faceCentre, {hw, faceH}, round);
        },
        [=](Vec2 p, float) {
            const float t = (p.y - faceCentre.y) / faceH;
            return grey(0.93f + 0.07f * std::clamp(t * 0.5f + 0.5f, 0.0f, 1.0f));
        });
    return img;
}

}  // namespace gf::art
