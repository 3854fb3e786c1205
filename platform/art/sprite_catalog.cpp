// The named sprites and their default sizes. Sizes are chosen for a 1080 x 1920 window: a ball
// is about a tenth of the screen's width across at most, so 128 px keeps it crisp.
#include <algorithm>
#include <string>

#include "platform/art/shop_art.hpp"
#include "platform/art/sprites.hpp"

namespace gf::art {

namespace {

// The ring's default piece: a tenth of a ring, centred on the top, with a small gap each side.
constexpr int kRingSize = 512;
constexpr float kRingOuter = 250.0f, kRingInner = 214.0f, kRingSpan = 33.0f;

// The game's backdrop: deep indigo at the top to a violet dusk at the bottom.
const Color kBgTop = rgb8(24, 30, 74), kBgBottom = rgb8(62, 36, 104);

std::vector<SpriteSpec> buildCatalog() {
    std::vector<SpriteSpec> c = {
        {"circle", 128, 128, true, [](int w, int h) { return drawCircle(std::min(w, h)); }},
        {"circle_flat", 128, 128, true,
         [](int w, int h) { return drawCircleFlat(std::min(w, h)); }},
        {"glow", 256, 256, true, [](int w, int h) { return drawGlow(std::min(w, h)); }},
        {"bar", 256, 64, true, drawBar},
        {"ring_segment", kRingSize, kRingSize, true,
         [](int w, int h) {
             const float k = static_cast<float>(std::min(w, h)) / kRingSize;
             return drawRingSegment(std::min(w, h), kRingInner * k, kRingOuter * k,
                                    90.0f - kRingSpan * 0.5f, kRingSpan);
         }},
        {"star", 128, 128, false, [](int w, int h) { return drawStar(std::min(w, h)); }},
        {"panel", 512, 512, true,
         [](int w, int h) { return drawPanel(w, h, std::min(w, h) * 0.09f); }},
        // Square corners, for what fills the whole screen (a full-screen panel, the top bar).
        // It fills its whole rectangle, to the last pixel.
        {"panel_square", 64, 64, true,
         [](int w, int h) { return drawGradient(w, h, rgb8(255, 255, 255), rgb8(255, 255, 255)); }},
        {"button", 384, 128, true, drawButton},
        {"glass", 384, 448, true, drawGlass},
        {"bar_fill", 512, 48, true, drawBarFill},
        {"bullet", 24, 72, true, drawBullet},
        {"particle", 32, 32, true, [](int w, int h) { return drawParticle(std::min(w, h)); }},
    };
    for (int i = 0; i < kIconCount; ++i) {
        const Icon icon = static_cast<Icon>(i);
        const int size = isPowerupIcon(icon) ? 128 : 96;
        c.push_back({"icon_" + std::string(iconName(icon)), size, size, !isPowerupIcon(icon),
                     [icon](int w, int h) { return drawIcon(icon, std::min(w, h)); }});
    }
    // The timer bar's skin for each power-up: "timer_back_<tag>" and "timer_top_<tag>".
    for (int i = 0; i < kIconCount; ++i) {
        const Icon icon = static_cast<Icon>(i);
        if (!isPowerupIcon(icon)) continue;
        const Color colour = powerupColour(icon);
        const std::string tag(iconName(icon));
        c.push_back({"timer_back_" + tag, 512, 64, false,
                     [colour](int w, int h) { return drawTimerBack(w, h, colour); }});
        c.push_back({"timer_top_" + tag, 512, 64, false,
                     [colour](int w, int h) { return drawTimerTop(w, h, colour); }});
    }
    addShopSprites(c);
    c.push_back({"bg_main", 1080, 1920, false,
                 [](int w, int h) { return drawGradient(w, h, kBgTop, kBgBottom); }});
    // The backgrounds in the bars around the picture, continuing the backdrop outwards.
    c.push_back({"backdrop_top", 1080, 240, false, [](int w, int h) {
                     return drawBackdropBand(w, h, kBgTop, rgb8(8, 10, 30), false);
                 }});
    c.push_back({"backdrop_bottom", 1080, 240, false, [](int w, int h) {
                     return drawBackdropBand(w, h, kBgBottom, rgb8(20, 10, 36), true);
                 }});
    c.push_back({"backdrop_side", 240, 1920, false, [](int w, int h) {
                     return drawBackdropSide(w, h, rgb8(14, 18, 46), rgb8(36, 20, 62));
                 }});
    c.push_back({"backdrop_default", 448, 256, false, [](int w, int h) {
                     return drawBackdropDusk(w, h, rgb8(34, 30, 80), rgb8(6, 6, 18));
                 }});
    return c;
}

}  // namespace

const std::vector<SpriteSpec>& spriteCatalog() {
    static const std::vector<SpriteSpec> catalog = buildCatalog();
    return catalog;
}

const SpriteSpec* findSprite(std::string_view name) {
    for (const auto& s : spriteCatalog())
        if (s.name == name) return &s;
    return nullptr;
}

Image renderSprite(std::string_view name) {
    const SpriteSpec* s = findSprite(name);
    return s ? s->draw(s->w, s->h) : Image{};
}

}  // namespace gf::art
