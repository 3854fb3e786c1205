// Our own fill of the trails' triangles: shared edges covered once, colours blended between
// the corners, the clip, and input that must be dropped.
#include "platform/raster/pixel_triangles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using gf::raster::ColorVertex;
using gf::raster::PixelTarget;

constexpr uint32_t kBlack = 0xff000000u;

struct Screen {
    std::vector<uint32_t> px = std::vector<uint32_t>(64 * 64, kBlack);
    PixelTarget target() { return {px.data(), 64, 64, 64}; }
    uint32_t at(int x, int y) const { return px[size_t(y) * 64 + x]; }
};

ColorVertex v(float x, float y, uint32_t rgba) {
    return {x, y, uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)};
}

// Half-transparent white over black, blended once: 0x80 in every channel.
constexpr uint32_t kOnce = 0xff808080u;

TEST(PixelTriangles, TrianglesSharingEdgesCoverEachPixelOnce) {
    // A fan of twelve triangles about a centre off the pixel grid, then a square cut on its
    // diagonal: inside, every pixel is blended exactly once; outside, none is touched.
    Screen s;
    std::vector<ColorVertex> vs{v(20.3f, 20.7f, 0xffffff80u)};
    std::vector<int> idx;
    for (int i = 0; i <= 12; ++i) {
        const float a = float(i) * 6.2831853f / 12;
        vs.push_back(v(20.3f + 12 * std::cos(a), 20.7f + 12 * std::sin(a), 0xffffff80u));
        if (i > 0) idx.insert(idx.end(), {0, i, i + 1});
    }
    const int q = int(vs.size());
    vs.insert(vs.end(), {v(40.5f, 40.25f, 0xffffff80u), v(60.5f, 40.25f, 0xffffff80u),
                         v(60.5f, 60.25f, 0xffffff80u), v(40.5f, 60.25f, 0xffffff80u)});
    idx.insert(idx.end(), {q, q + 1, q + 2, q, q + 2, q + 3});
    gf::raster::fillTriangles(s.target(), {0, 0, 64, 64}, vs.data(), int(vs.size()), idx.data(),
                              int(idx.size()));
    int inside = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint32_t p = s.at(x, y);
            ASSERT_TRUE(p == kBlack || p == kOnce) << x << "," << y << ": " << std::hex << p;
            inside += p == kOnce;
        }
    // The square's 20 x 20 pixels and the fan's dodecagon (area 3 r^2 = 432).
    EXPECT_GT(inside, 400 + 410);
    EXPECT_LT(inside, 400 + 450);
    EXPECT_EQ(s.at(20, 20), kOnce);
    EXPECT_EQ(s.at(50, 50), kOnce);
    EXPECT_EQ(s.at(45, 39), kBlack);
}

TEST(PixelTriangles, ColourRunsBetweenTheCorners) {
    Screen s;
    // Opaque red at the left, fully clear at the right: the fade of a trail.
    const ColorVertex vs[] = {v(0, 0, 0xff0000ffu), v(0, 20, 0xff0000ffu), v(60, 10, 0xff000000u)};
    const int idx[] = {0, 1, 2};
    gf::raster::fillTriangles(s.target(), {0, 0, 64, 64}, vs, 3, idx, 3);
    auto red = [&](int x) { return int((s.at(x, 10) >> 16) & 0xff); };
    EXPECT_GT(red(1), 245);
    EXPECT_NEAR(red(30), 128, 4);
    EXPECT_LT(red(58), 10);
    EXPECT_EQ(s.at(30, 10) & 0xffff, 0u);  // no green or blue appears
}

TEST(PixelTriangles, StaysInsideTheClipAndDropsBadTriangles) {
    Screen s;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ColorVertex vs[] = {v(-100, -100, 0xffffffffu), v(200, -100, 0xffffffffu),
                              v(-100, 200, 0xffffffffu), v(nan, 5, 0xffffffffu),
                              v(1e30f, 5, 0xffffffffu)};
    const int idx[] = {0, 1, 2, 0, 1, 3, 0, 4, 2, 0, 1, 7, -1, 0, 1, 0, 1};
    gf::raster::fillTriangles(s.target(), {10, 10, 20, 20}, vs, 5, idx, 17);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool in = x >= 10 && x < 30 && y >= 10 && y < 30;
            ASSERT_EQ(s.at(x, y), in ? 0xffffffffu : kBlack) << x << "," << y;
        }
}

TEST(PixelTriangles, APixelGetsTheSameBitsWhateverRunItIsDrawnIn) {
    // A fading ribbon over a patterned target, drawn whole (long runs: four pixels at a time
    // where the processor can) and then again column by column and in clips of odd widths
    // (runs of one to seven pixels: the two-at-a-time and single-pixel paths). Every pixel must
    // come out the same: a part of the screen drawn again has to match the whole frame.
    std::vector<ColorVertex> vs;
    std::vector<int> idx;
    for (int i = 0; i < 9; ++i) {
        const float x = 2.3f + float(i) * 7.4f, y = 6.1f + float(i * i) * 0.55f;
        const uint8_t a = uint8_t(255 - i * 31), g = uint8_t(40 + i * 20);
        vs.push_back({x, y - 4.6f + float(i) * 0.3f, 250, g, 30, a});
        vs.push_back({x + 1.7f, y + 5.2f, 250, g, 30, a});
        if (i > 0) {
            const int k = int(vs.size()) - 4;
            idx.insert(idx.end(), {k, k + 1, k + 2, k + 1, k + 3, k + 2});
        }
    }
    Screen whole;
    for (size_t i = 0; i < whole.px.size(); ++i)
        whole.px[i] = kBlack | uint32_t(i * 2654435761u >> 8);
    const Screen start = whole;
    gf::raster::fillTriangles(whole.target(), {0, 0, 64, 64}, vs.data(), int(vs.size()), idx.data(),
                              int(idx.size()));
    EXPECT_NE(whole.px, start.px);
    for (int width : {1, 3, 5, 7}) {
        Screen parts = start;
        for (int x = 0; x < 64; x += width)
            gf::raster::fillTriangles(parts.target(), {x, 0, width, 64}, vs.data(), int(vs.size()),
                                      idx.data(), int(idx.size()));
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(parts.at(x, y), whole.at(x, y))
                    << "clips " << width << " wide, pixel " << x << "," << y;
    }
}

TEST(PixelTriangles, TheWideAndTheTwoAtATimeRowsGiveTheSameBits) {
    // The page and processors without AVX2 fill two pixels at a time; others four at a time with
    // a row's last one to three pixels under a lane mask. Ribbons of every kind (opaque, fading
    // to clear, steep and shallow, running off the target's right edge) over a patterned target,
    // whole and in clips of one to nine columns: both ways give every pixel the same bits.
    struct Ribbon {
        const char* name;
        float x0, y0, dx, dy, width;  // the first point, the step to the next, the width
        uint8_t a0, aStep;            // alpha at the first point and its fall per point
    };
    const Ribbon ribbons[] = {
        {"shallow, fading", 1.3f, 20.2f, 7.9f, 1.7f, 6.4f, 255, 30},
        {"steep, opaque", 30.6f, 0.4f, 0.9f, 7.1f, 3.3f, 255, 0},
        {"wide, half clear", 0.2f, 40.7f, 8.3f, -3.2f, 17.5f, 140, 15},
        {"off the right edge", 44.1f, 10.5f, 4.6f, 5.3f, 9.1f, 230, 25},
        {"thin diagonal", 3.7f, 3.1f, 6.6f, 6.9f, 1.2f, 200, 20},
    };
    for (const Ribbon& rb : ribbons) {
        std::vector<ColorVertex> vs;
        std::vector<int> idx;
        for (int i = 0; i < 9; ++i) {
            const float x = rb.x0 + float(i) * rb.dx, y = rb.y0 + float(i) * rb.dy;
            const float len = std::hypot(rb.dx, rb.dy), nx = -rb.dy / len, ny = rb.dx / len;
            const uint8_t a = uint8_t(std::max(0, rb.a0 - i * rb.aStep));
            const uint8_t g = uint8_t(40 + i * 23), b = uint8_t(200 - i * 17);
            vs.push_back({x + nx * rb.width / 2, y + ny * rb.width / 2, 250, g, b, a});
            vs.push_back({x - nx * rb.width / 2, y - ny * rb.width / 2, 250, g, b, a});
            if (i > 0) {
                const int k = int(vs.size()) - 4;
                idx.insert(idx.end(), {k, k + 1, k + 2, k + 1, k + 3, k + 2});
            }
        }
        Screen start;
        for (size_t i = 0; i < start.px.size(); ++i)
            start.px[i] = kBlack | uint32_t(i * 2654435761u >> 8);
        for (int width : {64, 1, 2, 3, 4, 5, 6, 7, 9}) {
            Screen wide = start, narrow = start;
            for (int x = 0; x < 64; x += width) {
                gf::raster::fillTriangles(wide.target(), {x, 0, width, 64}, vs.data(),
                                          int(vs.size()), idx.data(), int(idx.size()));
                gf::raster::fillTriangles(narrow.target(), {x, 0, width, 64}, vs.data(),
                                          int(vs.size()), idx.data(), int(idx.size()),
                                          gf::raster::RibbonRows::TwoAtATime);
            }
            ASSERT_NE(wide.px, start.px) << rb.name;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    ASSERT_EQ(wide.at(x, y), narrow.at(x, y))
                        << rb.name << ", clips " << width << " wide, pixel " << x << "," << y;
        }
    }
}

}  // namespace
