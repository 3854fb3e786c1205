// The software blend onto the target's pixels: SDL's "over" arithmetic, every alpha, clipping.
#include "platform/raster/pixel_blend.hpp"

#include <gtest/gtest.h>

#include <random>

namespace {

using gf::raster::IntRect;
using gf::raster::Pixels;
using gf::raster::PixelTarget;

// SDL's blend, channel by channel, as the reference.
uint32_t reference(uint32_t s, uint32_t d) {
    uint32_t a = s >> 24, out = 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t sc = (s >> shift) & 0xff, dc = (d >> shift) & 0xff;
        out |= ((sc * a + dc * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

TEST(PixelBlend, EveryAlphaMatchesTheReferenceWithinOneStep) {
    std::mt19937 rng(7);
    const int n = 256 * 3 + 3;  // whole groups of four and a tail
    Pixels src;
    src.w = n;
    src.h = 1;
    std::vector<uint32_t> dst(n), before(n);
    for (int i = 0; i < n; ++i) {
        uint32_t alpha = uint32_t(i % 256);
        src.argb.push_back(alpha << 24 | (rng() & 0xffffff));
        dst[i] = before[i] = 0xff000000u | (rng() & 0xffffff);
    }
    PixelTarget t{dst.data(), n, 1, n};
    gf::raster::blendOver(t, src, {0, 0, n, 1}, 0, 0, {0, 0, n, 1}, false);
    for (int i = 0; i < n; ++i) {
        uint32_t want = reference(src.argb[i], before[i]);
        for (int shift = 0; shift < 32; shift += 8) {
            int got = int((dst[i] >> shift) & 0xff), exp = int((want >> shift) & 0xff);
            ASSERT_LE(std::abs(got - exp), 1) << "pixel " << i << " channel shift " << shift;
        }
    }
}

TEST(PixelBlend, ClipsToTheClipRectangleAndTheTarget) {
    Pixels src;
    src.w = src.h = 4;
    src.argb.assign(16, 0xffff0000u);  // opaque red
    std::vector<uint32_t> dst(6 * 6, 0xff000000u);
    PixelTarget t{dst.data(), 6, 6, 6};
    // Hanging over the top-left corner, clipped on the right at x 2.
    gf::raster::blendOver(t, src, {0, 0, 4, 4}, -1, -1, {0, 0, 2, 6}, true);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(dst[y * 6 + x], (x < 2 && y < 3) ? 0xffff0000u : 0xff000000u)
                << x << "," << y;
}

TEST(PixelBlend, PartOfTheSourceLandsAtItsPlace) {
    Pixels src;
    src.w = 3;
    src.h = 1;
    src.argb = {0xff0000ffu, 0xff00ff00u, 0xffff0000u};
    std::vector<uint32_t> dst(4, 0xff000000u);
    PixelTarget t{dst.data(), 4, 1, 4};
    gf::raster::blendOver(t, src, {1, 0, 2, 1}, 2, 0, {0, 0, 4, 1}, false);
    EXPECT_EQ(dst, (std::vector<uint32_t>{0xff000000u, 0xff000000u, 0xff00ff00u, 0xffff0000u}));
}

TEST(PixelBlend, OneColourOverARectangleBlendsAsAPictureOfIt) {
    // Every alpha step on a row of 23 (groups of four and a tail), against the picture blend.
    std::mt19937 rng(11);
    for (uint32_t alpha : {0u, 1u, 77u, 128u, 150u, 254u, 255u}) {
        const uint32_t colour = alpha << 24 | (rng() & 0xffffff);
        std::vector<uint32_t> a(23 * 5), b;
        for (uint32_t& p : a) p = 0xff000000u | (rng() & 0xffffff);
        b = a;
        Pixels plain;
        plain.w = 23;
        plain.h = 5;
        plain.argb.assign(23 * 5, colour);
        EXPECT_TRUE(gf::raster::uniform(plain));
        gf::raster::blendOver({a.data(), 23, 5, 23}, plain, {0, 0, 23, 5}, 0, 0, {0, 0, 23, 5},
                              false);
        gf::raster::fillOver({b.data(), 23, 5, 23}, {0, 0, 23, 5}, {0, 0, 23, 5}, colour);
        EXPECT_EQ(a, b) << "alpha " << alpha;
    }
    // Clipped by the clip rectangle and the target.
    std::vector<uint32_t> dst(6 * 6, 0xff000000u);
    gf::raster::fillOver({dst.data(), 6, 6, 6}, {-3, 2, 20, 20}, {0, 0, 4, 6}, 0xffffffffu);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(dst[y * 6 + x], (x < 4 && y >= 2) ? 0xffffffffu : 0xff000000u)
                << x << "," << y;
    Pixels mixed;
    mixed.w = 2;
    mixed.h = 1;
    mixed.argb = {0xffffffffu, 0xfffffffeu};
    EXPECT_FALSE(gf::raster::uniform(mixed));
}

}  // namespace
