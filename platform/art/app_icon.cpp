#include "platform/art/app_icon.hpp"

#include <algorithm>
#include <cmath>

#include "platform/art/sprites.hpp"

namespace gf::art {

namespace {

// `src`, tinted, laid over `dst` with its top-left corner at (x, y) (straight alpha).
void over(Image& dst, const Image& src, int x0, int y0, Color tint = {}) {
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) {
            const int dx = x0 + x, dy = y0 + y;
            if (dx < 0 || dy < 0 || dx >= dst.w || dy >= dst.h) continue;
            const Color s = toColor(unpackRgba(src.rgba[size_t(y) * src.w + x]));
            const float a = s.a * tint.a;
            if (a <= 0) continue;
            uint32_t& px = dst.rgba[size_t(dy) * dst.w + dx];
            const Color d = toColor(unpackRgba(px));
            const float outA = a + d.a * (1 - a);
            auto ch = [&](float sc, float dc) {
                return outA > 0 ? (sc * a + dc * d.a * (1 - a)) / outA : 0.0f;
            };
            px = packRgba(toRgba8(
                {ch(s.r * tint.r, d.r), ch(s.g * tint.g, d.g), ch(s.b * tint.b, d.b), outA}));
        }
}

}  // namespace

Image drawAppIcon(int n) {
    const float k = n / 256.0f;
    auto px = [k](float v) { return int(std::lround(v * k)); };
    // A rounded tile in the field's dusk gradient.
    Image icon = drawGradient(n, n, rgb8(24, 30, 74), rgb8(62, 36, 104));
    const Image mask = drawPanel(n, n, n * 0.2f);
    for (size_t i = 0; i < icon.rgba.size(); ++i) {
        Rgba8 c = unpackRgba(icon.rgba[i]);
        c.a = unpackRgba(mask.rgba[i]).a;
        icon.rgba[i] = packRgba(c);
    }
    // The ring: ten slots, open at the top and the bottom, as in the game.
    const int ring = px(176);
    const Color ringBlue = rgb8(96, 176, 240);
    for (int slot = 0; slot < 10; ++slot) {
        if (slot == 0 || slot == 5) continue;
        const float centre = 90.0f + slot * 36.0f;
        over(icon, drawRingSegment(ring, ring * 0.40f, ring * 0.49f, centre - 15.0f, 30.0f),
             (n - ring) / 2, px(28), ringBlue);
    }
    // Two lines of wave balls in the glass's gold, the player's ball, and the paddle.
    const Image gold = drawCircle(std::max(2, px(20)));
    for (int i = 0; i < 4; ++i) over(icon, gold, px(88 + i * 22), px(104), rgb8(255, 214, 90));
    const Image ball = drawCircle(std::max(3, px(34)));
    over(icon, ball, (n - ball.w) / 2, px(150));
    const Image paddle = drawBar(px(112), std::max(2, px(22)));
    over(icon, paddle, (n - paddle.w) / 2, px(206), rgb8(236, 236, 250));
    return icon;
}

}  // namespace gf::art
