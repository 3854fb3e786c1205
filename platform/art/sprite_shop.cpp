// Ball colours, paddle skins and the shop's card pieces.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/art/sdf.hpp"
#include "platform/art/shop_art.hpp"

namespace gf::art {

namespace {

// Lightness runs from about 34 to 91 (CIE L*) and the blue-yellow axis is spread as well: under
// a simulated protan, deutan or tritan eye every pair stays at least 20 units apart (CIE76).
const std::array<Color, kShopBallColours> kBallColours{{
    rgb8(190, 16, 24),    //  1 ruby
    rgb8(150, 34, 56),    //  2 wine
    rgb8(240, 120, 16),   //  3 amber
    rgb8(255, 188, 168),  //  4 peach
    rgb8(224, 238, 40),   //  5 lemon
    rgb8(153, 153, 85),   //  6 olive
    rgb8(102, 255, 122),  //  7 mint
    rgb8(190, 238, 255),  //  8 ice
    rgb8(119, 170, 238),  //  9 sky
    rgb8(51, 86, 120),    // 10 slate
    rgb8(102, 0, 255),    // 11 ultra
    rgb8(136, 0, 170),    // 12 plum
    rgb8(187, 85, 255),   // 13 orchid
    rgb8(255, 20, 187),   // 14 magenta
    rgb8(204, 119, 136),  // 15 blush
}};

Color scaled(Color c, float k) {
    return {std::clamp(c.r * k, 0.0f, 1.0f), std::clamp(c.g * k, 0.0f, 1.0f),
            std::clamp(c.b * k, 0.0f, 1.0f), c.a};
}

// Distance to the nearest of evenly spaced values, `period` apart.
float repeatDist(float v, float period) {
    return std::abs(v - period * std::round(v / period));
}

// A skin: its pattern as a signed distance in bar units (the bar is 2 units tall, x runs
// -aspect..aspect), negative where the accent colour shows.
struct Skin {
    Color base, accent;
    float (*pattern)(Vec2 p);
};

float stripes(Vec2 p) {
    return repeatDist((p.x + p.y) * 0.7071f, 0.9f) - 0.2f;
}
float dots(Vec2 p) {
    const float row = std::round(p.y / 0.9f);
    const float shift = std::fmod(std::abs(row), 2.0f) * 0.45f;
    const Vec2 c{repeatDist(p.x + shift, 0.9f), p.y - row * 0.9f};
    return length(c) - 0.24f;
}
float checks(Vec2 p) {
    const float c = 0.66f;
    const float edge = std::min(repeatDist(p.x, c), repeatDist(p.y + c * 0.5f, c));
    const int parity = static_cast<int>(std::floor(p.x / c) + std::floor(p.y / c + 0.5f)) & 1;
    return parity ? -edge : edge;
}
float zigzag(Vec2 p) {
    const float period = 0.8f;
    const float tri = std::abs(p.x / period - std::round(p.x / period)) * 2.0f;  // 0..1
    return repeatDist(p.y - 0.5f * tri, 1.0f) * 0.8f - 0.16f;
}
float bands(Vec2 p) {
    return std::abs(std::abs(p.y) - 0.42f) - 0.16f;
}
float keys(Vec2 p) {
    return repeatDist(p.x, 0.56f) - 0.1f;
}
float waves(Vec2 p) {
    return repeatDist(p.y - 0.28f * std::sin(p.x * 4.0f), 1.0f) * 0.85f - 0.14f;
}
float stars(Vec2 p) {
    const Vec2 c{p.x - 1.0f * std::round(p.x / 1.0f), p.y};
    return sdStar(c, 0.62f, 0.26f);
}
float bricks(Vec2 p) {
    const float rowH = 0.66f;
    const float row = std::floor(p.y / rowH + 0.5f);
    const float shift = std::fmod(std::abs(row), 2.0f) * 0.5f;
    const float dy = repeatDist(p.y + rowH * 0.5f, rowH);
    const float dx = repeatDist(p.x + shift, 1.0f);
    return std::min(dx, dy) - 0.06f;
}
float diamonds(Vec2 p) {
    const Vec2 c{p.x - 0.9f * std::round(p.x / 0.9f), p.y};
    return (std::abs(c.x) * 1.1f + std::abs(c.y) * 0.5f) - 0.42f;
}

const std::array<Skin, kShopPaddleSkins> kSkins{{
    {rgb8(214, 44, 44), rgb8(255, 232, 204), stripes},  //  1 candy stripes
    {rgb8(28, 48, 122), rgb8(245, 245, 255), dots},     //  2 polka dots
    {rgb8(36, 36, 44), rgb8(252, 212, 40), checks},     //  3 racing checks
    {rgb8(0, 132, 132), rgb8(178, 255, 228), zigzag},   //  4 zigzag
    {rgb8(104, 44, 168), rgb8(255, 150, 204), bands},   //  5 twin bands
    {rgb8(236, 236, 242), rgb8(46, 46, 58), keys},      //  6 piano keys
    {rgb8(88, 168, 240), rgb8(18, 56, 138), waves},     //  7 waves
    {rgb8(46, 18, 86), rgb8(255, 210, 70), stars},      //  8 stars
    {rgb8(168, 68, 38), rgb8(232, 212, 190), bricks},   //  9 bricks
    {rgb8(36, 140, 64), rgb8(204, 242, 92), diamonds},  // 10 diamonds
}};

}  // namespace

Color shopBallColour(int k) {
    if (k < 1 || k > kShopBallColours) return {};
    return kBallColours[static_cast<size_t>(k - 1)];
}

std::string shopBallSprite(int k) {
    return "ball_colour_" + std::to_string(k);
}

std::string paddleSkinSprite(int k) {
    return "paddle_skin_" + std::to_string(k);
}

Image drawShopBall(int size, Color colour) {
    Image img = makeImage(size, size);
    const Frame f = unitFrame(img);
    const float r = (std::min(img.w, img.h) * 0.5f - 1.0f) / f.scale;
    const float lx = -0.45f, ly = 0.55f, lz = 0.70f;  // light from the upper left, as "circle"
    paint(
        img, f, [r](Vec2 p) { return sdCircle(p, r); },
        [=](Vec2 p, float) {
            const Vec2 n = p * (1.0f / r);
            const float nz = std::sqrt(std::max(0.0f, 1.0f - dot(n, n)));
            const float diffuse = std::max(0.0f, n.x * lx + n.y * ly + nz * lz);
            Color c = scaled(colour, 0.72f + 0.34f * diffuse);
            const Vec2 spot = n - Vec2{-0.36f, 0.40f};
            c = mix(c, grey(1.0f), 0.55f * std::exp(-dot(spot, spot) / 0.05f));
            // A thin light rim lifts dark colours off the dark field.
            c = mix(c, grey(1.0f), 0.28f * smoothstep(0.86f, 0.98f, length(n)));
            return c;
        });
    return img;
}

Image drawPaddleSkin(int w, int h, int k) {
    Image img = makeImage(w, h);
    const Skin& skin = kSkins[static_cast<size_t>(std::clamp(k, 1, kShopPaddleSkins) - 1)];
    const float hw = w * 0.5f - 1.0f, hh = h * 0.5f - 1.0f;
    if (hw <= 0.0f || hh <= 0.0f) return img;
    const Frame f = pixelFrame(img);
    const float round = std::min(hw, hh);
    paint(
        img, f,
        [=](Vec2 p) {
            return sdBox(p, {hw, hh}, round);
        },
        [=](Vec2 p, float d) {
            const Vec2 u = p * (1.0f / hh);  // bar units
            const float cover = std::clamp(0.5f - skin.pattern(u) * hh, 0.0f, 1.0f);
            Color c = mix(skin.base, skin.accent, cover);
            const float t = u.y;  // -1 bottom .. 1 top
            c = scaled(c, 0.90f + 0.08f * t);
            c = mix(c, grey(1.0f),
                    0.18f * smoothstep(0.2f, 0.4f, t) * (1.0f - smoothstep(0.6f, 0.8f, t)));
            // A dark edge keeps light skins apart from a light ground.
            return mix(c, grey(0.08f), 0.55f * smoothstep(-0.14f * hh, 0.0f, d));
        });
    return img;
}

Image drawFrame(int w, int h) {
    Image img = makeImage(w, h);
    const float hw = w * 0.5f - 1.0f, hh = h * 0.5f - 1.0f;
    if (hw <= 0.0f || hh <= 0.0f) return img;
    const float stroke = std::max(1.5f, std::min(w, h) * 0.05f);
    const float round = std::min(hw, hh) * 0.18f;
    paintFlat(
        img, pixelFrame(img),
        [=](Vec2 p) {
            return outline(sdBox(p, {hw - stroke * 0.5f, hh - stroke * 0.5f}, round), stroke);
        },
        grey(1.0f));
    return img;
}

Image drawLockGlyph(int size) {
    Image img = makeImage(size, size);
    paintFlat(
        img, unitFrame(img),
        [](Vec2 p) {
            const float body = sdBox(p - Vec2{0.0f, -0.28f}, {0.52f, 0.4f}, 0.1f);
            const float keyhole = unite(sdCircle(p - Vec2{0.0f, -0.2f}, 0.1f),
                                        sdBox(p - Vec2{0.0f, -0.36f}, {0.04f, 0.14f}));
            const float shackle = sdArc(p - Vec2{0.0f, 0.16f}, 0.3f, 0.09f, 0.0f, 180.0f);
            const float legs = unite(sdBox(p - Vec2{-0.3f, 0.08f}, {0.09f, 0.1f}),
                                     sdBox(p - Vec2{0.3f, 0.08f}, {0.09f, 0.1f}));
            return unite(subtract(body, keyhole), unite(shackle, legs));
        },
        grey(1.0f));
    return img;
}

Image drawCheckGlyph(int size) {
    Image img = makeImage(size, size);
    const Frame f = unitFrame(img);
    const float r = (std::min(img.w, img.h) * 0.5f - 1.0f) / f.scale;
    // A white badge with the tick cut out of it, so that it reads on any card colour.
    paintFlat(
        img, f,
        [r](Vec2 p) {
            const float tick = unite(sdSegment(p, {-0.42f, 0.02f}, {-0.12f, -0.3f}, 0.11f),
                                     sdSegment(p, {-0.12f, -0.3f}, {0.44f, 0.32f}, 0.11f));
            return subtract(sdCircle(p, r), tick);
        },
        grey(1.0f));
    return img;
}

void addShopSprites(std::vector<SpriteSpec>& c) {
    for (int k = 1; k <= kShopBallColours; ++k)
        c.push_back({shopBallSprite(k), 128, 128, false, [k](int w, int h) {
                         return drawShopBall(std::min(w, h), shopBallColour(k));
                     }});
    // 5:1, the paddle's own shape.
    for (int k = 1; k <= kShopPaddleSkins; ++k)
        c.push_back({paddleSkinSprite(k), 320, 64, false,
                     [k](int w, int h) { return drawPaddleSkin(w, h, k); }});
    c.push_back({"frame", 256, 192, true, drawFrame});
    c.push_back(
        {"icon_lock", 96, 96, true, [](int w, int h) { return drawLockGlyph(std::min(w, h)); }});
    c.push_back(
        {"icon_check", 96, 96, true, [](int w, int h) { return drawCheckGlyph(std::min(w, h)); }});
}

}  // namespace gf::art
