// glassfall_icon: draws the game's desktop icon with the game's own sprites (the dusk backdrop,
// the ring, the ball and the paddle) and saves it as PNG files of the sizes a desktop asks for.
//   glassfall_icon OUT_DIR SIZE...   writes OUT_DIR/SIZExSIZE/apps/glassfall.png for every size,
//                                    the layout of a hicolor icon theme
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/art/sprites.hpp"

namespace {

using gf::art::Color;
using gf::art::Image;

// `src`, tinted, laid over `dst` with its top-left corner at (x, y) (straight alpha).
void over(Image& dst, const Image& src, int x0, int y0, Color tint = {}) {
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) {
            const int dx = x0 + x, dy = y0 + y;
            if (dx < 0 || dy < 0 || dx >= dst.w || dy >= dst.h) continue;
            const Color s = gf::art::toColor(gf::art::unpackRgba(src.rgba[size_t(y) * src.w + x]));
            const float a = s.a * tint.a;
            if (a <= 0) continue;
            uint32_t& px = dst.rgba[size_t(dy) * dst.w + dx];
            const Color d = gf::art::toColor(gf::art::unpackRgba(px));
            const float outA = a + d.a * (1 - a);
            auto ch = [&](float sc, float dc) {
                return outA > 0 ? (sc * a + dc * d.a * (1 - a)) / outA : 0.0f;
            };
            px = gf::art::packRgba(gf::art::toRgba8(
                {ch(s.r * tint.r, d.r), ch(s.g * tint.g, d.g), ch(s.b * tint.b, d.b), outA}));
        }
}

Image drawIcon(int n) {
    const float k = n / 256.0f;
    auto px = [k](float v) { return int(std::lround(v * k)); };
    // A rounded tile in the field's dusk gradient.
    Image icon = gf::art::drawGradient(n, n, gf::art::rgb8(24, 30, 74), gf::art::rgb8(62, 36, 104));
    const Image mask = gf::art::drawPanel(n, n, n * 0.2f);
    for (size_t i = 0; i < icon.rgba.size(); ++i) {
        gf::art::Rgba8 c = gf::art::unpackRgba(icon.rgba[i]);
        c.a = gf::art::unpackRgba(mask.rgba[i]).a;
        icon.rgba[i] = gf::art::packRgba(c);
    }
    // The ring: ten slots, open at the top and the bottom, as in the game.
    const int ring = px(176);
    const Color ringBlue = gf::art::rgb8(96, 176, 240);
    for (int slot = 0; slot < 10; ++slot) {
        if (slot == 0 || slot == 5) continue;
        const float centre = 90.0f + slot * 36.0f;
        over(icon,
             gf::art::drawRingSegment(ring, ring * 0.40f, ring * 0.49f, centre - 15.0f, 30.0f),
             (n - ring) / 2, px(28), ringBlue);
    }
    // Two lines of wave balls in the glass's gold, the player's ball, and the paddle.
    const Image gold = gf::art::drawCircle(std::max(2, px(20)));
    for (int i = 0; i < 4; ++i)
        over(icon, gold, px(88 + i * 22), px(104), gf::art::rgb8(255, 214, 90));
    const Image ball = gf::art::drawCircle(std::max(3, px(34)));
    over(icon, ball, (n - ball.w) / 2, px(150));
    const Image paddle = gf::art::drawBar(px(112), std::max(2, px(22)));
    over(icon, paddle, (n - paddle.w) / 2, px(206), gf::art::rgb8(236, 236, 250));
    return icon;
}

bool savePng(const Image& img, const std::filesystem::path& file) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, img.w, img.h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    for (int y = 0; y < img.h; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch,
                    img.rgba.data() + size_t(y) * img.w, size_t(img.w) * 4);
    const bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: glassfall_icon OUT_DIR SIZE...\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    for (int i = 2; i < argc; ++i) {
        const int n = std::atoi(argv[i]);
        if (n < 16 || n > 1024) {
            std::fprintf(stderr, "glassfall_icon: size %s is not from 16 to 1024.\n", argv[i]);
            return 2;
        }
        const std::filesystem::path dir =
            out / (std::to_string(n) + "x" + std::to_string(n)) / "apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (!savePng(drawIcon(n), dir / "glassfall.png")) {
            std::fprintf(stderr, "glassfall_icon: cannot write %s: %s\n",
                         (dir / "glassfall.png").string().c_str(), IMG_GetError());
            return 1;
        }
    }
    return 0;
}
