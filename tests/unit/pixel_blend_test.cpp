// The software blend onto the target's pixels: SDL's "over" arithmetic, every alpha, clipping.
#include "platform/raster/pixel_blend.hpp"
#include "platform/raster/tint_cache.hpp"

#include <gtest/gtest.h>

#include <memory>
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

TEST(PixelBlend, RowsOfEveryLengthGetTheExactSumsAndNothingPastTheirEnd) {
    // Rows of 1 to 40 pixels at odd places in a wider target (eight at a time, the last few
    // through a mask, or one by one): each pixel is exactly (s a + d (255 - a)) / 255 rounded as
    // SDL rounds, and the pixels beside the row stay as they were.
    std::mt19937 rng(3);
    auto exact = [](uint32_t s, uint32_t d) {
        const uint32_t a = s >> 24;
        uint32_t out = 0xff000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            uint32_t x = ((s >> shift) & 0xff) * a + ((d >> shift) & 0xff) * (255 - a) + 128;
            out |= ((x + (x >> 8)) >> 8) << shift;
        }
        return out;
    };
    for (int n = 1; n <= 40; ++n) {
        Pixels src;
        src.w = n;
        src.h = 1;
        for (int i = 0; i < n; ++i) {
            const uint32_t pick = rng() % 4;  // clear, opaque or in between
            const uint32_t alpha = pick == 0 ? 0 : pick == 1 ? 255 : rng() % 256;
            src.argb.push_back(alpha << 24 | (rng() & 0xffffff));
        }
        std::vector<uint32_t> dst(64), before;
        for (uint32_t& p : dst) p = 0xff000000u | (rng() & 0xffffff);
        before = dst;
        const int at = 3 + n % 5;
        gf::raster::blendOver({dst.data(), 64, 1, 64}, src, {0, 0, n, 1}, at, 0, {0, 0, 64, 1},
                              false);
        for (int x = 0; x < 64; ++x) {
            const uint32_t want = x >= at && x < at + n
                                      ? exact(src.argb[size_t(x - at)], before[size_t(x)])
                                      : before[size_t(x)];
            ASSERT_EQ(dst[size_t(x)], want) << "row of " << n << ", pixel " << x;
        }
    }
}

TEST(PixelBlend, ATintLaidAsItBlendsGivesTheTintedCopysPixels) {
    // Rows of every length up to 40 (and one past a piece of 512), each tinted as it blends and
    // tinted into a copy first: the same bits, and nothing beside the rows is touched.
    std::mt19937 rng(5);
    for (int n : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 40, 515}) {
        const uint32_t rgba = rng();
        Pixels src;
        src.w = n;
        src.h = 2;
        for (int i = 0; i < 2 * n; ++i) src.argb.push_back(rng());
        Pixels copy = src;
        gf::raster::tintRow(copy.argb.data(), src.argb.data(), src.argb.size(), rgba);
        const int w = n + 9;
        std::vector<uint32_t> a(size_t(w) * 3), b;
        for (uint32_t& p : a) p = 0xff000000u | (rng() & 0xffffff);
        b = a;
        gf::raster::blendOverTinted({a.data(), w, 3, w}, src, {0, 0, n, 2}, 4, 1, {0, 0, w, 3},
                                    rgba);
        gf::raster::blendOver({b.data(), w, 3, w}, copy, {0, 0, n, 2}, 4, 1, {0, 0, w, 3}, false);
        ASSERT_EQ(a, b) << "row of " << n << ", tint " << std::hex << rgba;
    }
}

TEST(TintCache, AChangingTintIsLeftToTheBlendAndASteadyOneIsCopiedOnce) {
    gf::raster::TintCache tints;
    auto px = std::make_shared<Pixels>();
    px->w = px->h = 2;
    px->argb.assign(4, 0x80ffffffu);
    const gf::raster::DrawImage img{2, 2, 7, false, px, {}};
    // Steady: a copy, the same one frame after frame.
    const gf::raster::DrawImage first = tints.tintedUnlessFading(img, 0xff0000ffu);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.pixels->argb.front(), 0x80ff0000u);
    tints.endFrame();
    EXPECT_EQ(tints.tintedUnlessFading(img, 0xff0000ffu).id, first.id);
    tints.endFrame();
    // A fade: a new alpha every frame, after the first one no copies (asked twice in a frame,
    // the same answer), and a copy again once the colour holds for a frame.
    const size_t kept = tints.size();
    for (uint32_t alpha = 0x40; alpha < 0x50; ++alpha) {
        const bool copied = alpha == 0x40;
        for (int part = 0; part < 2; ++part)
            EXPECT_EQ(bool(tints.tintedUnlessFading(img, 0xffffff00u | alpha)), copied)
                << "alpha " << alpha << ", part " << part;
        tints.endFrame();
    }
    EXPECT_EQ(tints.size(), kept + 1);
    tints.endFrame();  // a frame with the picture not drawn: the last colour held
    EXPECT_TRUE(tints.tintedUnlessFading(img, 0xffffff4fu));
    // One picture in three steady colours at once (cards of one panel in three tints): each
    // gets its copy, and they are kept.
    gf::raster::TintCache several;
    for (int frame = 0; frame < 3; ++frame) {
        for (uint32_t rgba : {0xff0000ffu, 0x00ff00ffu, 0x0000ffffu})
            EXPECT_TRUE(several.tintedUnlessFading(img, rgba)) << "frame " << frame;
        several.endFrame();
    }
    EXPECT_EQ(several.size(), 3u);
    // Opaque white is the picture itself.
    EXPECT_EQ(tints.tintedUnlessFading(img, 0xffffffffu).id, img.id);
}

}  // namespace
