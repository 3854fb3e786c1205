// The power-up timer bar's skins: a track and a fill in each power-up's own colour, so that the
// bar tells at a glance which power-up runs. The fill carries slanted stripes, the track a rim.
#include <algorithm>
#include <cmath>

#include "platform/art/sdf.hpp"
#include "platform/art/sprites.hpp"

namespace gf::art {

Image drawTimerBack(int w, int h, Color colour) {
    Image img = makeImage(w, h);
    const Frame f = pixelFrame(img);
    const float hw = w * 0.5f - 1.0f, hh = h * 0.5f - 1.0f;
    const Color deep = mix(colour, rgb8(10, 12, 28), 0.72f);
    const Color rim = mix(colour, rgb8(255, 255, 255), 0.25f);
    paint(
        img, f,
        [=](Vec2 p) {
            return sdBox(p, {hw, hh}, hh);
        },
        [=](Vec2 p, float d) {
            // A dark groove, lighter towards its top, with the colour's bright rim at the edge.
            const Color groove = mix(deep, mix(deep, colour, 0.25f), p.y / hh * 0.5f + 0.5f);
            return mix(groove, rim, smoothstep(-0.16f * hh, -0.04f * hh, d));
        });
    return img;
}

Image drawTimerTop(int w, int h, Color colour) {
    Image img = makeImage(w, h);
    const Frame f = pixelFrame(img);
    // The fill sits inside the track's rim.
    const float inset = std::max(2.0f, h * 0.16f);
    const float hw = w * 0.5f - inset, hh = h * 0.5f - inset;
    const Color light = mix(colour, rgb8(255, 255, 255), 0.35f);
    const Color shade = mix(colour, rgb8(0, 0, 0), 0.18f);
    const float stripe = std::max(6.0f, h * 0.9f);  // pixels between two stripes
    paint(
        img, f,
        [=](Vec2 p) {
            return sdBox(p, {hw, hh}, hh);
        },
        [=](Vec2 p, float) {
            const float t = p.y / hh;  // -1 bottom .. 1 top
            Color c = mix(shade, colour, std::clamp(t * 0.5f + 0.6f, 0.0f, 1.0f));
            const float s = std::fmod(std::fabs(p.x + p.y + 1000.0f * stripe), stripe) / stripe;
            c = mix(c, light,
                    0.35f * smoothstep(0.42f, 0.5f, s) * (1 - smoothstep(0.72f, 0.8f, s)));
            // A gloss band across the upper half.
            c = mix(c, rgb8(255, 255, 255),
                    0.28f * smoothstep(0.2f, 0.4f, t) * (1.0f - smoothstep(0.6f, 0.8f, t)));
            return c;
        });
    return img;
}

}  // namespace gf::art
